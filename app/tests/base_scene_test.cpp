// Base scenes: sprite sheets counted across scenes and scene switches, the running level scene,
// and the scene's touch listener.
#include "app/base_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base_game_scene.h"
#include "app/resource_manager.h"
#include "app/tests/level_scene_stub.h"
#include "engine/base/log.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/fixtures.h"
#include "engine/test/harness.h"
#include "framework/ui/scene/scene_state.h"

namespace {

// A full-screen scene of the game with the sheets it is given; it counts the touches it hears.
class SheetScene : public BaseScene {
 public:
  static std::vector<std::string> nextSheets;  // what the next scene made asks for

  SheetScene() : sheets_(nextSheets) {}
  zorva::SceneState* getState() override { return zorva::makeState<SheetScene>(); }
  std::vector<std::string> getResources() override { return sheets_; }

  int moved = 0, ended = 0, cancelled = 0;
  void onTouchMoved(engine::Touch*, engine::Event*) override { ++moved; }
  void onTouchEnded(engine::Touch*, engine::Event*) override { ++ended; }
  void onTouchCancelled(engine::Touch*, engine::Event*) override { ++cancelled; }

 private:
  std::vector<std::string> sheets_;
};
std::vector<std::string> SheetScene::nextSheets;

// The same scene, claiming the touches it is given.
class ClaimingScene : public SheetScene {
 public:
  int began = 0;
  bool onTouchBegan(engine::Touch*, engine::Event*) override {
    ++began;
    return true;
  }
};

class LevelScene : public LevelSceneStub {
 public:
  zorva::SceneState* getState() override { return zorva::makeState<LevelScene>(); }
};

template <class T>
T* makeScene() {
  T* scene = new T();
  EXPECT_TRUE(scene->init(static_cast<zorva::SceneState*>(nullptr)));
  scene->autorelease();
  return scene;
}

class BaseSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    SheetScene::nextSheets = {"res/game"};
    engine::test::fixtures::virtualSheet("res/game", {{"tile_a.png", {10, 10}}, {"tile_b.png", {12, 12}}});
    h.runScene(engine::Scene::create());
  }
  void TearDown() override { engine::logcap::setEcho(true); }

  // The sheet's frames, its own plist entry and its texture, as the caches hold them.
  static std::string sheetState() {
    auto* frames = engine::SpriteFrameCache::getInstance();
    auto* textures = engine::Director::getInstance()->getTextureCache();
    return std::string(frames->isSheetLoaded("res/game.plist") ? "plist" : "-") + " " +
           (frames->findFrame("tile_b.png") ? "frames" : "-") + " " +
           (textures->findTexture("res/game.png") ? "png" : "-");
  }
  static constexpr const char* kLoaded = "plist frames png";
  static constexpr const char* kGone = "- - -";

  engine::test::Harness h;
};

TEST_F(BaseSceneTest, TheLastOfTwoReleasesUnloadsTheSheet) {
  ResourceManager* rm = ResourceManager::shared();
  EXPECT_EQ(sheetState(), kGone);
  rm->requestResources({"res/game"});
  EXPECT_EQ(sheetState(), kLoaded);
  rm->requestResource("res/game");
  rm->releaseResource("res/game");
  EXPECT_EQ(sheetState(), kLoaded);
  rm->releaseResources({"res/game"});
  EXPECT_EQ(sheetState(), kGone);
  // Loaded again from scratch after it went.
  rm->requestResource("res/game");
  EXPECT_EQ(sheetState(), kLoaded);
}

TEST_F(BaseSceneTest, AReleaseWithoutARequestLeavesASheetLoadedByOthers) {
  engine::SpriteFrameCache::getInstance()->addSheet("res/game.plist");
  engine::Director::getInstance()->getTextureCache()->addImage("res/game.png");
  ResourceManager* rm = ResourceManager::shared();
  rm->releaseResource("res/game");
  rm->releaseResource("res/never_requested");
  EXPECT_EQ(sheetState(), kLoaded);
  // The stray release left no debt: one request and one release balance.
  rm->requestResource("res/game");
  rm->releaseResource("res/game");
  EXPECT_EQ(sheetState(), kGone);
}

TEST_F(BaseSceneTest, AMissingSheetStillCountsAndBalances) {
  ResourceManager* rm = ResourceManager::shared();
  rm->requestResources({"res/missing", "res/missing", "res/game"});
  rm->releaseResources({"res/missing", "res/missing"});
  rm->requestResource("res/missing");
  rm->releaseResource("res/missing");
  EXPECT_EQ(sheetState(), kLoaded);
}

