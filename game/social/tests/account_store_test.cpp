#include "game/social/account_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/base/log.h"
#include "engine/test/harness.h"
#include "framework/services/config/deployment.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/platform_seam.h"

using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using ::testing::ElementsAre;

namespace {

class AccountStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    zorva::deployment().defaultAvatarUrl = "https://img.example/default.png";
    zorva::PlatformSeam& seam = zorva::platformSeam();
    seam = zorva::PlatformSeam();
    seam.getPackage = [] { return "com.example.game"; };
    seam.getCountry = [] { return "DE"; };
    seam.getTimeZone = [] { return "Europe/Berlin"; };
    seam.getOsVersion = [] { return "14"; };
    seam.getModel = [] { return "Pixel"; };
    seam.getAdjustId = [] { return "adj-1"; };
    seam.signOut = [this](int platform) { platformSignOuts.push_back(platform); };
    seam.onUserInfoChanged = [this] { ++userInfoChanges; };
    h.http().on("POST", "/api/user/register", [this](const Request&) { return Reply(200, registerReply); });
    h.http().on("GET", "/api/denied", [](const Request&) { return Reply(403, "denied"); });
  }
  void TearDown() override {
    zorva::platformSeam() = zorva::PlatformSeam();
    engine::logcap::setEcho(true);
  }

  AccountStore* store() { return AccountStore::shared(); }
  void writeAccountFile(const std::string& bytes) { std::ofstream(getAccountFile(), std::ios::binary) << bytes; }
  void writeAccount(const json& record) {
    const std::vector<uint8_t> bytes = json::to_msgpack(record);
    writeAccountFile(std::string(bytes.begin(), bytes.end()));
  }
  json readAccountFile() {
    std::ifstream in(getAccountFile(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::from_msgpack(bytes);
  }
  std::vector<Request> registrations() {
    std::vector<Request> out;
    for (const auto& r : h.http().requests())
      if (r.path() == "/api/user/register") out.push_back(r);
    return out;
  }
  // Runs frames until nothing is under way any more.
  void settle() { h.settle(20); }

  engine::test::Harness h;
  std::string registerReply = R"({"token":"tok-guest-1","id":7,"name":"Guest7","type":0})";
  std::vector<int> platformSignOuts;
  int userInfoChanges = 0;
};

TEST_F(AccountStoreTest, FirstRegistrationSendsTheDeviceAndKeepsTheAccountPrivately) {
  store()->loadData();
  EXPECT_EQ(store()->getAccountInfo(), nullptr);
  EXPECT_TRUE(store()->isGuest());
  EXPECT_EQ(store()->getToken(), "");

  std::vector<bool> heard;
  store()->signInAnonymously([&](bool ok) { heard.push_back(ok); });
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
  EXPECT_EQ(userInfoChanges, 1);
  EXPECT_EQ(readAccountFile(), json({{"avatar", "https://img.example/default.png"}, {"id", 7}, {"name", "Guest7"},
                                     {"token", "tok-guest-1"}, {"ts", 0}, {"type", 0}}));
  struct stat st {};
  ASSERT_EQ(stat(getAccountFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // With a token stored the server is not asked again.
  store()->signInAnonymously([&](bool ok) { heard.push_back(ok); });
  EXPECT_THAT(heard, ElementsAre(true, true, true));
  settle();
  EXPECT_EQ(registrations().size(), 1u);
  EXPECT_FALSE(engine::logcap::contains("tok-guest-1"));
}

TEST_F(AccountStoreTest, ARegistrationReplyWithoutAnAccountIsAFailure) {
  for (const char* reply : {"not json", "[1,2]", R"({"id": 3})", R"({"token": ""})", R"({"token": 5})"}) {
    SCOPED_TRACE(reply);
    registerReply = reply;
    bool heard = true;
    store()->signInAnonymously([&](bool ok) { heard = ok; });
    settle();
    EXPECT_FALSE(heard);
    EXPECT_EQ(store()->getAccountInfo(), nullptr);
    EXPECT_FALSE(h.files().fileExists(getAccountFile()));
  }
  EXPECT_EQ(userInfoChanges, 0);
  EXPECT_FALSE(engine::logcap::contains("rsp:"));
}

TEST_F(AccountStoreTest, TheAccountFileIsReadKeyByKeyAndABrokenOneIsNoAccount) {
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
  const std::vector<uint8_t> good = json::to_msgpack(json{{"token", "tok-a"}});
  const Case broken[] = {
      {"empty", ""},
      {"cut short", std::string(good.begin(), good.end() - 2)},
      {"a byte too many", std::string(good.begin(), good.end()) + "x"},
      {"not a map", "\x05"},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.what);
    writeAccountFile(c.bytes);
    engine::logcap::clear();
    store()->loadData();
    EXPECT_EQ(store()->getAccountInfo(), nullptr);
    EXPECT_EQ(store()->getToken(), "");
    if (!c.bytes.empty()) {
      EXPECT_TRUE(engine::logcap::contains("failed to parse account file"));
    }
  }
}

TEST_F(AccountStoreTest, A403ToARequestWithTheTokenSignsOutAndRegistersAFreshGuest) {
  writeAccount({{"token", "tok-old"}, {"id", 3}, {"name", "Bo"}, {"avatar", "https://img.example/bo.png"},
                {"type", 1}, {"ts", 5}});
  store()->loadData();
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
  EXPECT_THAT(platformSignOuts, ElementsAre(1));
  ASSERT_EQ(registrations().size(), 1u);
  EXPECT_EQ(registrations()[0].header("X-KDB-SESSION-TOKEN"), "");
  EXPECT_EQ(store()->getToken(), "tok-new");
  EXPECT_TRUE(store()->isGuest());
  EXPECT_EQ(readAccountFile()["token"], "tok-new");

  // The new guest's token rides on the next request; a 403 without a token changes nothing.
  zorva::NetworkUtils::GET("denied", [](bool, const std::string&) {});
  settle();
  EXPECT_EQ(h.http().requests()[2].header("X-KDB-SESSION-TOKEN"), "tok-new");
  EXPECT_EQ(registrations().size(), 2u);
  registerReply = "down";
  store()->signOut();
  settle();
  EXPECT_EQ(store()->getToken(), "");
  zorva::NetworkUtils::GET("denied", [](bool, const std::string&) {});
  settle();
  EXPECT_EQ(registrations().size(), 3u) << "only the explicit sign-out registered";
  EXPECT_FALSE(engine::logcap::contains("tok-old"));
  EXPECT_FALSE(engine::logcap::contains("tok-new"));
}

TEST_F(AccountStoreTest, GoogleAccountsSignOutOfGoogleAndGuestsOfNothing) {
  writeAccount({{"token", "tok-g"}, {"type", 3}});
  store()->loadData();
  registerReply = "no";
  store()->signOut();
  settle();
  EXPECT_THAT(platformSignOuts, ElementsAre(51));
  store()->signOut();
  settle();
  EXPECT_THAT(platformSignOuts, ElementsAre(51));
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
  store()->removeListener(&a);
  store()->notifyChanged();
  EXPECT_EQ(a.told, 3);
  EXPECT_EQ(b.told, 2);
}

}  // namespace
