// The tutorial scene through the harness: each lesson entered the way the play route enters a
// tutorial level and played by taps at the tiles' and buttons' screen positions to the end of its
// level; the skip button; a lesson on a board that does not fit it; and taps, keys and waits the
// lessons must survive.
#include "game/modes/tutorial_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/render/color_layer.h"
#include "engine/text/label.h"
#include "game/modes/how_to_play_dialog.h"
#include "game/play/game_timer.h"
#include "game/play/tests/board_fixtures.h"
#include "game/play/tests/flow_double.h"
#include "game/play/tests/level_test_support.h"
#include "game/play/tile_sprite.h"
#include "game/play/user_data.h"
#include "host/desktop_java_side.h"

namespace {

using level_test::FlowDouble;

// Each test drives a real scene through the harness h: enter() brings a level up, the tap helpers
// turn cells and tiles into screen taps, and playToTheEnd() and nextScene() carry a level to its
// end and past it.
class TutorialSceneTest : public level_test::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    useShippedWorlds();
  }

  // Null when the current scene is a plain GameScene, which is how tests tell a level that opened
  // without its lesson scene.
  static TutorialScene* current() { return dynamic_cast<TutorialScene*>(GameScene::getCurrent()); }

  // Enters the level as the play route does and waits until its board can be tapped.
  TutorialScene* enter(int globalIndex) {
    // Starting from an empty scene matters when a test enters the same level twice: the wait below
    // compares puzzles, and the earlier scene's puzzle is p as well.
    h.runScene(engine::Scene::create());
    Puzzle* p = level_test::puzzleAt(globalIndex);
    EXPECT_NE(p, nullptr);
    if (!p) return nullptr;
    p->startPlay();
    TutorialScene* t = nullptr;
    EXPECT_TRUE(h.runUntil([&] {
      t = current();
      // A matching puzzle is not enough: the board must be built, the entry animation over and the
      // touch shield gone, or the first taps of a test would be lost.
      return t && t->getPuzzle() == p && t->play()->board().cols() > 0 && !t->isInitAnimating() && !t->touchShield();
    }));
    return t;
  }

  void tapCell(TutorialScene* t, const IVec2& cell) { h.tap(t->cellCenter(cell)); }
  // The cell is looked up at the moment of the tap, so the tile must still be on the board.
  void tapTile(TutorialScene* t, int tile) { tapCell(t, t->play()->board().tile(tile).cell); }

  // Plays the board by taps on matchable pairs until the level is over; answers the pairs' points.
  int playToTheEnd(TutorialScene* t) {
    // Adds up the expected score on its own, path length plus one for each pair (a path of length
    // 4 adds 5), so that a test can compare it with the game's score.
    int points = 0;
    // The limit of 200 rounds makes a board that stops reacting fail the check after the loop
    // instead of hanging the test.
    for (int guard = 0; guard < 200 && !t->play()->isGameOver(); ++guard) {
      EXPECT_TRUE(h.runUntil([&] { return !t->play()->touchesBlocked() && !t->touchShield(); }));
      const std::vector<TilePair> pairs = t->play()->board().autoFindMatchs();
      EXPECT_FALSE(pairs.empty());
      if (pairs.empty()) break;
      // Measured before the two taps, while both tiles are still in the grid. The tile tapped last
      // is passed first.
      points += t->play()->board().canMatch(pairs.front().second, pairs.front().first).getPathLength() + 1;
      tapTile(t, pairs.front().first);
      tapTile(t, pairs.front().second);
      h.step(20);
    }
    EXPECT_TRUE(t->play()->isGameOver());
    return points;
  }

  // Waits for the next level's scene to replace this one.
  TutorialScene* nextScene(Puzzle* after) {
    TutorialScene* next = nullptr;
    EXPECT_TRUE(h.runUntil([&] {
      next = current();
      // The puzzle is compared, not the scene pointer, so a restart of the same level would not
      // pass for the next one.
      return next && next->getPuzzle() != after;
    }, 10));
    return next;
  }
};