TEST_F(BaseSceneTest, ASheetOfBothScenesStaysLoadedAcrossTheSwitchAndGoesWithTheLastScene) {
  h.runScene(makeScene<SheetScene>());
  EXPECT_EQ(sheetState(), kLoaded);
  zorva::replaceScene<SheetScene>();
  h.step();
  ASSERT_TRUE(h.runningScene()->isTransition());
  EXPECT_EQ(sheetState(), kLoaded);
  h.settle();
  ASSERT_NE(dynamic_cast<SheetScene*>(h.runningScene()), nullptr);
  EXPECT_EQ(sheetState(), kLoaded);  // the outgoing scene has exited; the incoming one holds it
  h.runScene(engine::Scene::create());
  EXPECT_EQ(sheetState(), kGone);
}

TEST_F(BaseSceneTest, AScenesOwnReleaseHappensOnceOnly) {
  // A scene that leaves the stage twice gives back only the request it made.
  ResourceManager::shared()->requestResource("res/game");  // another user
  SheetScene* scene = makeScene<SheetScene>();
  h.runningScene()->addChild(scene);
  h.runningScene()->removeChild(scene, false);
  h.runningScene()->addChild(scene);
  h.runningScene()->removeChild(scene);
  EXPECT_EQ(sheetState(), kLoaded);
  ResourceManager::shared()->releaseResource("res/game");
  EXPECT_EQ(sheetState(), kGone);
}

TEST_F(BaseSceneTest, TheCurrentLevelSceneIsNullUntilTheTransitionIntoItHasFinished) {
  EXPECT_EQ(BaseGameScene::getCurrent(), nullptr);  // a plain scene runs
  h.runScene(makeScene<SheetScene>());
  EXPECT_EQ(BaseGameScene::getCurrent(), nullptr);  // a scene of the game, not a level
  zorva::replaceScene<LevelScene>();
  h.step();
  ASSERT_TRUE(h.runningScene()->isTransition());
  auto* level = dynamic_cast<LevelScene*>(h.runningScene()->getInScene());
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(BaseGameScene::getCurrent(), nullptr);
  EXPECT_EQ(sheetState(), kLoaded);  // the level scene's sheet, loaded when it was made
  h.settle();
  EXPECT_EQ(BaseGameScene::getCurrent(), level);
}

TEST(BaseGameSceneNoDirectorTest, NoRunningSceneMeansNoLevel) {
  engine::test::Harness h;
  ASSERT_EQ(h.runningScene(), nullptr);
  EXPECT_EQ(BaseGameScene::getCurrent(), nullptr);
}

TEST_F(BaseSceneTest, OnlyAClaimingSceneHearsTheRestOfATouch) {
  SheetScene::nextSheets = {};
  auto* plain = makeScene<SheetScene>();
  h.runScene(plain);
  h.drag({100, 100}, {200, 200}, 3);
  h.touchDown({50, 50});
  h.touchCancel();
  EXPECT_EQ(plain->moved + plain->ended + plain->cancelled, 0);

  auto* claiming = makeScene<ClaimingScene>();
  h.runScene(claiming);
  h.drag({100, 100}, {200, 200}, 3);
  h.touchDown({50, 50});
  h.touchCancel();
  EXPECT_EQ(claiming->began, 2);
  EXPECT_EQ(claiming->moved, 3);
  EXPECT_EQ(claiming->ended, 1);
  EXPECT_EQ(claiming->cancelled, 1);
}

TEST_F(BaseSceneTest, LeavingTheStageDropsTheScenesOwnListenerAndKeepsItsChildrens) {
  SheetScene::nextSheets = {};
  auto* scene = makeScene<ClaimingScene>();
  engine::Node* child = engine::Node::create();
  scene->addChild(child);
  int childBegan = 0;
  auto* childListener = engine::TouchListener::create();
  childListener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++childBegan, false; };
  scene->getEventDispatcher()->addListener(childListener, child);

  // Off the stage without a cleanup and back: a second listener of the scene's own would show
  // as a second began; a child that lost its listener would hear nothing.
  h.runningScene()->addChild(scene);
  h.runningScene()->removeChild(scene, false);
  h.runningScene()->addChild(scene);
  h.tap({100, 100});
  EXPECT_EQ(scene->began, 1);
  EXPECT_EQ(childBegan, 1);
}

}  // namespace
