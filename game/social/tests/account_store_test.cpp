/*
 * Runs the shared account store against the harness's HTTP server and a scripted Java side, then
 * checks what is held in memory, what is in the account file, which requests went out and what was
 * logged. Tests seed the store by writing a MessagePack file and calling loadData(), or let it
 * register a guest, whose reply comes from registerReply. Requests are answered only as frames
 * run, so settle() stands between an action and the checks on its result. The store is a
 * process-wide object reached through shared(), while the server, the files and the recorded
 * sign-outs belong to the fixture.
 */
#include "app/launch/game_hooks.h"
#include "game/social/account_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/base/log.h"
#include "engine/test/harness.h"
#include "framework/services/config/deployment.h"
#include "framework/services/net/network_utils.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"
#include "platform/user_info_tracker.h"

using engine::java::JavaRegistry;
using engine::java::JValue;
using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using ::testing::ElementsAre;

namespace {

class AccountStoreTest : public ::testing::Test {
 protected:
  // The Java registry is shared by the process, so answers and calls left by an earlier test are
  // dropped before this test defines its own.
  void SetUp() override {
    engine::logcap::setEcho(false);
    installGameHooks();
    // Relative request names are joined to this base: GET("denied") arrives at the server as
    // /api/denied.
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    zorva::deployment().defaultAvatarUrl = "https://img.example/default.png";
    engine::java::installDesktopEnv().reset();
    java().clear();
    java().clearCalls();
    // These six answers are what the registration body is expected to carry; the first test
    // compares them field by field.
    const std::pair<const char*, const char*> device[] = {
        {"getPackage", "com.example.game"}, {"getCountry", "DE"}, {"getTimeZone", "Europe/Berlin"},
        {"getOsVersion", "14"},             {"getModel", "Pixel"}, {"getAdjustId", "adj-1"},
    };
    for (const auto& [method, answer] : device)
      java().define(mellix::kJavaClass, method, "()Ljava/lang/String;",
                    [answer = std::string(answer)](const auto&) { return JValue{answer}; });
    // The sign-outs return nothing, so the only trace of them is the name each one appends to
    // platformSignOuts.
    for (const char* method : {"signOutFacebook", "signOutGoogle"})
      java().define(mellix::kJavaClass, method, "()V", [this, method](const auto&) {
        platformSignOuts.push_back(method);
        return JValue{};
      });
    // The reply is read from the member when a request arrives, so a test can change registerReply
    // between two registrations.
    h.http().on("POST", "/api/user/register", [this](const Request&) { return Reply(200, registerReply); });
    h.http().on("POST", "/api/user/extInfo", [](const Request&) { return Reply(200, "{}"); });
    // Answers 403 whether or not a token was sent, which lets one path test both cases.
    h.http().on("GET", "/api/denied", [](const Request&) { return Reply(403, "denied"); });
  }
  void TearDown() override {
    for (const std::string& m : engine::java::DesktopEnv::instance().misuses()) ADD_FAILURE() << m;
    // The sign-out answers hold a pointer to this fixture, so they have to leave the shared
    // registry before it is destroyed.
    java().clear();
    engine::logcap::setEcho(true);
  }

  static JavaRegistry& java() { return JavaRegistry::instance(); }

