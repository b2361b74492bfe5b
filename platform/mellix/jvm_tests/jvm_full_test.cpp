// The bridge against a real JVM hosting the desktop Java classes: every name and signature must
// resolve there, Java exceptions must be cleared, and text must cross in the JVM's own encoding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "host/tests/zip_writer.h"
#include "platform/mellix/jvm_tests/jvm.h"
#include "platform/mellix/mellix.h"
#include "platform/mellix/tests/bridge_cases.h"

using namespace engine;
using namespace mellix::test;
using engine::jni::Helper;
using namespace std::string_literals;

namespace {

constexpr const char* kHooks = "org/engine/test/JvmHooks";

std::string takeCalls() { return Helper::callStatic<std::string>(kHooks, "takeCalls"); }
void setProperty(const std::string& key, const std::string& value) {
  Helper::callStatic<void>(kHooks, "setProperty", key, value);
}

// The line the Java side records for a call: "method(arg,arg)".
std::string callLine(const BridgeCase& c) {
  std::ostringstream line;
  line << c.method << '(';
  for (size_t i = 0; i < c.args.size(); ++i) {
    if (i) line << ',';
    std::visit([&](const auto& v) {
      using T = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<T, std::string>) line << v;
      else if constexpr (std::is_same_v<T, bool>) line << (v ? "true" : "false");
      else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) line << v;
      else ADD_FAILURE() << "no Java form for this argument";
    }, c.args[i]);
  }
  line << ')';
  return line.str();
}

class Jvm : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(startJvm(TM_JVM_CLASS_PATH), nullptr) << "the JVM did not start";
    logcap::clear();
    logcap::setEcho(false);
    Helper::callStatic<void>(kHooks, "setThrowing", false);
    takeCalls();
    ASSERT_TRUE(logcap::lines().empty()) << "the test hooks are missing from the class path";
  }
  void TearDown() override {
    logcap::setEcho(true);
    JNIEnv* env = Helper::getEnv();
    ASSERT_NE(env, nullptr);
    EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
    for (const std::string& line : takeJvmOutput())
      EXPECT_EQ(line.find("native method"), std::string::npos) << "the JVM reports: " << line;
  }
};

}  // namespace

TEST_F(Jvm, EveryBridgeCallResolvesAndItsArgumentsArrive) {
  for (const BridgeCase& c : bridgeCases()) {
    SCOPED_TRACE(c.cls + "." + c.method + " " + c.signature);
    c.call();
    EXPECT_EQ(takeCalls(), callLine(c));
  }
  EXPECT_TRUE(logcap::lines().empty()) << logcap::lines().front().text;

  EXPECT_EQ(mellix::getNetworkStatus(), "wifi");
  EXPECT_EQ(mellix::getPackage(), "com.vorqane.mellix");
  EXPECT_EQ(mellix::getLongPressTimeOut(), 400);
  EXPECT_EQ(mellix::getScaledTouchSlop(), 8.0f);
  EXPECT_GT(mellix::getFreeDiskSpaceInBytes(), 0);
  EXPECT_TRUE(mellix::isAppInstalled("com.vorqane.mellix"));
  setProperty("mellix.config.flip_open_switch", "1");
  EXPECT_EQ(mellix::getIntConfig("flip_open_switch"), 1);
  EXPECT_EQ(mellix::getIntConfig("unset"), 0);
}

TEST_F(Jvm, TheJavaClassDeclaresExactlyTheMethodsTheBridgeCalls) {
  const auto declared = [](const std::string& cls, std::set<std::string> extra = {}) {
    std::set<std::string> expected = std::move(extra);
    for (const BridgeCase& c : bridgeCases())
      if (c.cls == cls) expected.insert(c.method + " " + c.signature);
    std::ostringstream joined;
    for (const std::string& m : expected) joined << (joined.tellp() > 0 ? "\n" : "") << m;
    return joined.str();
  };
  EXPECT_EQ(Helper::callStatic<std::string>(kHooks, "staticMethods", "com.vorqane.mellix.Mellix"),
            declared(mellix::kJavaClass));
  EXPECT_EQ(Helper::callStatic<std::string>(kHooks, "staticMethods", "com.vorqane.ad.MellixAds"),
            declared(mellix::kAdsJavaClass, {"getBannerHeight ()I"}));
  EXPECT_EQ(Helper::callStatic<std::string>(kHooks, "staticMethods", "org.engine.lib.EngineHelper"),
            "getSafeInsets ()[I");
}

TEST_F(Jvm, AJavaExceptionIsClearedAndGivesTheZeroValue) {
  Helper::callStatic<void>(kHooks, "setThrowing", true);
  for (const BridgeCase& c : bridgeCases()) EXPECT_EQ(c.call(), zeroOf(c.answer)) << c.method << " " << c.signature;
  Helper::callStatic<void>(kHooks, "setThrowing", false);
  EXPECT_EQ(logcap::count("Java exception in com/vorqane/mellix/Mellix."), casesOf(mellix::kJavaClass));
  EXPECT_EQ(logcap::count("Java exception in com/vorqane/ad/MellixAds."), casesOf(mellix::kAdsJavaClass));
  EXPECT_EQ(mellix::getVersion(), "1.0.0") << "the next call runs normally";
}

