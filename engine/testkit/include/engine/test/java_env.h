#pragma once
// A clean desktop Java side for one test, and the check at its end that the JNI code under test
// left nothing behind: no live local reference, no unreleased buffer, no pending exception and no
// breach of the JNI rules.
#include <string>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"

namespace engine::test {

class JavaEnv {
 public:
  // Installs the desktop environment with an empty registry and call record.
  void install() {
    env_ = &java::installDesktopEnv();
    env_->reset();
    registry().clear();
    registry().clearCalls();
  }
  // Records a test failure for everything the code under test left behind.
  void expectClean() const {
    if (!env_) return;
    EXPECT_EQ(env_->liveObjects(), 0u) << "local references left behind";
    EXPECT_EQ(env_->pinnedBuffers(), 0u) << "string chars or array elements not released";
    EXPECT_FALSE(env_->exceptionPending());
    for (const std::string& m : env_->misuses()) ADD_FAILURE() << m;
  }
  static java::JavaRegistry& registry() { return java::JavaRegistry::instance(); }
  java::DesktopEnv* env() const { return env_; }

 private:
  java::DesktopEnv* env_ = nullptr;
};

// The fixture form: every case starts on a clean Java side with quiet logs and ends checked.
class JavaEnvTest : public testing::Test {
 protected:
  void SetUp() override {
    java_.install();
    env_ = java_.env();
    logcap::clear();
    logcap::setEcho(false);
  }
  void TearDown() override {
    java_.expectClean();
    logcap::setEcho(true);
  }
  static java::JavaRegistry& reg() { return java::JavaRegistry::instance(); }

  JavaEnv java_;
  java::DesktopEnv* env_ = nullptr;
};

}  // namespace engine::test