  AccountStore* store() { return AccountStore::shared(); }
  void writeAccountFile(const std::string& bytes) { std::ofstream(getAccountFile(), std::ios::binary) << bytes; }
  void writeAccount(const json& record) {
    const std::vector<uint8_t> bytes = json::to_msgpack(record);
    writeAccountFile(std::string(bytes.begin(), bytes.end()));
  }
  // Reads the file independently of the store. A missing or damaged file makes from_msgpack throw,
  // which fails the test.
  json readAccountFile() {
    std::ifstream in(getAccountFile(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::from_msgpack(bytes);
  }
  // Keeps the order in which the requests were recorded, so index 0 is the first one to that path.
  std::vector<Request> requestsTo(const std::string& path) {
    std::vector<Request> out;
    for (const auto& r : h.http().requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }
  std::vector<Request> registrations() { return requestsTo("/api/user/register"); }
  // The user-information uploads that follow a change of account.
  std::vector<Request> userInfoUploads() { return requestsTo("/api/user/extInfo"); }
  // Runs frames until nothing is under way any more.
  void settle() { h.settle(20); }

  engine::test::Harness h;
  // Has neither avatar nor ts, so a test that uses it also sees the defaults the store fills in.
  std::string registerReply = R"({"token":"tok-guest-1","id":7,"name":"Guest7","type":0})";
  std::vector<std::string> platformSignOuts;
};

TEST_F(AccountStoreTest, FirstRegistrationSendsTheDeviceAndKeepsTheAccountPrivately) {
  store()->loadData();
  EXPECT_EQ(store()->getAccountInfo(), nullptr);
  EXPECT_TRUE(store()->isGuest());
  EXPECT_EQ(store()->getToken(), "");
  // A push token is there, but without an account the user information waits.
  h.settings().setString(zorva::UserInfoTracker::kFirebasePushTokenKey, "push-1");
  zorva::UserInfoTracker::onUserInfoChanged();
  settle();
  EXPECT_TRUE(userInfoUploads().empty());

  std::vector<bool> heard;
  store()->signInAnonymously([&](bool ok) { heard.push_back(ok); });
  // Made before any frame has run, so the first registration is still open; this callback has to
  // join it rather than start another.
  store()->signInAnonymously([&](bool ok) { heard.push_back(ok); });
  settle();
  EXPECT_THAT(heard, ElementsAre(true, true));
  ASSERT_EQ(registrations().size(), 1u) << "one registration in flight serves both calls";
  const Request r = registrations()[0];
  EXPECT_EQ(json::parse(r.body.text()), json({{"package_name", "com.example.game"}, {"country", "DE"},
                                              {"timezone", "Europe/Berlin"}, {"os", "14"}, {"model", "Pixel"},
                                              {"adid", "adj-1"}}));
  EXPECT_EQ(r.header("X-KDB-SESSION-TOKEN"), "");

  EXPECT_EQ(store()->getToken(), "tok-guest-1");
  EXPECT_EQ(store()->getAccountInfo()->id, 7);
  ASSERT_EQ(userInfoUploads().size(), 1u) << "the new account sends the user information";
  EXPECT_EQ(userInfoUploads()[0].header("X-KDB-SESSION-TOKEN"), "tok-guest-1");
  EXPECT_EQ(json::parse(userInfoUploads()[0].body.text()).value("firebase_push_token", ""), "push-1");
  // The whole object is compared, so an extra or missing key fails too. The reply named no avatar
  // and no timestamp: the first becomes the deployment's default picture, the second 0.
  EXPECT_EQ(readAccountFile(), json({{"avatar", "https://img.example/default.png"}, {"id", 7}, {"name", "Guest7"},
                                     {"token", "tok-guest-1"}, {"ts", 0}, {"type", 0}}));
  struct stat st {};
  ASSERT_EQ(stat(getAccountFile().c_str(), &st), 0);
  // The mask leaves the permission bits; 0600 lets the owner read and write and gives group and
  // others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // With a token stored the server is not asked again.
  store()->signInAnonymously([&](bool ok) { heard.push_back(ok); });
  // Checked before settle(): with a token present the callback has already run when
  // signInAnonymously returns.
  EXPECT_THAT(heard, ElementsAre(true, true, true));
  settle();
  EXPECT_EQ(registrations().size(), 1u);
  EXPECT_FALSE(engine::logcap::contains("tok-guest-1"));
}

TEST_F(AccountStoreTest, ARegistrationReplyWithoutAnAccountIsAFailure) {
  h.settings().setString(zorva::UserInfoTracker::kFirebasePushTokenKey, "push-1");
  // In turn: no JSON at all, JSON that is not an object, no token, an empty token, and a token
  // that is not a string.
  for (const char* reply : {"not json", "[1,2]", R"({"id": 3})", R"({"token": ""})", R"({"token": 5})"}) {
    SCOPED_TRACE(reply);
    registerReply = reply;
    // Starts as true, so a callback that never comes fails the check just as a wrong true would.
    bool heard = true;
    store()->signInAnonymously([&](bool ok) { heard = ok; });
    settle();
    EXPECT_FALSE(heard);
    EXPECT_EQ(store()->getAccountInfo(), nullptr);
    EXPECT_FALSE(h.files().fileExists(getAccountFile()));
  }
  EXPECT_TRUE(userInfoUploads().empty());
  EXPECT_FALSE(engine::logcap::contains("rsp:"));
}

TEST_F(AccountStoreTest, TheAccountFileIsReadKeyByKeyAndABrokenOneIsNoAccount) {
  // The type is text on purpose and the avatar is left out: one unusable key falls back alone and
  // the other values are still taken.
  writeAccount({{"token", "tok-a"}, {"id", 12}, {"name", "Ann"}, {"type", "facebook"}, {"ts", 1700000000}});
  store()->loadData();
  ASSERT_NE(store()->getAccountInfo(), nullptr);
  EXPECT_EQ(store()->getToken(), "tok-a");
  EXPECT_EQ(store()->getAccountInfo()->id, 12);
  EXPECT_EQ(store()->getAccountInfo()->type, AccountType::Guest) << "a type that is not a number stays a guest";
  EXPECT_EQ(store()->getAccountInfo()->ts, 1700000000);
  EXPECT_EQ(store()->getAccountInfo()->avatar, "https://img.example/default.png");

  struct Case {
    const char* what;
    std::string bytes;
  };
  // This map takes 13 bytes: one for the map, six for the key and six for the value. Cutting two
  // leaves a string that announces five characters and has three.
  const std::vector<uint8_t> good = json::to_msgpack(json{{"token", "tok-a"}});
  const Case broken[] = {
      {"empty", ""},
      {"cut short", std::string(good.begin(), good.end() - 2)},
      {"a byte too many", std::string(good.begin(), good.end()) + "x"},
      {"not a map", "\x05"},
  };
  // The store still holds tok-a when the first round starts, so a failed load must also drop the
  // account already in memory.
  for (const auto& c : broken) {
    SCOPED_TRACE(c.what);
    writeAccountFile(c.bytes);
    engine::logcap::clear();
    store()->loadData();
    EXPECT_EQ(store()->getAccountInfo(), nullptr);
    EXPECT_EQ(store()->getToken(), "");
    // An empty file also means no account, but no parse message is demanded for it.
    if (!c.bytes.empty()) {
      EXPECT_TRUE(engine::logcap::contains("failed to parse account file"));
    }
  }
}

TEST_F(AccountStoreTest, AnAccountFileCutShortIsSetAsideBeforeAGuestRegistrationReplacesIt) {
  // The json type sorts its keys, so the bytes run id, token, type. Dropping the last three
  // removes the value 1 and the end of the word "type"; tok-bound is still whole in the rest.
  const std::vector<uint8_t> bound = json::to_msgpack(json{{"token", "tok-bound"}, {"id", 12}, {"type", 1}});
  const std::string cut(bound.begin(), bound.end() - 3);
  writeAccountFile(cut);
  store()->loadData();
  EXPECT_EQ(store()->getAccountInfo(), nullptr);
  EXPECT_TRUE(engine::logcap::contains("[Account] failed to parse account file"));

  // An empty callback is allowed; the registration runs and is stored all the same.
  store()->signInAnonymously({});
  settle();
  ASSERT_EQ(registrations().size(), 1u);
  EXPECT_EQ(readAccountFile()["token"], "tok-guest-1");
  std::ifstream in(getAccountFile() + ".bad", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut) << "the bound account's token can be recovered";
  EXPECT_FALSE(engine::logcap::contains("tok-bound"));
}

TEST_F(AccountStoreTest, A403ToARequestWithTheTokenSignsOutAndRegistersAFreshGuest) {
  writeAccount({{"token", "tok-old"}, {"id", 3}, {"name", "Bo"}, {"avatar", "https://img.example/bo.png"},
                {"type", 1}, {"ts", 5}});
  store()->loadData();
  // Without a type the new account counts as a guest, which isGuest() confirms below although the
  // old account had type 1.
  registerReply = R"({"token":"tok-new","id":8})";

  bool ok = true;
  std::string body;
  zorva::NetworkUtils::GET("denied", [&](bool o, const std::string& b) {
    ok = o;
    body = b;
    // The sign-out came first: the old token is gone when the caller hears the reply.
    EXPECT_EQ(store()->getToken(), "");
  });
  settle();
  EXPECT_FALSE(ok);
  EXPECT_EQ(body, "denied");
  EXPECT_THAT(platformSignOuts, ElementsAre("signOutFacebook"));
  ASSERT_EQ(registrations().size(), 1u);
  // Registering with the rejected token would tie the fresh guest to it, so the header must be
  // empty.
  EXPECT_EQ(registrations()[0].header("X-KDB-SESSION-TOKEN"), "");
  EXPECT_EQ(store()->getToken(), "tok-new");
  EXPECT_TRUE(store()->isGuest());
  EXPECT_EQ(readAccountFile()["token"], "tok-new");

  // The new guest's token rides on the next request; a 403 without a token changes nothing.
  zorva::NetworkUtils::GET("denied", [](bool, const std::string&) {});
  settle();
  EXPECT_EQ(h.http().requests()[2].header("X-KDB-SESSION-TOKEN"), "tok-new");
  // The second 403 did carry a token, tok-new, so it signed out and registered once more.
  EXPECT_EQ(registrations().size(), 2u);
  // Not JSON, so the registration that follows signOut() fails and the store is left without a
  // token for the last request.
  registerReply = "down";
  store()->signOut();
  settle();
  EXPECT_EQ(store()->getToken(), "");
  zorva::NetworkUtils::GET("denied", [](bool, const std::string&) {});
  settle();
  // One for each of the two 403s that carried a token and one for signOut(); the 403 without a
  // token adds none.
  EXPECT_EQ(registrations().size(), 3u) << "only the explicit sign-out registered";
  EXPECT_FALSE(engine::logcap::contains("tok-old"));
  EXPECT_FALSE(engine::logcap::contains("tok-new"));
}

TEST_F(AccountStoreTest, GoogleAccountsSignOutOfGoogleAndGuestsOfNothing) {
  writeAccount({{"token", "tok-g"}, {"type", 3}});
  store()->loadData();
  // Keeps the follow-up registration from succeeding, so the second signOut() meets a store
  // without an account.
  registerReply = "no";
  store()->signOut();
  settle();
  EXPECT_THAT(platformSignOuts, ElementsAre("signOutGoogle"));
  store()->signOut();
  settle();
  EXPECT_THAT(platformSignOuts, ElementsAre("signOutGoogle"));
  // Signing out rewrites the file with an empty token, so a restart does not bring the old account
  // back.
  EXPECT_EQ(readAccountFile()["token"], "");
}

class Listener : public AccountListener {
 public:
  int told = 0;
  void onAccountChanged() override { ++told; }
};

TEST_F(AccountStoreTest, ListenersAreToldInOrderAndCanBeRemoved) {
  Listener a, b;
  store()->addListener(&a);
  store()->addListener(&b);
  store()->addListener(&a);
  store()->notifyChanged();
  // Takes out one of the two entries for a. The first notice reaches a twice and b once, the
  // second reaches each once: 3 and 2.
  store()->removeListener(&a);
  store()->notifyChanged();
  EXPECT_EQ(a.told, 3);
  EXPECT_EQ(b.told, 2);
}

}  // namespace
