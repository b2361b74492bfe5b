#include "app/launch/game_hooks.h"
#include "platform/user_info_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "engine/test/harness.h"
#include "framework/services/config/deployment.h"
#include "game/social/account_store.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"

using engine::java::JavaRegistry;
using engine::java::JValue;
using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using zorva::UserInfoTracker;

namespace {

class UserInfoTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    installGameHooks();
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    engine::java::installDesktopEnv().reset();
    java().clear();
    text("getTimeZone", "Europe/Berlin");
    text("getFirebaseAnalyticsID", "fa-1");
    h.http().on("POST", "/api/user/extInfo", [this](const Request&) { return Reply(status, "{}"); });
    h.http().on("POST", "/api/user/installRef", [this](const Request&) { return Reply(status, "{}"); });
  }
  void TearDown() override {
    java().clear();
    engine::logcap::setEcho(true);
  }

  static JavaRegistry& java() { return JavaRegistry::instance(); }
  static void text(const std::string& method, const std::string& answer) {
    java().define(mellix::kJavaClass, method, "()Ljava/lang/String;", [answer](const auto&) { return JValue{answer}; });
  }
  // The account store reads its token from the account file.
  void signIn(const std::string& token) {
    const std::vector<uint8_t> bytes = json::to_msgpack(json{{"token", token}, {"id", 1}});
    std::ofstream(getAccountFile(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    AccountStore::shared()->loadData();
  }
  std::vector<Request> uploads(const std::string& path = "/api/user/extInfo") {
    std::vector<Request> out;
    for (const auto& r : h.http().requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }
  bool flag(const char* key, bool def) { return h.settings().getBool(key, def); }

  engine::test::Harness h;
  int status = 200;
};

TEST_F(UserInfoTrackerTest, NothingIsSentWithoutAPushTokenAndAnAccountToken) {
  struct Case {
    const char* what;
    const char* pushToken;
    const char* appToken;
    const char* account;
  };
  const Case cases[] = {
      {"neither", "", "", ""},
      {"push token, no account", "push-1", "", ""},
      {"account, no push token", "", "", "tok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.settings().setString(UserInfoTracker::kFirebasePushTokenKey, c.pushToken);
    h.settings().setString(UserInfoTracker::kAppDeviceTokenKey, c.appToken);
    signIn(c.account);
    h.settings().setBool(UserInfoTracker::kDirtyKey, false);
    UserInfoTracker::onUserInfoChanged();
    h.settle();
    EXPECT_TRUE(uploads().empty());
    EXPECT_TRUE(flag(UserInfoTracker::kDirtyKey, false)) << "the upload stays due";
    EXPECT_FALSE(h.settings().hasKey(UserInfoTracker::kTimezoneKey));
  }
}

TEST_F(UserInfoTrackerTest, AnAcceptedUploadCarriesTheInformationAndClearsTheDueFlag) {
  signIn("tok-7");
  h.settings().setString(UserInfoTracker::kFirebasePushTokenKey, "push-1");
  UserInfoTracker::onUserInfoChanged();
  EXPECT_EQ(h.settings().getString(UserInfoTracker::kTimezoneKey), "Europe/Berlin") << "stored before the reply";
  h.settle();

  ASSERT_EQ(uploads().size(), 1u);
  const Request r = uploads()[0];
  EXPECT_EQ(r.header("X-KDB-SESSION-TOKEN"), "tok-7");
  EXPECT_EQ(json::parse(r.body.text()), json({{"apple_push_token", ""}, {"firebase_push_token", "push-1"},
                                              {"firebase_id", "fa-1"}, {"timezone", "Europe/Berlin"},
                                              {"language", "en"}}));
  EXPECT_FALSE(flag(UserInfoTracker::kDirtyKey, true));
  EXPECT_TRUE(flag(UserInfoTracker::kFirebaseIdUploadedKey, false));
}

TEST_F(UserInfoTrackerTest, AFailedUploadStaysDueAndAnUploadWithoutAnalyticsIdRecordsNoId) {
  signIn("tok-7");
  // The other platform's token is enough to send.
  h.settings().setString(UserInfoTracker::kAppDeviceTokenKey, "apple-1");
  status = 500;
  UserInfoTracker::onUserInfoChanged();
  h.settle();
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(json::parse(uploads()[0].body.text()).value("apple_push_token", ""), "apple-1");
  EXPECT_TRUE(flag(UserInfoTracker::kDirtyKey, false));
  EXPECT_FALSE(flag(UserInfoTracker::kFirebaseIdUploadedKey, false));

  // The Java side has no analytics id yet.
  java().remove(mellix::kJavaClass, "getFirebaseAnalyticsID", "()Ljava/lang/String;");
  status = 200;
  UserInfoTracker::onUserInfoChanged();
  h.settle();
  ASSERT_EQ(uploads().size(), 2u);
  EXPECT_EQ(json::parse(uploads()[1].body.text()).value("firebase_id", "?"), "");
  EXPECT_FALSE(flag(UserInfoTracker::kDirtyKey, true));
  EXPECT_FALSE(flag(UserInfoTracker::kFirebaseIdUploadedKey, false));
}

TEST_F(UserInfoTrackerTest, TheSameTokenIsSentAgainOnlyWhenDueOrAfterATimeZoneChange) {
  signIn("tok-7");
  UserInfoTracker::onReceivedFirebaseToken("push-1");
  h.settle();
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(h.settings().getString(UserInfoTracker::kFirebasePushTokenKey), "push-1");

  UserInfoTracker::onReceivedFirebaseToken("push-1");
  h.settle();
  EXPECT_EQ(uploads().size(), 1u) << "nothing changed";

  text("getTimeZone", "Asia/Tokyo");
  UserInfoTracker::onReceivedFirebaseToken("push-1");
  h.settle();
  ASSERT_EQ(uploads().size(), 2u);
  EXPECT_EQ(json::parse(uploads()[1].body.text()).value("timezone", ""), "Asia/Tokyo");

  // A failed upload leaves it due, so the same token goes again.
  status = 500;
  UserInfoTracker::onReceivedFirebaseToken("push-2");
  h.settle();
  status = 200;
  UserInfoTracker::onReceivedFirebaseToken("push-2");
  h.settle();
  ASSERT_EQ(uploads().size(), 4u);

  UserInfoTracker::onReceivedAppleToken("apple-1");
  h.settle();
  ASSERT_EQ(uploads().size(), 5u);
  EXPECT_EQ(json::parse(uploads()[4].body.text()).value("apple_push_token", ""), "apple-1");
}

TEST_F(UserInfoTrackerTest, ATokenWithoutAccountWaitsForRegistration) {
  UserInfoTracker::onReceivedFirebaseToken("push-1");
  h.settle();
  EXPECT_TRUE(uploads().empty());
  EXPECT_EQ(h.settings().getString(UserInfoTracker::kFirebasePushTokenKey), "push-1");

  signIn("tok-7");
  UserInfoTracker::onUserInfoChanged();
  h.settle();
  EXPECT_EQ(uploads().size(), 1u);
}

TEST_F(UserInfoTrackerTest, TheAnalyticsIdIsUploadedUntilTheServerHasIt) {
  signIn("tok-7");
  h.settings().setString(UserInfoTracker::kFirebasePushTokenKey, "push-1");
  status = 500;
  UserInfoTracker::OnFirebaseAnalyticsIdFetched();
  h.settle();
  status = 200;
  UserInfoTracker::OnFirebaseAnalyticsIdFetched();
  h.settle();
  EXPECT_EQ(uploads().size(), 2u);
  EXPECT_TRUE(flag(UserInfoTracker::kFirebaseIdUploadedKey, false));
  UserInfoTracker::OnFirebaseAnalyticsIdFetched();
  h.settle();
  EXPECT_EQ(uploads().size(), 2u);
}

TEST_F(UserInfoTrackerTest, TheInstallReferrerIsPassedOnAndRecordedOnceAccepted) {
  JNIEnv* env = engine::java::DesktopEnv::instance().env();
  const auto report = [&](const std::string& referrer) {
    jstring s = engine::jni::newJavaString(env, referrer);
    Java_com_vorqane_mellix_Mellix_reportInstallReferrer(env, nullptr, s);
    env->DeleteLocalRef(s);
    h.settle();
  };
  EXPECT_EQ(Java_com_vorqane_mellix_Mellix_isInstallReferrerReported(env, nullptr), JNI_FALSE);

  status = 500;
  report(R"({"referrer":"utm_source=store","install_time":17})");
  EXPECT_EQ(Java_com_vorqane_mellix_Mellix_isInstallReferrerReported(env, nullptr), JNI_FALSE);

  status = 200;
  report(R"({"referrer":"utm_source=store","install_time":17})");
  ASSERT_EQ(uploads("/api/user/installRef").size(), 2u);
  EXPECT_EQ(json::parse(uploads("/api/user/installRef")[1].body.text()),
            json({{"referrer", "utm_source=store"}, {"install_time", 17}}));
  EXPECT_EQ(Java_com_vorqane_mellix_Mellix_isInstallReferrerReported(env, nullptr), JNI_TRUE);
}

TEST_F(UserInfoTrackerTest, AReferrerThatIsNotJsonIsSentAsParsed) {
  JNIEnv* env = engine::java::DesktopEnv::instance().env();
  jstring s = engine::jni::newJavaString(env, "not json {");
  Java_com_vorqane_mellix_Mellix_reportInstallReferrer(env, nullptr, s);
  env->DeleteLocalRef(s);
  h.settle();
  ASSERT_EQ(uploads("/api/user/installRef").size(), 1u);
  EXPECT_EQ(uploads("/api/user/installRef")[0].body.text(), "") << "null goes without a body";
}

}  // namespace
