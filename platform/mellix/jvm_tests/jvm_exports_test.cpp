// The game's shared library loaded by a real JVM the way the app loads it, its native methods
// called from Java code with the signatures the app declares. The library keeps its own copy of
// the game; it finds its writable folder below the working directory, so each test works in a
// fresh one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "platform/mellix/jvm_tests/jvm.h"

using namespace mellix::test;
using engine::jni::Helper;

namespace {

constexpr const char* kCalls = "com/vorqane/mellix/NativeCalls";

class JvmExports : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tm-jvm-exports-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "writable");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    ASSERT_NE(startJvm(TM_JVM_CLASS_PATH), nullptr) << "the JVM did not start";
    engine::logcap::clear();
    engine::logcap::setEcho(false);
  }
  void TearDown() override {
    engine::logcap::setEcho(true);
    JNIEnv* env = Helper::getEnv();
    ASSERT_NE(env, nullptr);
    EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
    EXPECT_FALSE(engine::logcap::contains("Java exception")) << "a call from Java threw";
    for (const std::string& line : takeJvmOutput())
      EXPECT_EQ(line.find("native method"), std::string::npos) << "the JVM reports: " << line;
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // The account file an earlier registration would have left.
  void storeAccount(const std::string& token, int id) {
    const auto bytes = nlohmann::json::to_msgpack(nlohmann::json{{"token", token}, {"id", id}, {"type", 0}});
    std::ofstream(folder_ / "writable" / "guid", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void load() {
    Helper::callStatic<void>(kCalls, "load", std::string(TM_GAME_LIBRARY));
    ASSERT_FALSE(engine::logcap::contains("Java exception")) << "the library did not load";
  }
  std::string answers() { return Helper::callStatic<std::string>(kCalls, "answers"); }

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

}  // namespace

TEST_F(JvmExports, BeforeAnyAccountTheAnswersAreTheDefaults) {
  load();
  EXPECT_EQ(answers(),
            "isMusicOn true\n"
            "getUserToken \n"  // the empty text, not null
            "getUserId 0\n"
            "getAdjustEventToken null\n"
            "getAdjustEventToken(null) null\n"
            "getPrivacyUrl ");
}

TEST_F(JvmExports, TheStoredAccountReachesJavaWithTextOutsideTheBasicPlane) {
  storeAccount("t\xF0\x9F\x98\x80\xE2\x82\xAC", 7);  // "t", U+1F600, U+20AC
  load();
  EXPECT_EQ(answers(),
            "isMusicOn true\n"
            "getUserToken U+0074 U+1F600 U+20AC\n"
            "getUserId 7\n"
            "getAdjustEventToken null\n"
            "getAdjustEventToken(null) null\n"
            "getPrivacyUrl ");
}

// Under checked JNI the JVM itself reports any misuse of the strings it hands over.
TEST_F(JvmExports, EveryTextTakingMethodAcceptsAnyTextEmptyAndNull) {
  storeAccount("tok", 3);
  load();
  EXPECT_EQ(Helper::callStatic<int32_t>(kCalls, "sendTexts"), 47);
  EXPECT_EQ(answers(),
            "isMusicOn true\n"
            "getUserToken U+0074 U+006F U+006B\n"
            "getUserId 3\n"
            "getAdjustEventToken null\n"
            "getAdjustEventToken(null) null\n"
            "getPrivacyUrl ")
      << "unsolicited sign-in answers change no account";
}

TEST_F(JvmExports, TheAdClassesNativeMethodsAnswerAndTakeReportsNobodyAskedFor) {
  load();
  EXPECT_EQ(Helper::callStatic<std::string>("com/vorqane/ad/AdNativeCalls", "answers"),
            "isRewardAd(5) false\n"
            "isRewardAd(6) true\n"
            "isAdEnabled false\n"
            "canShowOpenAd 4\n"
            "getInstalledDays 0");  // the library never launched, so no first launch is stored
  // The library logs through its own copy of the engine, so only the calls' return is seen here.
  EXPECT_EQ(Helper::callStatic<int32_t>("com/vorqane/ad/AdNativeCalls", "sendReports"), 9);
}
