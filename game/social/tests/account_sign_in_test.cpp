/*
 * Drives the shared account store through sign-in, sign-out and data deletion against a local HTTP
 * server and a recorded Java side. The usual path is a sign-in call, a platform answer fed in by
 * hand, a bind request to the server, then checks of the store, its file and the listener. The
 * store outlives each test, so the fixture writes a guest record and reloads it every time. Work
 * started by a call is only complete after settle(), so checks on replies come after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/launch/game_hooks.h"
#include "app/settings.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/concurrency/task_pool.h"
#include "framework/services/events/game_events.h"
#include "framework/services/util/documents.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "framework/services/config/deployment.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/tests/test_support.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "game/social/account_store.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"
#include "platform/experiment_db.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"

using engine::java::JavaRegistry;
using engine::java::JValue;
using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Keeps the names of platform events in order and drops their parameters; the other reports are
// ignored.
class EventSink : public StatsSink {
 public:
  std::vector<std::string> events;
  void platformEvent(const std::string& name, const json*) override { events.push_back(name); }
  void platformUserProperty(const std::string&, const std::string&) override {}
  void ownServiceEvent(const std::string&, const json*) override {}
  void ownServiceAppLaunch() override {}
  void ownServiceEnterBackground() override {}
  void ownServiceEnterForeground() override {}
  void attributionEvent(const std::string&) override {}
};

class Counter : public AccountListener {
 public:
  int changes = 0;
  void onAccountChanged() override { ++changes; }
};

// A guest account stored on the device, a Java side that records the platform sign-in calls, and
// a server whose bind replies the test sets.
class AccountSignInTest : public ::testing::Test {
 protected:
  // The order counts: the server address, folder, Java side and replies are in place before the
  // store loads, and the listener joins last, so its count covers only what the test itself
  // causes.
  void SetUp() override {
    engine::logcap::setEcho(false);
    installGameHooks();
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    zorva::BaseDbHelper::setFolder(h.writableDir());
    engine::java::installDesktopEnv().reset();
    java().clear();
    // No test looks at these device values, so one fixed text serves them all.
    for (const char* method : {"getPackage", "getCountry", "getTimeZone", "getOsVersion", "getModel", "getAdjustId",
                               "getFirebaseAnalyticsID"})
      java().define(mellix::kJavaClass, method, "()Ljava/lang/String;", [](const auto&) { return JValue{std::string("x")}; });
    // Each call appends its own name, so a test can check both which platform calls were made and
    // in what order.
    for (const char* method : {"signInFacebook", "signInGoogle", "signOutFacebook", "signOutGoogle"})
      java().define(mellix::kJavaClass, method, "()V", [this, method](const auto&) {
        platform.push_back(method);
        return JValue{};
      });
    // The handler reads status and body when a request arrives, so a test can change the reply
    // between two sign-ins.
    for (const char* path : {"/api/user/bindFacebook", "/api/user/bindGoogle", "/api/user/bindApple"})
      h.http().on("POST", path, [this](const Request&) { return Reply(bindStatus, bindReply); });
    // The new account's token and id differ from the stored guest's "tok-guest" and 7, which lets
    // a test tell a kept account from a fresh one.
    h.http().on("POST", "/api/user/register",
                [this](const Request&) { return Reply(registerStatus, R"({"token":"tok-new","id":9})"); });
    h.http().on("POST", "/api/user/extInfo", [](const Request&) { return Reply(200, "{}"); });
    Stats::setSink(&sink);
    // A fixed wall time makes the timestamp written to the account file predictable.
    engine::clock::setWallBase(1700000000);

    const std::vector<uint8_t> bytes = json::to_msgpack(json{{"token", "tok-guest"}, {"id", 7}, {"type", 0}});
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when loadData reads it.
    std::ofstream(getAccountFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    store()->loadData();
    store()->addListener(&listener);
  }
  // The store and the statistics keep plain pointers into this fixture, so both are detached
  // before its members are destroyed.
  void TearDown() override {
    store()->removeListener(&listener);
    Stats::setSink(nullptr);
    // Every misuse the desktop Java environment recorded fails the test, even when its own checks
    // passed.
    for (const std::string& m : engine::java::DesktopEnv::instance().misuses()) ADD_FAILURE() << m;
    java().clear();
    engine::logcap::setEcho(true);
  }

  static JavaRegistry& java() { return JavaRegistry::instance(); }
  static AccountStore* store() { return AccountStore::shared(); }
  // Filtering by path keeps unrelated traffic, such as the extInfo posts, out of the counts.
  std::vector<Request> requestsTo(const std::string& path) {
    std::vector<Request> out;
    for (const auto& r : h.http().requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }
  // Reads the record back from disk, so a check on it proves that a change was saved and not just
  // held in memory.
  json fileRecord() {
    std::ifstream in(getAccountFile(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::from_msgpack(bytes);
  }

  engine::test::Harness h;
  EventSink sink;
  Counter listener;
  std::vector<std::string> platform;
  int bindStatus = 200;
  std::string bindReply = "{}";
  int registerStatus = 200;
};

// Binding upgrades the guest in place: the request carries the guest's token, and the same token
// remains afterwards.
TEST_F(AccountSignInTest, AFacebookBindKeepsTheGuestTokenAndTellsTheListeners) {
  store()->signInFaceBook();
  EXPECT_THAT(platform, ElementsAre("signInFacebook"));
  // The event is already recorded when the sign-in starts, before the platform has answered.
  EXPECT_THAT(sink.events, ElementsAre("Sign_in_fb_success"));
  EXPECT_TRUE(requestsTo("/api/user/register").empty()) << "the guest account exists";

  store()->onFacebookRsp("fb-1", "access-1", "Ann", "https://img.example/ann.png");
  h.settle();
  const auto binds = requestsTo("/api/user/bindFacebook");
  ASSERT_EQ(binds.size(), 1u);
  EXPECT_EQ(binds[0].header("X-KDB-SESSION-TOKEN"), "tok-guest");
  EXPECT_EQ(json::parse(binds[0].body.text()),
            json({{"uid", "fb-1"}, {"name", "Ann"}, {"avatar", "https://img.example/ann.png"}, {"accessToken", "access-1"}}));
  EXPECT_FALSE(store()->isGuest());
  EXPECT_EQ(store()->getToken(), "tok-guest");
  // Type 0 was the guest in the stored record; 1 is what a Facebook bind writes. The time comes
  // from the clock base set in SetUp.
  EXPECT_EQ(fileRecord().value("type", -1), 1);
  EXPECT_EQ(fileRecord().value("ts", int64_t{0}), 1700000000);
  EXPECT_EQ(listener.changes, 1);

  // The sign-in is over: a second answer is not taken.
  store()->onFacebookRsp("fb-2", "access-2", "Bob", "");
  h.settle();
  EXPECT_EQ(requestsTo("/api/user/bindFacebook").size(), 1u);
}

TEST_F(AccountSignInTest, AGoogleBindSendsOnlyTheIdToken) {
  store()->signInGoogle();
  EXPECT_THAT(platform, ElementsAre("signInGoogle"));
  EXPECT_THAT(sink.events, ElementsAre("Sign_in_google_success"));
  store()->onGoogleRsp("g-1", "id-token-1", "Ann", "avatar");
  h.settle();
  const auto binds = requestsTo("/api/user/bindGoogle");
  ASSERT_EQ(binds.size(), 1u);
  // Compared as a whole object, so sending the user id, name or avatar along would fail the test.
  EXPECT_EQ(json::parse(binds[0].body.text()), json({{"idToken", "id-token-1"}}));
  EXPECT_EQ(store()->getAccountInfo()->type, AccountType::Google);
  EXPECT_EQ(listener.changes, 1);
}

// No sign-in was started, so neither the platform answers nor a direct bind reply may cause a
// request, a change of account or a notice.
TEST_F(AccountSignInTest, AnAnswerWithoutASignInIsIgnored) {
  store()->onFacebookRsp("fb-1", "access-1", "Ann", "");
  store()->onGoogleRsp("g-1", "id-token-1", "", "");
  store()->onAppleAuthRsp("a-1", "identity", "code", "Ann");
  store()->handleSignInRsp(AccountType::Facebook, "{}");
  h.settle();
  EXPECT_TRUE(h.http().requests().empty());
  EXPECT_TRUE(store()->isGuest());
  EXPECT_EQ(listener.changes, 0);
}

// The three cases fail at different stages: before any request, at the server's status, and at
// reading the body. Each must leave both the store and the file a guest, without telling the
// listener.
TEST_F(AccountSignInTest, AFailedSignInLeavesTheGuestAndEndsTheSignIn) {
  struct Case {
    const char* what;
    const char* accessToken;
    int status;
    const char* reply;
    size_t binds;
  };
  const Case cases[] = {
      {"empty access token", "", 200, "{}", 0},
      {"bind refused", "access-1", 500, "{}", 1},
      {"reply not JSON", "access-1", 200, "<html>", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one server log, so each counts only its own requests: the last case starts
    // at 1 and ends at 2, a difference of 1.
    const size_t before = requestsTo("/api/user/bindFacebook").size();
    bindStatus = c.status;
    bindReply = c.reply;
    store()->signInFaceBook();
    store()->onFacebookRsp("fb-1", c.accessToken, "Ann", "");
    h.settle();
    EXPECT_EQ(requestsTo("/api/user/bindFacebook").size() - before, c.binds);
    EXPECT_TRUE(store()->isGuest());
    EXPECT_EQ(fileRecord().value("type", -1), 0);
    EXPECT_EQ(listener.changes, 0);

    // The same reply completes a bind while a sign-in is running; here it must do nothing, which
    // shows that the failure ended the sign-in.
    store()->handleSignInRsp(AccountType::Facebook, "{}");
    EXPECT_TRUE(store()->isGuest()) << "a late answer is not taken";
  }
}

TEST_F(AccountSignInTest, AFailedRegistrationAsksThePlatformForNothing) {
  registerStatus = 500;
  store()->signOut();  // the record has no token now, and the registration fails
  h.settle();
  // Drops whatever the sign-out recorded, so the list below can only hold calls made by the
  // sign-in.
  platform.clear();
  store()->signInFaceBook();
  h.settle();
  EXPECT_THAT(platform, IsEmpty());
  EXPECT_THAT(sink.events, IsEmpty());
}

// For a guest the call must change nothing, since a fresh registration would replace the guest's
// token. After a bind it signs out of the platform and registers a new guest, so the token goes
// from "tok-guest" to "tok-new".
TEST_F(AccountSignInTest, TheUsersSignOutActsOnlyOnASocialAccount) {
  store()->signOutByUser();
  h.settle();
  EXPECT_TRUE(requestsTo("/api/user/register").empty());
  EXPECT_EQ(store()->getToken(), "tok-guest");

  store()->signInFaceBook();
  store()->onFacebookRsp("fb-1", "access-1", "Ann", "");
  h.settle();
  ASSERT_FALSE(store()->isGuest());
  // Removes the earlier "signInFacebook" entry, leaving the sign-out as the one expected call.
  platform.clear();
  store()->signOutByUser();
  h.settle();
  EXPECT_THAT(platform, ElementsAre("signOutFacebook"));
  EXPECT_TRUE(store()->isGuest());
  EXPECT_EQ(store()->getToken(), "tok-new");
}

TEST_F(AccountSignInTest, DeletingTheDataWipesTheSettingsAndTheOldSaveAndStartsAFreshGuest) {
  // Stored explicitly so that the key exists; its absence later then proves a wipe.
  Settings::set("music", false);
  std::ofstream(h.writablePath("data"), std::ios::binary) << "old save";
  const std::vector<uint8_t> states = nlohmann::json::to_msgpack({{"12", {{"st", 1}}}});
  std::ofstream(zorva::BaseEventStore::statesPath(), std::ios::binary)
      .write(reinterpret_cast<const char*>(states.data()), static_cast<std::streamsize>(states.size()));
  store()->clearData();
  h.settle();
  // Saves can still be running on the pool after settle(), so the file is read only once the pool
  // is idle.
  engine::TaskPool::getInstance()->waitIdle();
  // The file is removed, or rewritten empty by the store's own save when that lands afterwards.
  const engine::Data left = h.files().readData(zorva::BaseEventStore::statesPath());
  EXPECT_TRUE(left.isNull() || zorva::parseMsgPack(left.bytes(), left.size()) == nlohmann::json::object())
      << "the event states are gone";
  EXPECT_FALSE(h.settings().hasKey("music"));
  EXPECT_FALSE(h.files().fileExists(h.writablePath("data")));
  EXPECT_EQ(store()->getToken(), "tok-new");
  EXPECT_EQ(fileRecord().value("token", ""), "tok-new");
}

// The table pairs each file with whether deletion removes it. The entries marked false guard
// against wiping too much, such as the permanent event files.
TEST_F(AccountSignInTest, DeletingTheDataRemovesThePlayersFilesBesideTheAccountAndNothingElse) {
  struct Entry {
    const char* path;
    bool removed;
  };
  const Entry entries[] = {
      {"event_states", true},           {"event_achv", true},
      {"quantileData", true},           {"event_cache/assets.json", true},
      {"event_cache/3/config.json", true}, {"event_permanent/1/config.json", false},
      {"settings_backup", false},
  };
  for (const Entry& e : entries) {
    const std::string path = h.writablePath(e.path);
    // Creates the part before the last slash: for "event_cache/3/config.json" that is the folder
    // "event_cache/3", and for a plain name the writable folder itself.
    ASSERT_TRUE(h.files().makeDirectory(path.substr(0, path.rfind('/'))));
    std::ofstream(path, std::ios::binary) << "player";
  }
  // The experiment database is open while the game runs.
  ExperimentDB::shared()->open(ExperimentDB::kFileName);
  ExperimentDB::shared()->updatePrefs("cacheEnd", 40);
  const std::string experiments = h.writablePath(ExperimentDB::kFileName);
  // Confirms that the value reached the database file first; otherwise the empty result at the end
  // would prove nothing.
  ASSERT_THAT(svc_test::rawQuery(experiments, "SELECT v FROM prefs"), ElementsAre("40"));
  store()->clearData();
  h.settle();
  for (const Entry& e : entries) EXPECT_EQ(h.files().fileExists(h.writablePath(e.path)), !e.removed) << e.path;
  // The folder itself must go as well, not just the files listed in it.
  EXPECT_FALSE(h.files().directoryExists(h.writablePath("event_cache")));
  // Queried from the file on disk, so the check does not rely on what the open database object
  // holds.
  EXPECT_THAT(svc_test::rawQuery(experiments, "SELECT v FROM prefs"), IsEmpty());
}

TEST_F(AccountSignInTest, ASocialSignInWaitsBehindTheOverlayOfTheRunningSceneUntilItsAnswer) {
  using zorva::exp::LoadingLayer;
  // A scene has to be running before the sign-in, because the overlay is attached to it.
  h.runScene(engine::Scene::create());
  engine::Scene* scene = h.runningScene();
  // Searches again at each call, so every check sees the overlays present at that moment.
  auto overlays = [&] { return h.findAll([](engine::Node* n) { return dynamic_cast<LoadingLayer*>(n) != nullptr; }); };
  store()->signInFaceBook();
  ASSERT_EQ(overlays().size(), 1u);
  EXPECT_EQ(overlays()[0]->getParent(), scene);
  EXPECT_EQ(overlays()[0]->getName(), LoadingLayer::kNodeName);
  // Time alone must not remove the overlay; only the end of the sign-in does.
  h.advance(2);
  EXPECT_EQ(overlays().size(), 1u) << "the platform's answer is still awaited";

  store()->onFacebookRsp("fb-1", "access-1", "Ann", "");
  h.settle();
  // Gives the overlay a little more frame time to leave after the bind reply has been handled.
  h.advance(0.3f);
  EXPECT_TRUE(overlays().empty());
  EXPECT_FALSE(store()->isGuest());
}

}  // namespace
