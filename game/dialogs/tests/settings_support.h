#pragma once
// The fixture of the settings side's dialog tests: a harness over the repository's assets with
// the game's hooks installed, a running scene to open dialogs on, recorded analytics, the
// language state of a fresh process, and a Java side that records what the dialogs ask of it
// (links, the store page, the system settings, the consent prompt, the network status).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/launch/game_hooks.h"
#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/tests/test_support.h"
#include "platform/mellix/mellix.h"

namespace settings_test {

using engine::java::JValue;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::test::HarnessConfig config;
    config.assetRoots = {engine::test::assetsDir()};
    harness = std::make_unique<engine::test::Harness>(config);
    engine::logcap::setEcho(false);
    engine::logcap::clear();
    java.install();
    zorva::resetLocalization();
    installGameHooks();
    zorva::loadStrings();
    answerText("getNetworkStatus", network);
    answerText("getVersion", "1.2.3");
    for (const char* method : {"openLink"})
      java.registry().define(mellix::kJavaClass, method, "(Ljava/lang/String;)V", [this](const auto& args) {
        links.push_back(std::get<std::string>(args[0]));
        return JValue{};
      });
  }
  void TearDown() override {
    java.expectClean();
    java.registry().clear();
    harness.reset();
    engine::logcap::setEcho(true);
  }

  engine::test::Harness& h() { return *harness; }

  // A plain running scene for the dialogs to open on.
  engine::Scene* runPlainScene() {
    engine::Scene* scene = engine::Scene::create();
    h().runScene(scene);
    return scene;
  }

  void answerText(const std::string& method, const std::string& answer) {
    java.registry().define(mellix::kJavaClass, method, "()Ljava/lang/String;",
                           [answer](const auto&) { return JValue{answer}; });
  }
  // How many times the Java side was asked for the method (defined or not).
  int javaCalls(const std::string& method) const {
    int n = 0;
    for (const auto& c : java.registry().calls())
      if (c.method == method) ++n;
    return n;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& e : events.events) names.push_back(e.name);
    return names;
  }

  std::string network = "wifi";
  std::unique_ptr<engine::test::Harness> harness;
  engine::test::JavaEnv java;
  svc_test::EventRecorder events;
  std::vector<std::string> links;
};

}  // namespace settings_test