// Plays the whole guided part by taps, then free play to the end, and checks what the path lesson
// does differently: no score for guided pairs, no clock, no level-complete dialog and three stars
// whatever the score.
TEST_F(TutorialSceneTest, ThePathLessonIsPlayedByItsStepsAndGoesStraightOnToTheNextLevel) {
  FlowDouble flow;
  TutorialScene* t = enter(0);
  ASSERT_TRUE(t);
  const PathLesson* lesson = t->pathLesson();
  ASSERT_TRUE(lesson);
  ASSERT_TRUE(t->mask());
  EXPECT_FALSE(h.isShown(h.find("top")));
  EXPECT_FALSE(h.isShown(h.find("bottom")));
  engine::Node* skip = h.find("btn_skip");
  ASSERT_TRUE(skip);
  EXPECT_FALSE(skip->isVisible());

  for (int s = 0; s < PathLesson::kSteps; ++s) {
    ASSERT_EQ(lesson->step(), s);
    // The hand comes half a second after a step begins, so 0.6 seconds is just enough to see it.
    h.advance(0.6f);
    EXPECT_TRUE(t->getChildByTag(TutorialScene::kFingerTag)) << "the hand points at step " << s;
    const auto [a, b] = lesson->stepTiles();
    // A tile outside the step and a tap off the board change nothing.
    for (int id : t->play()->board().tilesInGridOrder())
      if (id != a && id != b) {
        // One tile outside the step is enough; the loop stops after the first it finds.
        tapTile(t, id);
        break;
      }
    // A point near the screen's corner, where no tile lies.
    h.tap({5, 5});
    EXPECT_EQ(lesson->selected(), -1);
    tapTile(t, a);
    tapTile(t, a);
    EXPECT_EQ(lesson->selected(), a) << "the selected tile stays selected when tapped again";
    tapTile(t, b);
    if (s == PathLesson::kFirstWrongStep || s == PathLesson::kSecondWrongStep) {
      engine::Node* drawing = t->getChildByTag(TutorialScene::kErrorTag);
      ASSERT_TRUE(drawing) << "step " << s;
      const auto numbers = h.findAll([](engine::Node* n) { return n->getName() == "error_corner_number"; }, drawing);
      // Four lines and three numbered corners at the first wrong pair; one straight line through
      // the blocking tiles without corners at the second.
      EXPECT_EQ(numbers.size(), s == PathLesson::kFirstWrongStep ? 3u : 0u);
      EXPECT_FALSE(t->getChildByTag(TutorialScene::kFingerTag));
      EXPECT_TRUE(lesson->blocked());
      EXPECT_FALSE(t->lessonText().empty());
      // Tapping one of the step's own tiles shows that the block comes from the running
      // explanation and not from the choice of tile.
      tapTile(t, a);
      EXPECT_EQ(lesson->selected(), -1) << "taps wait for the explanation";
      // The explanation lasts 1.2 seconds and then moves the lesson on by itself, so two seconds
      // leave room.
      ASSERT_TRUE(h.runUntil([&] { return lesson->step() == s + 1; }, 2));
    } else {
      EXPECT_EQ(lesson->step(), s + 1);
      // A guided match takes its tiles off at once, with no wait for the match animation.
      EXPECT_FALSE(t->play()->board().tile(a).onBoard);
    }
    // The button appears as its step begins, that is, right after the step before it has been
    // played.
    if (s + 1 == PathLesson::kSkipStep) {
      EXPECT_TRUE(skip->isVisible());
    }
  }
  EXPECT_TRUE(t->lessonText().empty()) << "the second explanation goes when its pair comes back";
  EXPECT_EQ(t->gameState()->score, 0) << "guided matches score nothing";

  // Free play: the dark layer goes, the skip button stays, the bars stay hidden.
  ASSERT_TRUE(h.runUntil([&] { return !h.find("tutorial_mask"); }, 2));
  EXPECT_TRUE(h.isShown(skip));
  EXPECT_FALSE(h.isShown(h.find("bottom")));
  // The shipped board has 20 tiles and the guided matches remove seven pairs: 20 - 14 = 6, three
  // pairs for free play.
  EXPECT_EQ(t->play()->state().tilesLeft, 6);
  Puzzle* first = t->getPuzzle();
  const int points = playToTheEnd(t);
  ASSERT_TRUE(h.runUntil([&] { return t->play()->isLevelComplete(); }, 10));
  EXPECT_FALSE(t->play()->isClockStarted());
  EXPECT_EQ(t->gameState()->score, points) << "free play's points only: no time bonus without a clock";
  TutorialScene* next = nextScene(first);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->getPuzzle()->getGlobalIndex(), 1);
  EXPECT_TRUE(flow.completed.empty()) << "the path lesson shows no level-complete dialog";
  EXPECT_EQ(UserData::shared()->getStarsOfPuzzle(first), 3);
  EXPECT_FALSE(Settings::getBool(Settings::kFirstUse, true));
  EXPECT_FALSE(analytics.has("Path_tutorial_skip_click"));
}

