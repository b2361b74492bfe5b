#include "game/skins/background_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "framework/ui/layout/custom_node_maker.h"
#include "framework/ui/layout/xml_layout.h"
#include "skin_support.h"

namespace {

// Backgrounds over the real layout files of the skin folders.
class BackgroundTest : public skins_test::EngineTest {
 protected:
  // What each child shows: a sprite's picture, else the child's name.
  static std::vector<std::string> childNames(const engine::Node* node) {
    std::vector<std::string> names;
    for (const engine::Node* c : node->getChildren()) {
      const auto* sprite = dynamic_cast<const engine::Sprite*>(c);
      names.push_back(sprite ? sprite->getResourceName() : c->getName());
    }
    return names;
  }

  const TileSkin* tile(int i) { return &SkinManager::shared()->getTileSkins()[static_cast<size_t>(i)]; }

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
  EXPECT_EQ(childNames(plain), std::vector<std::string>{"skin/0/bg.png"});
  EXPECT_EQ(childNames(game), std::vector<std::string>{"skin/1/bg.png"});
  const auto* picture = dynamic_cast<const engine::Sprite*>(game->getChildren().front());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->getName(), "bg_game");
  EXPECT_FLOAT_EQ(picture->getScale(), 10);
}

TEST_F(BackgroundTest, LayoutsMakeBothBackgroundsInPlace) {
  engine::Scene* scene = engine::Scene::create();
  h().runScene(scene);
  zorva::CustomNodeMaker maker;
  engine::Node* root = maker.makeNode(
      scene, zorva::xmlTextToJson("<Container><GameBg id=\"game\"/><DefaultBg id=\"plain\"/></Container>", nullptr));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getChildrenCount(), 2);
  auto* game = dynamic_cast<GameBg*>(root->getChildren()[0]);
  auto* plain = dynamic_cast<DefaultBg*>(root->getChildren()[1]);
  ASSERT_NE(game, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(game->getName(), "game");
  EXPECT_EQ(childNames(game), std::vector<std::string>{"skin/1/bg.png"});
  EXPECT_EQ(childNames(plain), std::vector<std::string>{"skin/0/bg.png"});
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
  EXPECT_EQ(childNames(plain), std::vector<std::string>{"skin/0/bg.png"});

  ASSERT_EQ(SkinManager::shared()->getActiveGameSkin()->getGameBg(), "skin/0/bg_game.xml");
  game->onSkinChanged();
  EXPECT_EQ(childNames(game), std::vector<std::string>{"skin/0/bg.png"}) << "only the new layout's nodes";
  EXPECT_EQ(childNames(plain), std::vector<std::string>{"skin/0/bg.png"});
}

}  // namespace
