#include "game/skins/background_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/scene/scene.h"
#include "skin_support.h"

namespace {

// Stands in for the layout reader: every build adds one node named after its layout file.
class BackgroundTest : public skins_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setBackgroundLayoutMaker([this](engine::Node* parent, const std::string& file) {
      builds.push_back(file);
      engine::Node* root = engine::Node::create();
      root->setName(file);
      parent->addChild(root);
      return root;
    });
  }
  void TearDown() override {
    setBackgroundLayoutMaker(nullptr);
    EngineTest::TearDown();
  }

  static std::vector<std::string> childNames(const engine::Node* node) {
    std::vector<std::string> names;
    for (const engine::Node* c : node->getChildren()) names.push_back(c->getName());
    return names;
  }

  const TileSkin* tile(int i) { return &SkinManager::shared()->getTileSkins()[static_cast<size_t>(i)]; }

  std::vector<std::string> builds;
};

// Counts the tile-skin changes it hears, which shows when it is registered.
class ListeningBg : public GameBg {
 public:
  static ListeningBg* create() {
    auto* bg = new ListeningBg();
    bg->init();
    bg->autorelease();
    return bg;
  }
  void onTileChanged() override { ++heard; }
  int heard = 0;
};

TEST_F(BackgroundTest, EachBackgroundBuildsItsOwnFolder) {
  DefaultBg* plain = DefaultBg::create();
  GameBg* game = GameBg::create();
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(childNames(plain), std::vector<std::string>{"skin/0/bg_game.xml"});
  EXPECT_EQ(childNames(game), std::vector<std::string>{"skin/1/bg_game.xml"});

  // Both layouts and the pictures they show are shipped.
  for (const char* file : {"skin/0/bg_game.xml", "skin/1/bg_game.xml", "skin/0/bg.png", "skin/1/bg.png"})
    EXPECT_FALSE(engine::FileSystem::getInstance()->fullPath(file).empty()) << file;

  // Without a layout reader a background is an empty node.
  setBackgroundLayoutMaker(nullptr);
  GameBg* bare = GameBg::create();
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->getChildrenCount(), 0);
}

TEST_F(BackgroundTest, AGameBackgroundListensExactlyWhileOnStage) {
  engine::Scene* scene = engine::Scene::create();
  h().runScene(scene);
  ListeningBg* bg = ListeningBg::create();
  bg->retain();

  tile(1)->apply();
  EXPECT_EQ(bg->heard, 0);  // made off stage

  scene->addChild(bg);
  tile(2)->apply();
  EXPECT_EQ(bg->heard, 1);

  scene->removeChild(bg);
  tile(3)->apply();
  EXPECT_EQ(bg->heard, 1);

  // Leaving and entering again registers it once more, never twice at a time.
  scene->addChild(bg);
  scene->removeChild(bg);
  scene->addChild(bg);
  tile(4)->apply();
  EXPECT_EQ(bg->heard, 2);

  scene->removeChild(bg);
  bg->release();
  tile(5)->apply();  // a background that is gone is not told
}

TEST_F(BackgroundTest, AGameSkinChangeRebuildsFromTheActiveSkinAndTileChangesLeaveItAlone) {
  engine::Scene* scene = engine::Scene::create();
  h().runScene(scene);
  GameBg* game = GameBg::create();
  DefaultBg* plain = DefaultBg::create();
  scene->addChild(game);
  scene->addChild(plain);
  game->addChild(engine::Node::create());

  tile(9)->apply();
  EXPECT_EQ(childNames(game).size(), 2u);
  EXPECT_EQ(childNames(plain), std::vector<std::string>{"skin/0/bg_game.xml"});

  game->onSkinChanged();
  EXPECT_EQ(childNames(game), std::vector<std::string>{SkinManager::shared()->getActiveGameSkin()->getGameBg()});
  EXPECT_EQ(childNames(game), std::vector<std::string>{"skin/0/bg_game.xml"});
  EXPECT_EQ(childNames(plain), std::vector<std::string>{"skin/0/bg_game.xml"});
}

}  // namespace
