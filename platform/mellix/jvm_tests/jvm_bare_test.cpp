// The bridge against a real JVM that has none of the app's classes: every call must give its zero
// value, with the JVM's lookup failures cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "platform/mellix/jvm_tests/jvm.h"
#include "platform/mellix/mellix.h"
#include "platform/mellix/tests/bridge_cases.h"

using namespace engine;
using namespace mellix::test;

namespace {

class BareJvm : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(startJvm(TM_JVM_CLASS_PATH), nullptr) << "the JVM did not start";
    logcap::clear();
    logcap::setEcho(false);
  }
  void TearDown() override {
    logcap::setEcho(true);
    JNIEnv* env = engine::jni::Helper::getEnv();
    ASSERT_NE(env, nullptr);
    EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
    for (const std::string& line : takeJvmOutput())
      EXPECT_EQ(line.find("native method"), std::string::npos) << "the JVM reports: " << line;
  }
};

}  // namespace

TEST_F(BareJvm, EveryCallGivesTheZeroValue) {
  for (const BridgeCase& c : bridgeCases()) EXPECT_EQ(c.call(), zeroOf(c.answer)) << c.method << " " << c.signature;
  EXPECT_EQ(logcap::count("class com/vorqane/mellix/Mellix not found"), casesOf(mellix::kJavaClass));
  EXPECT_EQ(logcap::count("class com/vorqane/ad/MellixAds not found"), casesOf(mellix::kAdsJavaClass));
}

TEST_F(BareJvm, WithoutTheHelperClassTheCutoutIsZeroAndAskedOnce) {
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>(4, 0.0f)));
  EXPECT_EQ(mellix::getDisplayCutout(), (std::vector<float>(4, 0.0f)));
  EXPECT_EQ(logcap::count("class org/engine/lib/EngineHelper not found (static method getSafeInsets ()[I)"), 1u);
}
