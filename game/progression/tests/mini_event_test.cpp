// The mini event over a ready package in the index: the configuration check that refuses an
// event, the stage queries, the world ranges and the end time that hide it, the stage chain that
// pays each filled stage once, and clearing the event states.
#include "game/progression/mini_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/concurrency/task_pool.h"
#include "engine/platform/file_system.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/events/event_assets.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/documents.h"
#include "framework/ui/button/flat_button.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/progression/tests/event_package_fixture.h"

namespace {

using nlohmann::json;
using zorva::EventAsset;
using zorva::EventAssetManager;

engine::test::HarnessConfig withAssets() {
  engine::test::HarnessConfig config;
  config.assetRoots = {engine::test::assetsDir()};
  return config;
}

using event_fixture::config;
using event_fixture::package;
using event_fixture::readyPackage;
using event_fixture::stage;

class MiniEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    engine::logcap::clear();
    java.install();
    zorva::BaseDbHelper::setFolder(h.writableDir());
    MiniEventManager::setWorldIndexSource([this] { return world; });
    h.runScene(engine::Scene::create());
  }
  void TearDown() override {
    MiniEventManager::setWorldIndexSource(nullptr);
    engine::logcap::setEcho(true);
  }

  static MiniEventManager* m() { return MiniEventManager::shared(); }
  static void at(int stage, int count) {
    Settings::set(Settings::kMiniEventStage, stage);
    Settings::set(Settings::kMiniEventCurCollectCount, count);
  }
  CollectCoinDialog* openDialog() {
    auto found = h.findAll([](engine::Node* n) { return dynamic_cast<CollectCoinDialog*>(n) != nullptr; });
    return found.empty() ? nullptr : static_cast<CollectCoinDialog*>(found.back());
  }
  // Presses CLAIM of the open collect dialog and lets it leave.
  void claim() {
    CollectCoinDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    h.advance(0.6f);
    ASSERT_NE(d->getClaimButton(), nullptr);
    h.tap(h.worldCenter(d->getClaimButton()));
    h.advance(1);
  }

  engine::test::Harness h{withAssets()};
  engine::test::JavaEnv java;
  int world = 0;
};

TEST_F(MiniEventTest, ConfigurationsThatCannotRunAreRefused) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  const json good = config(json::array({stage(1, 10, 50), stage(2, 20, 80, 5)}));
  auto with = [&](const char* key, json value) {
    json c = good;
    c[key] = std::move(value);
    return c.dump();
  };
  const Case cases[] = {
      {"two good stages", good.dump(), true},
      {"not JSON", "{\"reward_configs\": [", false},
      {"no stages", with("reward_configs", json::array()), false},
      {"a target of 0", with("reward_configs", json::array({stage(1, 0, 50)})), false},
      {"a negative stage number", with("reward_configs", json::array({stage(-1, 10, 50)})), false},
      {"a stage number twice", with("reward_configs", json::array({stage(1, 10, 50), stage(1, 5, 50)})), false},
      {"reward type 6", with("reward_configs", json::array({stage(1, 10, 50, 6)})), false},
      {"a reward of no coins", with("reward_configs", json::array({stage(1, 10, 0)})), false},
      {"an item kind past the table",
       with("reward_configs", json::array({{{"stage", 1}, {"target_count", 3}, {"reward", {{{"type", 12}, {"count", 1}}}}}})),
       false},
      {"a stage without reward", with("reward_configs", json::array({{{"stage", 1}, {"target_count", 3}}})), false},
      {"a world range backwards", with("world_ranges", json::array({{{"begin", 3}, {"end", 1}}})), false},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::RefPtr<EventAsset> a = package(++id, c.text);
    engine::RefPtr<MiniEvent> made(m()->makeEvent(a.get()));
    if (made) made->release();  // the one reference makeEvent hands over
    EXPECT_EQ(made != nullptr, c.ok);
    EXPECT_EQ(engine::logcap::contains("[MiniEvent] event " + std::to_string(id) + " refused"), !c.ok);
  }
}

TEST_F(MiniEventTest, ARefusedPackageGivesNoEventAndOneLogLine) {
  readyPackage(7, config(json::array({stage(1, 10, 50, 9)})));
  EXPECT_EQ(m()->getActiveEvent(), nullptr);
  EXPECT_EQ(m()->getActiveEvent(), nullptr);
  EXPECT_EQ(engine::logcap::count("[MiniEvent] event 7 refused"), 1);
  // A refused package's folder stays out of the search paths.
  const auto paths = engine::FileSystem::getInstance()->getSearchPaths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), EventAssetManager::shared()->findAssetById(7)->getPath("") + "/"), 0);
  EXPECT_EQ(m()->getCurStage(), 1);
  EXPECT_EQ(m()->getCurTargetCount(), 0);
  EXPECT_FALSE(m()->isFinishAllStage());
}

