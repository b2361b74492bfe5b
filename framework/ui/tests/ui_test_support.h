#pragma once
// The fixture of the framework UI tests: a harness over the repository's assets with a running
// scene of a chosen visible size, a quiet captured log, the language and safe-area state of a
// fresh process, and helpers that build layout text with the game's maker.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/test/fixtures.h"
#include "engine/test/harness.h"
#include "engine/test/source_dir.h"
#include "framework/services/i18n/localization.h"
#include "engine/test/java_env.h"
#include "framework/services/util/screen.h"
#include "framework/ui/layout/custom_node_maker.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/tests/click_sound_support.h"

namespace ui_test {

using json = nlohmann::json;

using engine::test::assetsDir;

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { start({750, 1334}); }
  void TearDown() override { stop(); }

  // A fresh engine whose view shows `visible` design units, with an empty scene running; its
  // files come from the shipped assets unless other roots are given.
  void start(engine::Size visible, std::vector<std::string> assetRoots = {assetsDir()}) {
    stop();
    engine::test::HarnessConfig config;
    config.frameSize = visible;
    config.assetRoots = std::move(assetRoots);
    harness_ = std::make_unique<engine::test::Harness>(config);
    engine::logcap::setEcho(false);
    java_.install();
    zorva::resetLocalization();
    zorva::resetSafeAreaRect();
    installClickSound();
    scene_ = engine::Scene::create();
    harness_->runScene(scene_);
  }

  void stop() {
    if (!harness_) return;
    java_.expectClean();
    zorva::resetSafeAreaRect();
    harness_.reset();
    engine::logcap::setEcho(true);
  }

  engine::test::Harness& h() { return *harness_; }
  engine::Scene* scene() const { return scene_; }

  // Makes the language current (and offered).
  static void useLanguage(zorva::LanguageType lang) {
    zorva::setSupportedLangs({zorva::LanguageType::English, lang});
    zorva::setLang(lang);
  }

  // Builds layout text with the game's maker into the parent (the scene by default; pass null
  // for none).
  engine::Node* build(const std::string& xml, const json& params = json()) { return buildInto(scene_, xml, params); }
  static engine::Node* buildInto(engine::Node* parent, const std::string& xml, const json& params = json()) {
    zorva::CustomNodeMaker maker;
    return maker.makeNode(parent, zorva::xmlTextToJson(xml, params));
  }

  static void picture(const std::string& name, int width, int height) {
    engine::test::fixtures::virtualFile(name, engine::test::fixtures::png(width, height));
  }
  static void file(const std::string& name, const std::string& text) {
    engine::test::fixtures::virtualFile(name, text);
  }
  static bool logged(const std::string& fragment) { return engine::logcap::contains(fragment); }

 private:
  std::unique_ptr<engine::test::Harness> harness_;
  engine::test::JavaEnv java_;
  engine::Scene* scene_ = nullptr;
};

}  // namespace ui_test
