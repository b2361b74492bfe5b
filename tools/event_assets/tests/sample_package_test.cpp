// Our kept sample event package, taken the way the game takes a package: listed by the loopback
// server's activity list, downloaded and unpacked by the event asset manager, and made the
// active mini event. Then everything the event and its screens look up inside it must be there:
// the files, every sprite frame a stage's reward or the welcome can show, the texts and the
// clock's animation.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "framework/services/config/deployment.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/events/event_assets.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/pool/node_pool.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/progression/mini_event.h"

namespace {

using nlohmann::json;
using zorva::EventAsset;
using zorva::EventAssetManager;

constexpr int kEventId = 900;

engine::test::HarnessConfig withAssets() {
  engine::test::HarnessConfig config;
  config.assetRoots = {engine::test::assetsDir()};
  return config;
}

class SamplePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    java.install();
    zorva::BaseDbHelper::setFolder(h.writableDir());
    MiniEventManager::setWorldIndexSource([] { return 0; });
    h.runScene(engine::Scene::create());
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    zorva::deployment().allowLoopbackHttp = true;
    const engine::Data zip = engine::FileSystem::getInstance()->readData(engine::test::assetsDir() + "/events/sample_event.zip");
    ASSERT_FALSE(zip.isNull()) << "the kept package is missing";
    h.http().onFile("/pkg/sample_event.zip", zip);
    const std::string list =
        json{{"activities", {{{"enable", 1}, {"id", kEventId}, {"name", "sample"},
                              {"resource", h.http().baseUrl() + "/pkg/sample_event.zip"}}}}}
            .dump();
    h.http().on("GET", "/api/activity", [list](const auto&) { return engine::test::Reply(200, list); });
    h.addBackgroundProbe("packages", [] {
      for (EventAsset* a : EventAssetManager::shared()->list())
        if (a->st == EventAsset::kDownloading) return true;
      return false;
    });
    EventAssetManager::shared()->checkUpdate();
    h.settle(10);
    asset = EventAssetManager::shared()->getFirstAsset();
  }
  void TearDown() override {
    MiniEventManager::setWorldIndexSource(nullptr);
    engine::logcap::setEcho(true);
  }

  engine::test::Harness h{withAssets()};
  engine::test::JavaEnv java;
  EventAsset* asset = nullptr;
};

TEST_F(SamplePackageTest, TheManagerUnpacksItAndTheMiniEventRunsFromIt) {
  ASSERT_NE(asset, nullptr) << "the package did not become ready";
  EXPECT_EQ(asset->id, kEventId);
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  ASSERT_NE(event, nullptr) << "the configuration was refused";
  EXPECT_TRUE(event->validate().empty()) << event->validate();
  EXPECT_TRUE(event->shouldShowEventWelcome()) << "the event has begun and was never started";
  EXPECT_FALSE(event->isEventTimeUp());
  ASSERT_GE(event->getLastStage(), 2) << "a run should see one stage pay and another follow";
  // The first worlds' boards carry two or three event tiles each: game-sim's run of the event
  // finishes it in eight levels.
  int total = 0;
  for (int s = 1; s <= event->getLastStage(); ++s) total += event->getTargetCount(s);
  EXPECT_LE(total, 20);
}

TEST_F(SamplePackageTest, EverythingTheEventLooksUpIsInside) {
  ASSERT_NE(asset, nullptr);
  engine::FileSystem* files = engine::FileSystem::getInstance();
  for (const char* file : {"config.json", "res/event.plist", "res/event.png", "i18n/en.json",
                           "sfx/mini_event_board.mp3", "sfx/special_match.mp3", "sfx/mini_event_done_show.mp3",
                           "sfx/mini_event_done_collect.mp3", "spine/clock.json", "spine/clock.atlas", "spine/clock.png",
                           "spine/event_special.png", "spine/star_shine.png"})
    EXPECT_TRUE(files->fileExists(asset->getPath(file))) << file;

  auto* frames = engine::SpriteFrameCache::getInstance();
  frames->addSpriteFramesWithFile(asset->getPath("res/event.plist"), asset->getPath("res/event.png"));
  for (const char* frame : {"mini_event/img_event_open.png", "mini_event/img_event_bonus_coins.png",
                            "mini_event/img_event_bonus_change.png", "mini_event/img_event_bonus_hint.png",
                            "mini_event/img_event_bonus_refresh.png", "mini_event/img_event_bonus_gift.png",
                            "mini_event/img_event_bonus_box.png", "mini_event/img_event_bonus_redbox.png"})
    EXPECT_NE(frames->getSpriteFrameByName(frame), nullptr) << frame;
  // Every stage shows an icon, so every stage has its progress display.
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  ASSERT_NE(event, nullptr);
  for (const StageReward& s : event->stages()) {
    MiniEventManager::shared()->setStage(s.stage);
    EXPECT_NE(frames->getSpriteFrameByName(event->getRewardRes()), nullptr) << "stage " << s.stage;
  }

  zorva::setExtraStringTableDir(asset->getPath(""));
  const std::string welcome = zorva::L_STR("MINI_EVENT_OPEN_DESC");
  EXPECT_NE(welcome.find("%d"), std::string::npos) << "the welcome names the stage's target: " << welcome;
  EXPECT_NE(zorva::L_STR("MINI_EVENT_END_DESC"), "MINI_EVENT_END_DESC");

  files->addSearchPath(asset->getPath(""));
  auto* clock = dynamic_cast<zorva::SpineAnimation*>(zorva::ZorvaCache::getSpineAnimation("spine/clock.json", ""));
  ASSERT_NE(clock, nullptr) << "the clock's skeleton does not load";
  EXPECT_NE(clock->setAnimation(1, "clock", true), nullptr);
}

}  // namespace