TEST_F(MiniEventTest, AnAcceptedPackageBringsItsTextsAndSheetUntilItExpires) {
  const char* kFrame = "mini_event/img_event_open.png";
  engine::RefPtr<EventAsset> a = package(7, config(json::array({stage(1, 10, 50)})).dump());
  std::filesystem::create_directories(a->getPath("i18n"));
  std::filesystem::create_directories(a->getPath("res"));
  std::ofstream(a->getPath("i18n/en.json")) << json{{"MINI_EVENT_OPEN_DESC", "Collect %d"}}.dump();
  std::ofstream(a->getPath("res/event.plist"))
      << "<plist version=\"1.0\"><dict><key>frames</key><dict><key>" << kFrame
      << "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
         "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{8,8}}</string><key>sourceSize</key>"
         "<string>{8,8}</string></dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
         "<key>textureFileName</key><string>event.png</string></dict></dict></plist>";
  std::filesystem::copy_file(engine::test::assetsDir() + "res/common.png", a->getPath("res/event.png"));
  readyPackage(7, config(json::array({stage(1, 10, 50)})));
  EXPECT_EQ(zorva::L_STR("MINI_EVENT_OPEN_DESC"), "MINI_EVENT_OPEN_DESC");
  ASSERT_NE(m()->getActiveEvent(), nullptr);
  const std::string folder = a->getPath("") + "/";
  const auto searched = [&] {
    const auto paths = engine::FileSystem::getInstance()->getSearchPaths();
    return std::count(paths.begin(), paths.end(), folder);
  };
  EXPECT_EQ(searched(), 1);
  EXPECT_EQ(zorva::L_STR("MINI_EVENT_OPEN_DESC"), "Collect %d");
  auto* frames = engine::SpriteFrameCache::getInstance();
  EXPECT_NE(frames->getSpriteFrameByName(kFrame), nullptr);
  engine::clock::setWallBase(1900000000);  // 2030-03
  m()->checkActiveEventTimeUp();
  EXPECT_EQ(frames->getSpriteFrameByName(kFrame), nullptr);
  EXPECT_EQ(searched(), 1);
}

TEST_F(MiniEventTest, EventTilesPerBoard) {
  const std::pair<int, int> cases[] = {{48, 8}, {54, 4}, {72, 12}, {100, 16}, {40, 6}, {30, 2}, {12, 2}, {0, 0}};
  for (const auto& [tiles, marked] : cases) EXPECT_EQ(MiniEvent::calculateEventTileCount(tiles), marked) << tiles;
}

TEST_F(MiniEventTest, StageQueriesAndStoredStagesTheEventDoesNotHave) {
  readyPackage(7, config(json::array({stage(1, 10, 50), stage(2, 20, 50), stage(3, 40, 50)})));
  MiniEvent* ev = m()->getActiveEvent();
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->getLastStage(), 3);
  EXPECT_TRUE(ev->isIllegalStage(4));
  EXPECT_EQ(ev->getTargetCount(5), 0);
  const std::pair<int, int> stored[] = {{0, 1}, {-3, 1}, {2, 2}, {9, 3}};
  for (const auto& [s, read] : stored) {
    Settings::set(Settings::kMiniEventStage, s);
    EXPECT_EQ(m()->getCurStage(), read) << s;
  }
  at(2, -4);
  EXPECT_EQ(m()->getCurCollectCount(), 0);
  EXPECT_EQ(Settings::getInt(Settings::kMiniEventCurCollectCount, 0), -4) << "kept until the next write";
}