// Calls skip() twice with the hand on screen. The second call must add no event, and nothing the
// lesson had scheduled may act on the scene afterwards.
TEST_F(TutorialSceneTest, SkipEndsThePathLessonOnceWhateverTheHandIsDoing) {
  FlowDouble flow;
  TutorialScene* t = enter(0);
  ASSERT_TRUE(t);
  const PathLesson* lesson = t->pathLesson();
  ASSERT_TRUE(lesson);
  // To step 6, where the skip button shows.
  while (lesson->step() < PathLesson::kSkipStep) {
    const auto [a, b] = lesson->stepTiles();
    // The step is remembered because the two kinds of step advance differently: a match moves on
    // at once, a refused pair only when its explanation ends. Waiting for a higher step covers
    // both.
    const int before = lesson->step();
    tapTile(t, a);
    tapTile(t, b);
    ASSERT_TRUE(h.runUntil([&] { return lesson->step() > before; }, 2));
  }
  h.advance(0.7f);  // the hand is mid-way
  ASSERT_TRUE(t->getChildByTag(TutorialScene::kFingerTag));
  Puzzle* first = t->getPuzzle();
  t->skip();
  t->skip();
  EXPECT_FALSE(t->getChildByTag(TutorialScene::kFingerTag));
  h.advance(1.f);  // a pending hand never comes back
  EXPECT_EQ(analytics.named("Path_tutorial_skip_click").size(), 1u);
  TutorialScene* next = nextScene(first);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->getPuzzle()->getGlobalIndex(), 1);
  EXPECT_EQ(UserData::shared()->getStarsOfPuzzle(first), 3);
  EXPECT_FALSE(Settings::getBool(Settings::kFirstUse, true));
  // Lets whatever is still pending run out, so that a second scene change would show up as a
  // different current scene.
  h.settle();
  EXPECT_EQ(current(), next) << "one skip, one scene change";
}

