// The dialogs around a level opened by the real board scene through the play flow the game
// installs: a failure's countdown and its video revive, and the pause menu.
#include <gtest/gtest.h>

#include "dialog_support.h"
#include "game/dialogs/count_down_dialog.h"
#include "game/dialogs/fail_dialog.h"
#include "game/dialogs/menu_dialog.h"
#include "game/dialogs/popup_base.h"
#include "game/play/game_scene.h"
#include "game/play/level_play.h"
#include "game/play/world_data.h"

namespace {

class BoardFlowTest : public dialogs_test::DialogTest {
 protected:
  // Starts the first puzzle of the first world and runs for up to 10 seconds until the board is
  // laid out, its opening animation is over and nothing blocks touches; a tap before that could be
  // lost. The checks are EXPECT because ASSERT can't be used in a function that returns a value,
  // so callers test the result for null.
  GameScene* enterFirstLevel() {
    Puzzle* puzzle = WorldManager::shared()->getWorlds().front()->getPuzzle(0);
    EXPECT_NE(puzzle, nullptr);
    if (!puzzle) return nullptr;
    puzzle->startPlay();
    GameScene* g = nullptr;
    EXPECT_TRUE(h.runUntil(
        [&] {
          g = GameScene::getCurrent();
          return g && g->play()->board().cols() > 0 && !g->isInitAnimating() && !g->play()->touchesBlocked() &&
                 !g->touchShield();
        },
        10));
    return g;
  }
  // One matchable pair tapped: the first tap starts the clock.
  void matchOnePair(GameScene* g) {
    // Both cells come from one answer of the board's own search, taken before the first tap
    // changes anything.
    const TilePair p = g->play()->board().autoFindMatchs().front();
    h.tap(g->cellCenter(g->play()->board().tile(p.first).cell));
    h.tap(g->cellCenter(g->play()->board().tile(p.second).cell));
    h.step(20);
  }
};

TEST_F(BoardFlowTest, ATimeUpOpensTheCountdownAndItsVideoRevivesTheBoard) {
  GameScene* g = enterFirstLevel();
  ASSERT_NE(g, nullptr);
  matchOnePair(g);
  // The clock has only just started, so nearly the whole level time has to run out; the 5 seconds
  // are slack for the dialog to open.
  ASSERT_TRUE(h.runUntil([&] { return open<CountDownDialog>() != nullptr; }, g->play()->timer().total() + 5));
  EXPECT_TRUE(g->play()->isGameOver());
  CountDownDialog* countdown = open<CountDownDialog>();
  EXPECT_EQ(countdown->getFailMode(), GameScene::kFailModeTimeUp);
  EXPECT_EQ(analytics.named("No_more_moves").size(), 1u);
  h.advance(1);
  tapButton("btn_continue", countdown);
  h.advance(1);
  EXPECT_FALSE(g->play()->isGameOver());
  // The revive has to come before the countdown gives up, or the fail dialog would be open here.
  EXPECT_EQ(countOf<FailDialog>(), 0);
  // Nothing of the countdown stays behind on the board.
  EXPECT_EQ(countOf<CountDownDialog>(), 0);
}

TEST_F(BoardFlowTest, ClosingTheFailDialogRestartsTheLevelWithNoDialogLeftBehind) {
  GameScene* g = enterFirstLevel();
  ASSERT_NE(g, nullptr);
  matchOnePair(g);
  ASSERT_TRUE(h.runUntil([&] { return open<CountDownDialog>() != nullptr; }, g->play()->timer().total() + 5));
  // Nobody answers the countdown this time, so it runs out and gives way to the fail dialog.
  ASSERT_TRUE(h.runUntil([&] { return open<FailDialog>() != nullptr; }, 6));
  h.advance(0.5f);
  h.tapNode(open<FailDialog>()->getFrame()->getChildByName("btn_close"));
  // The restart replaces the scene, so from here on the old pointer is only compared and never
  // followed.
  ASSERT_TRUE(h.runUntil([&] { return GameScene::getCurrent() && GameScene::getCurrent() != g; }, 5));
  h.settle();
  GameScene* fresh = GameScene::getCurrent();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->play()->isGameOver());
  // Counted by the base class, so a popup of another kind left on the new board would fail this
  // too.
  EXPECT_EQ(countOf<PopupBase>(), 0);
}

TEST_F(BoardFlowTest, ThePauseMenuOpensOverTheBoardAndTheBackKeyResumes) {
  GameScene* g = enterFirstLevel();
  ASSERT_NE(g, nullptr);
  g->showMenuDialog();
  MenuDialog* menu = open<MenuDialog>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getParent(), g);
  // Lets the menu finish opening before the key is pressed.
  h.advance(0.5f);
  h.pressBack();
  // Closing starts at once but takes time: the menu is still there, marked as dismissing, and is
  // gone half a second later.
  EXPECT_TRUE(menu->isDismissing());
  h.advance(0.5f);
  EXPECT_EQ(countOf<MenuDialog>(), 0);
}

}  // namespace
