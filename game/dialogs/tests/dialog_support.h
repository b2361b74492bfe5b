#pragma once
// The fixture of the dialog tests: the whole game's hooks over the repository's assets, a fresh
// writable folder that holds the item store, the desktop Java side with its scriptable ad layer,
// recorded analytics, a quiet captured log, and a level scene double to open the dialogs over.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/base_game_scene.h"
#include "app/launch/game_hooks.h"
#include "app/launch/tests/desktop_ads.h"
#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "engine/text/label.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/tests/test_support.h"
#include "framework/ui/dialog/factories.h"
#include "game/play/puzzle.h"
#include "host/desktop_java_side.h"

namespace dialogs_test {

// The font a label is drawn with, and its size: a file for a TrueType label, else the system's font.
inline std::string fontOf(const engine::Label* label) {
  return label->getLabelKind() == engine::LabelKind::TTF ? label->getTrueTypeConfig().fontFilePath
                                                        : label->getSystemFontName();
}
inline float fontSizeOf(const engine::Label* label) {
  return label->getLabelKind() == engine::LabelKind::TTF ? label->getTrueTypeConfig().fontSize
                                                        : label->getSystemFontSize();
}

// Whether the sprite shows a frame of the loaded sheet (a name such as "res/flip"), rather than
// a loose file or nothing.
inline bool fromSheet(const engine::Sprite* sprite, const std::string& sheet) {
  const engine::Texture2D* page = engine::Director::getInstance()->getTextureCache()->findTexture(sheet + ".png");
  return sprite && page && sprite->getTexture() == page;
}

inline engine::test::HarnessConfig assetsConfig() {
  engine::test::HarnessConfig config;
  config.assetRoots = {engine::test::assetsDir()};
  return config;
}

// A level without a world: level number 0, the name and analytics key it is given.
class TestPuzzle : public Puzzle {
 public:
  std::string name = "1-3";
  std::string getName() const override { return name; }
  std::string getStatKey() const override { return "01-003"; }
};

// A level scene that records what the dialogs ask of it ("restart", "giveUp", "revive",
// "bombRevive", "saveFailed", "report:<reason>").
class LevelDouble : public BaseGameScene {
 public:
  static LevelDouble* create() { return zorva::create<LevelDouble>(static_cast<zorva::SceneState*>(nullptr)); }
  std::string typeName() const override { return "LevelDouble"; }
  zorva::SceneState* getState() override { return nullptr; }

  Puzzle* getPuzzle() override { return &puzzle; }
  void restart() override { calls.push_back("restart"); }
  void giveUp() override { calls.push_back("giveUp"); }
  void revive() override { calls.push_back("revive"); }
  GameToolButton* getToolButton(VirtualItemType) override { return nullptr; }
  void playNext() override { calls.push_back("playNext"); }
  void bombRevive() override { calls.push_back("bombRevive"); }
  int getFinishProgress() override { return progress; }
  void saveFailed() override { calls.push_back("saveFailed"); }
  void reportFailEvent(std::string reason) override { calls.push_back("report:" + reason); }

  TestPuzzle puzzle;
  int progress = 0;
  std::vector<std::string> calls;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installGameHooks();
    engine::logcap::setEcho(false);
    engine::logcap::clear();
    java.install();
    engine::java::DesktopJavaSide().install();
    ads.install();
    zorva::resetLocalization();
    zorva::loadStrings();
    zorva::BaseDbHelper::setFolder(h.writableDir());
    scene = engine::Scene::create();
    h.runScene(scene);
  }
  void TearDown() override {
    java.expectClean();
    engine::logcap::setEcho(true);
  }

  // Runs a level double as the running scene.
  LevelDouble* runLevel() {
    LevelDouble* level = LevelDouble::create();
    h.runScene(level);
    scene = level;
    return level;
  }
  // The first child of the running scene of that dialog class that is not closing.
  template <class T>
  T* open() const {
    for (engine::Node* c : h.runningScene()->getChildren()) {
      auto* d = dynamic_cast<T*>(c);
      if (d && !d->isDismissing()) return d;
    }
    return nullptr;
  }
  template <class T>
  int countOf() const {
    int n = 0;
    for (engine::Node* c : h.runningScene()->getChildren()) n += dynamic_cast<T*>(c) ? 1 : 0;
    return n;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> out;
    for (const auto& e : analytics.events) out.push_back(e.name);
    return out;
  }
  // Taps the named button below root once it can be tapped.
  void tapButton(const std::string& name, engine::Node* root) {
    engine::Node* node = h.find(name, root);
    ASSERT_NE(node, nullptr) << name;
    h.tapNode(node);
  }
  static bool logged(const std::string& text) { return engine::logcap::contains(text); }

  engine::test::Harness h{assetsConfig()};
  engine::test::JavaEnv java;
  engine::java::DesktopAds ads{gameAdNatives()};
  svc_test::EventRecorder analytics;
  engine::Scene* scene = nullptr;
};

}  // namespace dialogs_test
