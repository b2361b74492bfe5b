// The board scene during a mini event: event tiles marked at the entry (never a bomb tile), the
// icons of matched event tiles counted only when they land in the event counter, and a level
// without a running event that marks and counts nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/label.h"
#include "game/play/game_scene.h"
#include "game/play/mini_event_tiles.h"
#include "game/play/tests/board_fixtures.h"
#include "game/play/tests/level_test_support.h"
#include "game/progression/mini_event.h"
#include "game/progression/tests/event_package_fixture.h"

namespace {

class GameSceneEventTest : public level_test::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    useShippedWorlds();
  }
  // Starts an event offered in every world (before the store is first asked).
  static void runningEvent() {
    // The world range 0 to 99 covers the levels used here. Being offered is not enough: the event
    // counts as running only after start() below.
    event_fixture::readyPackage(
        9, event_fixture::config(nlohmann::json::array({event_fixture::stage(1, 10, 50)}),
                                 nlohmann::json::array({{{"begin", 0}, {"end", 99}}})));
    MiniEvent* ev = MiniEventManager::shared()->getActiveEvent();
    ASSERT_NE(ev, nullptr);
    ev->start();
  }
  // A cols x rows level with every cell a tile, entered as the play route enters it.
  GameScene* enter(int cols, int rows, ToolConfig bomb = {}) {
    engine::RefPtr<PuzzleData> d =
        fixtures::record(std::vector<std::string>(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), 'x')), 4);
    d->time = 120;
    d->maxScore = d->cols * d->rows;
    d->bombConfig = bomb;
    // The RefPtr holds its own reference, so the one that came with new is given back, which
    // leaves own_ as the holder that keeps the puzzle alive for the test.
    own_ = new Puzzle();
    own_->release();
    own_->setData(d.get());
    h.runScene(engine::Scene::create());
    own_->startPlay();
    GameScene* g = nullptr;
    // startPlay does not leave a built board behind at once; frames run until the new scene's
    // board has columns. On failure g may be null, so callers assert it.
    EXPECT_TRUE(h.runUntil([&] {
      g = GameScene::getCurrent();
      return g && g->play()->board().cols() > 0;
    }));
    return g;
  }
  static std::vector<int> marked(GameScene* g) {
    std::vector<int> out;
    for (const BoardTile& t : g->play()->board().tiles())
      if (t.miniEventTile) out.push_back(t.id);
    return out;
  }
  // Gives an empty string both without a counter and without its label, so a wrong text never
  // crashes the test.
  static std::string hudText(GameScene* g) {
    engine::Node* hud = g->getEventHud();
    auto* label = hud ? dynamic_cast<engine::Label*>(hud->getChildByName("event_progress_label")) : nullptr;
    return label ? label->getString() : "";
  }

  engine::RefPtr<Puzzle> own_;
};

TEST_F(GameSceneEventTest, TheEntryMarksASixthOrATwelfthOfTheTilesNeverABomb) {
  runningEvent();
  ToolConfig bomb;
  bomb.enable = true;
  bomb.cnt = 3;
  bomb.tm = 60;
  GameScene* g = enter(8, 6, bomb);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->isOnMiniEvent());
  const std::vector<int> ids = marked(g);
  // 48 / 6 = 8, the sixth; a twelfth would be 4.
  EXPECT_EQ(ids.size(), 8u) << "48 tiles";
  EXPECT_EQ(g->gameState()->totalEventTiles, 8);
  for (int id : ids) EXPECT_NE(g->play()->board().tile(id).tool, ToolKind::Bomb) << id;
}

TEST_F(GameSceneEventTest, MoreEventTilesThanCandidatesMarkEveryCandidate) {
  // Four tiles less the bomb leave three candidates, so asking for 5 marks 3.
  Board board = fixtures::board({"1122"});
  board.tile(0).tool = ToolKind::Bomb;
  RandomSource rng(7);
  const std::vector<int> ids = minievent::markEventTiles(board, 5, rng);
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_FALSE(board.tile(0).miniEventTile);
  EXPECT_TRUE(minievent::markEventTiles(board, 0, rng).empty());
}

TEST_F(GameSceneEventTest, TwoIconsInTheAirAreCountedOnlyAsTheyLand) {
  runningEvent();
  GameScene* g = enter(6, 5);
  ASSERT_NE(g, nullptr);
  // 30 / 12 = 2.5 with the fraction dropped gives 2; a sixth would be 5.
  EXPECT_EQ(g->gameState()->totalEventTiles, 2) << "30 tiles";
  // Lets the entry animation end before the icons fly.
  h.advance(2);
  const engine::Vec2 at = g->cellCenter({1, 1});
  g->showMiniEventTileGetAnim(at);
  g->showMiniEventTileGetAnim(at);
  // 0.3 s in, both icons are still flying, so the counter reads 0/2. After 1.5 s in all both have
  // landed and it reads 2/2.
  h.advance(0.3f);
  EXPECT_EQ(g->gameState()->miniEventTiles, 0);
  EXPECT_EQ(hudText(g), "0/2");
  h.advance(1.2f);
  EXPECT_EQ(g->gameState()->miniEventTiles, 2);
  EXPECT_EQ(hudText(g), "2/2");
  EXPECT_GT(g->getEventHud()->getOpacity(), 0);
  h.advance(3);
  EXPECT_EQ(g->getEventHud()->getOpacity(), 0) << "the counter fades once nothing flies";
}

TEST_F(GameSceneEventTest, WithoutARunningEventNothingIsMarkedOrCounted) {
  GameScene* g = enter(8, 6);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->isOnMiniEvent());
  // Marked by hand, so the icon call has a marked tile to tempt it. The count of one below is this
  // tile, which shows that the entry marked none.
  g->play()->board().tile(0).miniEventTile = true;
  g->showMiniEventTileGetAnim(g->cellCenter({0, 0}));
  h.advance(2);
  EXPECT_EQ(marked(g).size(), 1u);
  EXPECT_EQ(g->gameState()->miniEventTiles, 0);
  // Without an event the counter node is not even made.
  EXPECT_EQ(g->getEventHud(), nullptr);
}

}  // namespace