TEST_F(MiniEventTest, TheEventIsOfferedOnlyInsideItsWorldsAndBeforeItsEnd) {
  readyPackage(7, config(json::array({stage(1, 10, 50)})));
  at(1, 6);
  for (int w : {0, 1, 2, 3}) {
    world = w;
    EXPECT_EQ(m()->getActiveEvent() != nullptr, w <= 2) << w;
    EXPECT_EQ(m()->getCurCollectCount(), w <= 2 ? 6 : 0) << w;
  }
  EXPECT_EQ(Settings::getInt(Settings::kMiniEventCurCollectCount, 0), 6);
  world = 0;
  engine::clock::setWallBase(1900000000);  // 2030-03
  EXPECT_EQ(m()->getActiveEvent(), nullptr);
  const std::string folder = EventAssetManager::shared()->findAssetById(7)->getPath("");
  m()->checkActiveEventTimeUp();
  EXPECT_EQ(EventAssetManager::shared()->findAssetById(7), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(MiniEventTest, StartResetsTheProgressAndCountsTheStarts) {
  readyPackage(7, config(json::array({stage(1, 10, 50)})));
  MiniEvent* ev = m()->getActiveEvent();
  ASSERT_NE(ev, nullptr);
  EXPECT_TRUE(ev->shouldShowEventWelcome());
  for (int repeat : {0, 1}) {
    at(3, 9);
    Settings::set(Settings::kMiniEventHasShowFinish, true);
    ev->start();
    EXPECT_EQ(m()->getRepeatTimes(), repeat);
    EXPECT_EQ(Settings::getInt(Settings::kMiniEventStage, 0), 1);
    EXPECT_EQ(m()->getCurCollectCount(), 0);
    EXPECT_FALSE(Settings::getBool(Settings::kMiniEventHasShowFinish, true));
    EXPECT_TRUE(ev->isOngoing());
    EXPECT_FALSE(ev->shouldShowEventWelcome());
  }
}

TEST_F(MiniEventTest, AFilledStagePaysAndTheSurplusFillsTheNext) {
  readyPackage(7, config(json::array({stage(1, 10, 50), stage(2, 5, 30), stage(3, 30, 70)})));
  ASSERT_NE(m()->getActiveEvent(), nullptr);
  at(1, 18);
  const int coins = CoinManager::shared()->getCoins();
  int done = 0;
  m()->updateProgress(nullptr, 0, [&] { ++done; });
  // Paid and closed as the dialog opens.
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 50);
  EXPECT_EQ(m()->getCurStage(), 2);
  EXPECT_EQ(m()->getCurCollectCount(), 8);
  claim();
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 80) << "the surplus 8 of 5 pays stage 2";
  EXPECT_EQ(done, 0);
  claim();
  EXPECT_EQ(m()->getCurStage(), 3);
  EXPECT_EQ(m()->getCurCollectCount(), 3);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(MiniEventTest, TheLastStagePaysOnceAndCallsDoneAfterItsClaim) {
  readyPackage(7, config(json::array({stage(1, 10, 50), stage(2, 20, 90)})));
  ASSERT_NE(m()->getActiveEvent(), nullptr);
  at(2, 15);
  const int coins = CoinManager::shared()->getCoins();
  int done = 0;
  m()->updateProgress(nullptr, 7, [&] { ++done; });
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 90);
  EXPECT_TRUE(m()->isFinishAllStage());
  EXPECT_TRUE(m()->getActiveEvent()->shouldShowEventFinish());
  m()->finishCurStage();
  EXPECT_EQ(m()->getCurStage(), 2);
  EXPECT_EQ(m()->getCurCollectCount(), 22);
  claim();
  EXPECT_EQ(done, 1);
  // More tiles after the end pay nothing again.
  m()->updateProgress(nullptr, 4, [&] { ++done; });
  EXPECT_EQ(done, 2);
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 90);
}

TEST_F(MiniEventTest, AStageNotFilledOrNoEventCallsDoneAtOnce) {
  readyPackage(7, config(json::array({stage(1, 10, 50)})));
  at(1, 2);
  world = 5;  // outside the event's worlds: no active event
  int done = 0;
  m()->updateProgress(nullptr, 5, [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Settings::getInt(Settings::kMiniEventCurCollectCount, 0), 2) << "nothing collected without an event";
  world = 0;
  m()->updateProgress(nullptr, 5, [&] { ++done; });
  EXPECT_EQ(done, 2);
  EXPECT_EQ(m()->getCurCollectCount(), 7);
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(MiniEventTest, ClearingTheDataForgetsEveryEventsState) {
  readyPackage(7, config(json::array({stage(1, 10, 50)})));
  MiniEvent* ev = m()->getActiveEvent();
  ASSERT_NE(ev, nullptr);
  ev->start();
  m()->clearData();
  engine::TaskPool::getInstance()->waitIdle();
  const engine::Data d = h.files().readData(zorva::BaseEventStore::statesPath());
  EXPECT_EQ(zorva::parseMsgPack(d.bytes(), d.size()), json::object());
  ev = m()->getActiveEvent();
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->getState(), zorva::BaseGameEvent::kNotStarted);
  EXPECT_TRUE(ev->shouldShowEventWelcome());
}

}  // namespace