TEST_F(Jvm, AMissingMethodOrClassGivesTheZeroValue) {
  EXPECT_EQ(Helper::callStatic<int64_t>(mellix::kJavaClass, "getIntConfig", "k"), 0);
  EXPECT_EQ(Helper::callStatic<std::string>(mellix::kJavaClass, "noSuchMethod"), "");
  EXPECT_FALSE(Helper::callStatic<bool>("com/vorqane/ad/NoSuchAds", "isAdReady", 6));
  EXPECT_TRUE(Helper::callStatic<Data>("com/vorqane/none/Nothing", "read", "a", "b").isNull());
  EXPECT_TRUE(logcap::contains("com/vorqane/mellix/Mellix.getIntConfig (Ljava/lang/String;)J not found"));
  EXPECT_TRUE(logcap::contains("class com/vorqane/ad/NoSuchAds not found (static method isAdReady (I)Z)"));
  EXPECT_EQ(takeCalls(), "");
  EXPECT_EQ(mellix::getOsVersion(), "34") << "the next call runs normally";
}

TEST_F(Jvm, TextOutsideTheBasicMultilingualPlaneSurvivesBothWays) {
  // Native to Java: the JVM sees the characters, not their UTF-8 bytes.
  mellix::openLink("a\0\xC3\xA9"s + kEmoji + "\xE2\x82\xAC\xF4\x8F\xBF\xBF");
  EXPECT_EQ(Helper::callStatic<std::string>(kHooks, "lastTextCodePoints"),
            "U+0061 U+0000 U+00E9 U+1F600 U+20AC U+10FFFF");
  mellix::openLink("a\xFF" "b");
  EXPECT_EQ(Helper::callStatic<std::string>(kHooks, "lastTextCodePoints"), "U+0061 U+FFFD U+0062");
  mellix::onFirebaseEvent("e", {{"name", kEmoji}});
  EXPECT_EQ(Helper::callStatic<std::string>(kHooks, "lastTextCodePoints"), "U+007B U+0022 U+006E U+0061 U+006D U+0065 "
            "U+0022 U+003A U+0022 U+1F600 U+0022 U+007D");

  // Java to native: text made from code points in Java arrives as standard UTF-8.
  Helper::callStatic<void>(kHooks, "putSampleTexts");
  EXPECT_EQ(mellix::getStringConfig("text_outside_bmp"), "a\0\xC3\xA9"s + kEmoji + "\xE2\x82\xAC\xF4\x8F\xBF\xBF");
  EXPECT_EQ(mellix::getStringConfig("lone_surrogate"), "x\xEF\xBF\xBDy");

  // And a round trip through a Java property.
  const std::string model = "Pixel " + kEmoji + " caf\xC3\xA9";
  setProperty("mellix.model", model);
  EXPECT_EQ(mellix::getModel(), model);
}

TEST_F(Jvm, ZipEntriesOfThePackageComeBackWhole) {
  const auto root = std::filesystem::temp_directory_path() / ("mellix_jvm_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "data");
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  ASSERT_TRUE(engine::test::writeZip((root / "data/pkg_1.bin").string(), {{"p0", big}, {"p1", "\x82\xA1w\x00"s}}));
  setProperty("mellix.packageRoot", root.string());

  EXPECT_EQ(mellix::readZipEntry("data/pkg_1.bin", "p0").text(), big);
  EXPECT_EQ(mellix::readZipEntry("data/pkg_1.bin", "p1").text(), "\x82\xA1w\x00"s);
  EXPECT_TRUE(mellix::readZipEntry("data/pkg_1.bin", "p9").isNull());
  EXPECT_TRUE(mellix::readZipEntry("data/none.bin", "p0").isNull());
  EXPECT_TRUE(mellix::readZipEntry("../pkg_1.bin", "p0").isNull());
  EXPECT_TRUE(logcap::lines().empty()) << "an entry the Java side lacks is no JNI failure";

  Helper::callStatic<void>(kHooks, "setThrowing", true);
  EXPECT_TRUE(mellix::readZipEntry("data/pkg_1.bin", "p0").isNull());
  Helper::callStatic<void>(kHooks, "setThrowing", false);
  EXPECT_EQ(mellix::readZipEntry("data/pkg_1.bin", "p1").size(), 4u);
  std::filesystem::remove_all(root);
}

TEST_F(Jvm, SafeInsetsAreReadOnceAndScaledAtEveryCall) {
  setProperty("engine.safeInsets", "10,20,30,40");
  float sx = 2.0f, sy = 4.0f;
  mellix::setViewScaleSource([&] { return std::pair{sx, sy}; });
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>{2.5f, 10.0f, 15.0f, 10.0f}));
  setProperty("engine.safeInsets", "1,1,1,1");
  sx = 1.0f;
  sy = 1.0f;
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>{10.0f, 20.0f, 30.0f, 40.0f}));
  EXPECT_EQ(takeCalls(), "getSafeInsets()");
  mellix::setViewScaleSource(nullptr);
}

TEST_F(Jvm, AThreadOfItsOwnIsAttachedForTheCall) {
  std::string version;
  std::thread worker([&] { version = mellix::getVersion(); });
  worker.join();
  EXPECT_EQ(version, "1.0.0");
  EXPECT_EQ(takeCalls(), "getVersion()");
}

TEST_F(Jvm, TheBannerHeightComesBackInDesignUnits) {
  setProperty("mellixads.bannerHeight", "90");
  mellix::setViewScaleSource([] { return std::pair<float, float>{1.0f, 1.5f}; });
  EXPECT_EQ(mellix::getBannerHeight(), 60.0f);
  EXPECT_EQ(takeCalls(), "getBannerHeight()");
  mellix::setViewScaleSource(nullptr);
}
