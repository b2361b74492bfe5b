#include <gtest/gtest.h>

#include "engine/test/java_env.h"

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"
#include "platform/mellix/tests/bridge_cases.h"

using namespace engine;
using namespace engine::java;
using namespace mellix::test;
using namespace std::string_literals;

namespace {

// Every case runs over the shared desktop environment and ends by checking that the bridge left
// nothing behind: no live local reference, no unreleased buffer, no pending exception and no
// breach of the JNI rules.
class Bridge : public engine::test::JavaEnvTest {};

std::string describe(const BridgeCase& c) { return c.method + " " + c.signature; }

}  // namespace

TEST_F(Bridge, EveryCallUsesItsClassMethodSignatureAndArguments) {
  for (const BridgeCase& c : bridgeCases()) {
    SCOPED_TRACE(describe(c));
    reg().clear();
    reg().clearCalls();
    reg().define(c.cls, c.method, c.signature, [&](const auto&) { return c.answer; });

    EXPECT_EQ(c.call(), c.answer);

    const auto calls = reg().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].found);
    EXPECT_EQ(calls[0].cls, c.cls);
    EXPECT_EQ(calls[0].method, c.method);
    EXPECT_EQ(calls[0].signature, c.signature);
    EXPECT_EQ(calls[0].args, c.args);
  }
}

TEST_F(Bridge, TheDesktopJavaSideDefinesEveryCall) {
  DesktopJavaSide(DesktopJavaConfig{}).install();
  for (const BridgeCase& c : bridgeCases())
    EXPECT_TRUE(reg().find(c.cls, c.method, c.signature).has_value()) << describe(c);
  EXPECT_TRUE(reg().find(kHelperClass, "getSafeInsets", "()[I").has_value());
}

TEST_F(Bridge, AMissingMethodGivesTheZeroValueAndIsLogged) {
  for (const BridgeCase& c : bridgeCases()) {
    SCOPED_TRACE(describe(c));
    DesktopJavaSide(DesktopJavaConfig{}).install();
    reg().remove(c.cls, c.method, c.signature);
    reg().clearCalls();
    logcap::clear();

    EXPECT_EQ(c.call(), zeroOf(c.answer));

    const auto calls = reg().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].found);
    EXPECT_EQ(calls[0].signature, c.signature);
    EXPECT_EQ(logcap::count(c.cls + "." + c.method + " " + c.signature + " not found"), 1u);
  }
}

TEST_F(Bridge, AMissingClassGivesTheZeroValue) {
  for (const BridgeCase& c : bridgeCases()) EXPECT_EQ(c.call(), zeroOf(c.answer)) << describe(c);
  EXPECT_EQ(logcap::count("class com/vorqane/mellix/Mellix not found"), casesOf(mellix::kJavaClass));
  EXPECT_EQ(logcap::count("class com/vorqane/ad/MellixAds not found"), casesOf(mellix::kAdsJavaClass));
}

TEST_F(Bridge, AJavaExceptionIsClearedAndGivesTheZeroValue) {
  for (const BridgeCase& c : bridgeCases()) {
    SCOPED_TRACE(describe(c));
    reg().define(c.cls, c.method, c.signature,
                 [](const auto&) -> JValue { throw JavaException{"java/lang/IllegalStateException", "no"}; });
    logcap::clear();
    EXPECT_EQ(c.call(), zeroOf(c.answer));
    EXPECT_FALSE(env_->exceptionPending());
    EXPECT_EQ(logcap::count("exception"), 1u);
  }
  // The environment is usable afterwards.
  reg().define(mellix::kJavaClass, "getVersion", "()Ljava/lang/String;", [](auto&) { return JValue{"9"s}; });
  EXPECT_EQ(mellix::getVersion(), "9");
}