// With a full board the lesson must step aside completely: no mask, a running clock, the usual
// level-complete dialog, and the first-use setting left as it was.
TEST_F(TutorialSceneTest, APathLessonOnABoardThatDoesNotFitIsSkippedAndTheLevelPlaysAsUsual) {
  FlowDouble flow;
  // A downloaded variant of the first level: a full 4 x 6 board.
  engine::RefPtr<PuzzleData> variant = fixtures::record({"xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "xxxx"}, 4);
  variant->time = 300;
  Puzzle* p = level_test::puzzleAt(0);
  ASSERT_TRUE(p);
  // The data is replaced before the level is entered, because the scene decides in its init
  // whether the board fits.
  p->setData(variant.get());
  TutorialScene* t = enter(0);
  ASSERT_TRUE(t);
  EXPECT_TRUE(engine::logcap::contains("does not fit the path lesson"));
  EXPECT_FALSE(t->pathLesson());
  EXPECT_FALSE(t->mask());
  // 4 x 6 cells, all filled, and no guided step has taken a pair.
  EXPECT_EQ(t->play()->state().tilesLeft, 24);
  playToTheEnd(t);
  EXPECT_TRUE(t->play()->isClockStarted());
  ASSERT_TRUE(h.runUntil([&] { return !flow.completed.empty(); }, 10));
  EXPECT_TRUE(Settings::getBool(Settings::kFirstUse, true));
}

TEST_F(TutorialSceneTest, ThePathLessonsBoardReachesAHundredUnitsLowerThanAPlainBoardOfItsSize) {
  TutorialScene* lesson = enter(0);
  ASSERT_TRUE(lesson && lesson->pathLesson());
  const Metrics lowered = lesson->metrics();
  const float lessonRow = lesson->cellCenter({0, 1}).y;
  // The same level as a plain board of the same size: a variant the lesson does not fit.
  engine::RefPtr<PuzzleData> variant = fixtures::record({"xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "xxxx"}, 4);
  variant->time = 300;
  level_test::puzzleAt(0)->setData(variant.get());
  TutorialScene* plain = enter(0);
  ASSERT_TRUE(plain && !plain->pathLesson());
  // The same top limit, the bottom one 100 lower.
  EXPECT_FLOAT_EQ(lowered.boardHeight, plain->metrics().boardHeight + 100);
  // With the top edge fixed, 100 more units of height move the centre down by half of that: the
  // top stays at -50 + 50 = 0, the bottom goes to -50 - 50 = -100.
  EXPECT_FLOAT_EQ(lowered.centerY, plain->metrics().centerY - 50);
  EXPECT_LT(lessonRow, plain->cellCenter({0, 1}).y);
}

TEST_F(TutorialSceneTest, OnlyTheToolLessonsTakeTheBannerAway) {
  const struct {
    int kind;
    size_t hides;
  } cases[] = {{TutorialScene::kPathKind, 0},   {TutorialScene::kTimeKind, 0},   {TutorialScene::kHintKind, 1},
               {TutorialScene::kRefreshKind, 1}, {TutorialScene::kChangeKind, 1}, {TutorialScene::kBombKind, 0},
               {TutorialScene::kWandKind, 1}};
  engine::java::DesktopJavaSide().install();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Cleared for each lesson, so the count below belongs to this entry alone.
    java.registry().clearCalls();
    ASSERT_TRUE(enter(c.kind));
    size_t hides = 0;
    for (const auto& call : java.registry().calls()) hides += call.method == "hideBannerAd" ? 1 : 0;
    EXPECT_EQ(hides, c.hides);
  }
}

// The key is held back while the mask is up: no pause reaches the flow and the lesson stays as it
// was.
TEST_F(TutorialSceneTest, TheBackKeyDuringALessonOpensNoMenu) {
  FlowDouble flow;
  TutorialScene* t = enter(0);
  ASSERT_TRUE(t);
  h.pressBack();
  h.step(2);
  EXPECT_EQ(flow.pauses, 0);
  EXPECT_TRUE(t->mask());
}

// One tap does two jobs: it ends the lesson, putting the clock bar back under its own parent, and
// then goes on as a normal tap that selects the tile and starts the clock.
TEST_F(TutorialSceneTest, TheTimeLessonLiftsTheClockUntilTheFirstTapWhichAlsoSelects) {
  TutorialScene* t = enter(1);
  ASSERT_TRUE(t);
  // The lesson starts a moment after the scene is entered, so the test has to wait for it.
  ASSERT_TRUE(h.runUntil([&] { return t->isTimeLessonActive(); }, 1));
  ASSERT_TRUE(t->mask());
  EXPECT_FALSE(t->lessonText().empty());
  EXPECT_EQ(t->timer()->getParent(), t->mask()) << "the clock bar shows above the dark layer";
  EXPECT_FALSE(t->play()->isClockStarted());
  const int tile = t->play()->board().tilesInGridOrder().front();
  tapTile(t, tile);
  EXPECT_FALSE(t->isTimeLessonActive());
  EXPECT_FALSE(t->mask());
  EXPECT_EQ(t->timer()->getParent(), h.find("bg_progress_timer"));
  EXPECT_EQ(t->play()->selected(), tile);
  EXPECT_TRUE(t->play()->isClockStarted());
}

TEST_F(TutorialSceneTest, TheSecondAndThirdLevelsHintAfterFiveIdleSecondsFromTheLastTap) {
  for (int kind : {1, 2}) {
    TutorialScene* t = enter(kind);
    ASSERT_TRUE(t);
    // Longer than the five idle seconds, yet the wait has not begun: it is counted from a tap on a
    // tile.
    h.advance(6.f);
    EXPECT_LT(t->play()->hint().first, 0) << "no hint before the first tap";
    // Ends a lesson that is still up with a tap that hits no tile, so the idle wait is not started
    // by it.
    if (t->isTimeLessonActive() || t->mask()) h.tap({5, 5});
    const int tile = t->play()->board().tilesInGridOrder().front();
    tapTile(t, tile);
    h.advance(4.f);
    EXPECT_LT(t->play()->hint().first, 0);
    tapTile(t, tile);  // a later tap starts the wait again
    h.advance(4.f);
    EXPECT_LT(t->play()->hint().first, 0);
    // 4 + 1.5 = 5.5 seconds after the later tap, just past the limit of five. The checks before it
    // were at 4 seconds after each tap.
    h.advance(1.5f);
    EXPECT_GE(t->play()->hint().first, 0) << "level " << kind + 1;
  }
}

// Runs the four lessons that wait for a tool button through the same course: other taps do
// nothing, the button's tap ends the lesson, the tool acts without being counted, and the level
// can still be finished.
TEST_F(TutorialSceneTest, EachToolLessonWaitsForItsButtonThenTheToolActsOnceForFree) {
  struct Case {
    int kind;
    const char* button;
  };
  const Case cases[] = {{TutorialScene::kHintKind, "btn_hints"},
                        {TutorialScene::kRefreshKind, "btn_refresh"},
                        {TutorialScene::kChangeKind, "btn_change"},
                        {TutorialScene::kWandKind, "btn_wand"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    FlowDouble flow;
    TutorialScene* t = enter(c.kind);
    ASSERT_TRUE(t);
    ASSERT_TRUE(h.runUntil([&] { return t->mask() != nullptr; }, 1));
    // Kept to show later that the change lesson really put on another skin.
    const int skinBefore = SkinManager::shared()->getIndex(SkinManager::shared()->getActiveTileSkin());
    // Taps on tiles and beside the button do nothing while the lesson waits; nor does the
    // clock start, so no time-out can come while the lesson waits.
    tapTile(t, t->play()->board().tilesInGridOrder().front());
    EXPECT_EQ(t->play()->selected(), -1);
    engine::Node* button = h.find(c.button);
    ASSERT_TRUE(button);
    const engine::Vec2 at = h.worldCenter(button);
    // The area that counts as the button reaches only 45 units above its centre, so 200 above is
    // well outside.
    h.tap(at + engine::Vec2{0, 200});
    EXPECT_TRUE(t->mask());
    if (c.kind == TutorialScene::kWandKind) {
      // The wand's icon is still on its way to the button.
      h.tap(at);
      EXPECT_TRUE(t->mask());
      ASSERT_TRUE(h.runUntil([&] { return t->isWandReady(); }, 2));
    }
    // Waits longer than the level's whole time; a clock that had started would have run out by
    // now.
    h.advance(float(t->gameState()->getTime()) + 1);
    EXPECT_TRUE(flow.countdowns.empty());
    const int tilesBefore = t->play()->state().tilesLeft;
    h.tap(t->lessonToolCenter());
    EXPECT_FALSE(t->mask());
    // Long enough for the wand, which acts half a second after the tap.
    h.advance(1.5f);
    switch (c.kind) {
      case TutorialScene::kHintKind: EXPECT_GE(t->play()->hint().first, 0); break;
      case TutorialScene::kChangeKind:
        EXPECT_NE(SkinManager::shared()->getIndex(SkinManager::shared()->getActiveTileSkin()), skinBefore);
        break;
      case TutorialScene::kWandKind: EXPECT_LT(t->play()->state().tilesLeft, tilesBefore); break;
      // The refresh lesson gets no check of its own here, only the counters and the play to the
      // end that follow.
      default: break;
    }
    const GameState& s = t->play()->state();
    EXPECT_EQ(s.hintCount + s.refreshCount + s.wandCount, 0) << "the lesson's use is not counted";
    playToTheEnd(t);
    ASSERT_TRUE(h.runUntil([&] { return !flow.completed.empty(); }, 10));
  }
}

TEST_F(TutorialSceneTest, TheRocketAndBombLessonsOpenTheirDialogPageAndThePlayGoesOn) {
  for (int kind : {TutorialScene::kRocketKind, TutorialScene::kBombKind}) {
    FlowDouble flow;
    TutorialScene* t = enter(kind);
    ASSERT_TRUE(t);
    // The dialog opens 0.3 seconds after the scene has been entered.
    h.advance(0.4f);
    auto* dialog = dynamic_cast<HowToPlayDialog*>(h.find("how_to_play"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getPage(), kind == TutorialScene::kRocketKind ? HowToPlayDialog::kRocketPage : HowToPlayDialog::kBombPage);
    EXPECT_FALSE(t->mask());
    // Play goes on under the dialog and after it.
    engine::Node* close = h.find("btn_close", dialog);
    ASSERT_TRUE(close);
    h.tapNode(close);
    ASSERT_TRUE(h.runUntil([&] { return !h.find("how_to_play"); }, 2));
    playToTheEnd(t);
    ASSERT_TRUE(h.runUntil([&] { return !flow.completed.empty(); }, 10));
  }
}

TEST_F(TutorialSceneTest, AFinishedLessonLevelStartsAsAPlainBoardAndTheFirstAlwaysTeaches) {
  // Progress counts levels in order: the hint lesson's level is finished with those before it.
  for (int g = 0; g <= TutorialScene::kHintKind; ++g) UserData::shared()->saveFinished(level_test::puzzleAt(g), 3, nullptr, false);
  Puzzle* hint = level_test::puzzleAt(TutorialScene::kHintKind);
  ASSERT_TRUE(hint && hint->isFinished());
  h.runScene(engine::Scene::create());
  hint->startPlay();
  ASSERT_TRUE(h.runUntil([&] { return GameScene::getCurrent() != nullptr; }));
  // A scene is running but it is not a TutorialScene, so the cast in current() gives null.
  EXPECT_EQ(current(), nullptr);

  TutorialScene* t = enter(0);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->pathLesson());
}

// Covers two ways back into a lesson, the restart button's and a saved scene's. Both begin at the
// first step, and neither may count as a new entry into the level.
TEST_F(TutorialSceneTest, RestartAndARestoredSceneStartTheLessonOverWithoutANewEnterEvent) {
  TutorialScene* t = enter(0);
  ASSERT_TRUE(t);
  const auto [a, b] = t->pathLesson()->stepTiles();
  tapTile(t, a);
  tapTile(t, b);
  ASSERT_EQ(t->pathLesson()->step(), 1);
  ASSERT_EQ(analytics.named("Game_enter").size(), 1u);
  t->restart();
  TutorialScene* again = nullptr;
  ASSERT_TRUE(h.runUntil([&] {
    again = current();
    // The old scene has the same puzzle, so only the pointer tells the restarted one apart.
    return again && again != t && again->pathLesson() && !again->isInitAnimating();
  }));
  EXPECT_EQ(again->pathLesson()->step(), 0);
  EXPECT_EQ(analytics.named("Game_enter").size(), 1u);

  engine::RefPtr<zorva::SceneState> saved(again->getState());
  engine::Scene* restored = saved->restore();
  auto* r = dynamic_cast<TutorialScene*>(restored);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->pathLesson());
  EXPECT_FALSE(r->isRestored()) << "the bars are hidden and come in again";
  EXPECT_EQ(analytics.named("Game_enter").size(), 1u);
}

}  // namespace