TEST_F(Bridge, ZipEntriesComeBackWhole) {
  std::vector<JValue> seen;
  std::vector<uint8_t> big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  reg().define(mellix::kJavaClass, "readZipEntry", "(Ljava/lang/String;Ljava/lang/String;)[B", [&](const auto& args) {
    seen = args;
    const std::string entry = std::get<std::string>(args[1]);
    if (entry == "big") return JValue{Data(big)};
    if (entry == "empty") return JValue{Data()};
    return JValue{nullptr};
  });
  EXPECT_EQ(mellix::readZipEntry("caf\xC3\xA9/" + kEmoji + ".zip", "big").vector(), big);
  EXPECT_EQ(std::get<std::string>(seen[0]), "caf\xC3\xA9/" + kEmoji + ".zip");
  EXPECT_TRUE(mellix::readZipEntry("a.zip", "missing").isNull());
  EXPECT_TRUE(mellix::readZipEntry("a.zip", "empty").isNull());
  EXPECT_TRUE(logcap::lines().empty()) << "an entry the Java side lacks is no JNI failure";
}

TEST_F(Bridge, OpenMarketOpensTheStorePageOfThePackage) {
  DesktopJavaConfig config;
  config.packageName = "com.vorqane.mellix";
  DesktopJavaSide(config).install();
  reg().clearCalls();
  mellix::openMarket();
  auto calls = reg().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "getPackage");
  EXPECT_EQ(calls[1].method, "openLink");
  EXPECT_EQ(calls[1].args, (std::vector<JValue>{"market://details?id=com.vorqane.mellix"s}));

  // Without a package name the link still opens, with nothing after the prefix.
  reg().remove(mellix::kJavaClass, "getPackage", "()Ljava/lang/String;");
  reg().clearCalls();
  mellix::openMarket();
  calls = reg().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args, (std::vector<JValue>{"market://details?id="s}));
}

TEST_F(Bridge, SignInReachesJavaForGoogleAndFacebookOnly) {
  DesktopJavaSide(DesktopJavaConfig{}).install();
  reg().clearCalls();
  for (int platform : {0, 2, 50, 52, -1}) {
    mellix::signIn(static_cast<mellix::kSocialPlatform>(platform));
    mellix::signOut(static_cast<mellix::kSocialPlatform>(platform));
  }
  EXPECT_TRUE(reg().calls().empty());

  EXPECT_TRUE(mellix::isSignInSupported(mellix::kFacebook));
  EXPECT_FALSE(mellix::isSignInSupported(mellix::kApple));
  EXPECT_FALSE(mellix::isSignInSupported(mellix::kGoogle));
  EXPECT_FALSE(mellix::isSignInSupported(static_cast<mellix::kSocialPlatform>(0)));
}

TEST_F(Bridge, NativeAnswersNeedNoJava) {
  int done = 0;
  const auto count = [&] { ++done; };
  mellix::requestAdTrackingAuthorization(count);
  mellix::requestAttAuthorization(count);
  mellix::requestNotificationAuthorization(count);
  EXPECT_EQ(done, 3) << "each runs its callback at once";
  mellix::requestAdTrackingAuthorization(nullptr);
  mellix::requestAttAuthorization({});

  EXPECT_FALSE(mellix::isNotificationRejected());
  EXPECT_FALSE(mellix::isAttRequired());
  EXPECT_FALSE(mellix::isAdTrackingDenied());
  EXPECT_FALSE(mellix::isAdTrackingGlobalDenied());
  EXPECT_FALSE(mellix::shouldRequestAdTrackingAuthorization());
  mellix::openAppTrackingSettings();
  mellix::openGlobalAdTracking();
  mellix::initializeAd();
  mellix::requestAdTrackingLater();
  mellix::setDarkMode(true);
  EXPECT_TRUE(reg().calls().empty());
  EXPECT_TRUE(logcap::lines().empty());
}

TEST_F(Bridge, EventParametersAreCompactJsonWithInvalidTextReplaced) {
  std::vector<JValue> seen;
  reg().define(mellix::kJavaClass, "onFirebaseEvent", "(Ljava/lang/String;Ljava/lang/String;)V", [&](const auto& args) {
    seen = args;
    return JValue{};
  });
  mellix::onFirebaseEvent("e", {{"t", "a\xFF"}, {"n", {{"x", 1.5}}}});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(std::get<std::string>(seen[1]), "{\"n\":{\"x\":1.5},\"t\":\"a\xEF\xBF\xBD\"}");

  // A null object is still serialised; only the attribution call passes "" for it.
  mellix::onFirebaseEvent("e", nullptr);
  EXPECT_EQ(std::get<std::string>(seen[1]), "null");
}

// The insets are asked once per process, so each of these cases needs a process of its own
// (every test case runs in its own process under CTest).
TEST_F(Bridge, SafeInsetsAreReadOnceAndScaledAtEveryCall) {
  int answers = 0;
  reg().define(kHelperClass, "getSafeInsets", "()[I", [&](const auto&) {
    ++answers;
    return JValue{std::vector<int32_t>{10, 20, 30, 40, 99}};
  });
  float sx = 2.0f, sy = 4.0f;
  mellix::setViewScaleSource([&] { return std::pair{sx, sy}; });
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>{2.5f, 10.0f, 15.0f, 10.0f}));

  reg().define(kHelperClass, "getSafeInsets", "()[I", [](const auto&) { return JValue{std::vector<int32_t>{1, 1, 1, 1}}; });
  sx = 0.5f;
  sy = 1.0f;
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>{10.0f, 40.0f, 60.0f, 40.0f}));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(reg().calls().size(), 1u);

  // A view without a usable scale divides by 1.
  sx = 0.0f;
  sy = -1.0f;
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>{10.0f, 20.0f, 30.0f, 40.0f}));
  mellix::setViewScaleSource(nullptr);
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>{10.0f, 20.0f, 30.0f, 40.0f}));
}

TEST_F(Bridge, WithoutSafeInsetsTheCutoutStaysZeroWithoutAnotherLookup) {
  reg().define(kHelperClass, "otherQuery", "()I", [](const auto&) { return JValue{int32_t{1}}; });
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>(4, 0.0f)));
  DesktopJavaConfig config;
  config.safeInsets = {5, 5, 5, 5};
  DesktopJavaSide(config).install();
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>(4, 0.0f)));
  const auto calls = reg().calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].found);
  EXPECT_EQ(calls[0].cls, kHelperClass);
  EXPECT_EQ(calls[0].signature, "()[I");
}

TEST_F(Bridge, TooFewSafeInsetsCountAsNone) {
  reg().define(kHelperClass, "getSafeInsets", "()[I", [](const auto&) { return JValue{std::vector<int32_t>{7, 7}}; });
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>(4, 0.0f)));
  EXPECT_TRUE(logcap::contains("getSafeInsets gave 2 values"));
}

TEST_F(Bridge, TheFinishedLevelCountReachesTheAdvertisingClass) {
  std::vector<JValue> seen;
  reg().define("com/vorqane/ad/MellixAds", "setGameLevel", "(I)V", [&](const auto& args) {
    seen = args;
    return JValue{};
  });
  mellix::setGameLevelForAd(42);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(std::get<int32_t>(seen[0]), 42);
}

TEST_F(Bridge, TheBannerHeightIsInDesignUnits) {
  reg().define(mellix::kAdsJavaClass, "getBannerHeight", "()I", [](const auto&) { return JValue{int32_t{150}}; });
  EXPECT_EQ(mellix::getBannerHeight(), 150.0f) << "no view yet: a scale of 1";
  mellix::setViewScaleSource([] { return std::pair<float, float>{3.0f, 1.5f}; });
  EXPECT_EQ(mellix::getBannerHeight(), 100.0f);
  mellix::setViewScaleSource([] { return std::pair<float, float>{1.0f, 0.0f}; });
  EXPECT_EQ(mellix::getBannerHeight(), 150.0f) << "a scale that cannot divide counts as 1";
  mellix::setViewScaleSource(nullptr);
  reg().clear();
  EXPECT_EQ(mellix::getBannerHeight(), 0.0f);
}

TEST_F(Bridge, ConsentIsGrantedAndRevokedOnTheJavaSideAlone) {
  DesktopJavaSide(DesktopJavaConfig{}).install();
  reg().clearCalls();
  mellix::grantGdprConsent();
  mellix::revokeGdprConsent();
  EXPECT_TRUE(reg().calls().empty());
}
