// The board scene through the harness: a level entered the way the play route enters it and
// played by taps at the tiles' screen positions to its result, the entry animation, the score
// label, the turns to the dialogs (through the installed flow), saving and restoring, and the
// input faults. The rules themselves are tested on the model (level_play_test.cpp).
#include "game/play/game_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/events/key_code.h"
#include "engine/render/particle_system.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "engine/render/progress_timer.h"
#include "framework/ui/layout/custom_node_maker.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/play/game_timer.h"
#include "game/play/game_tool_button.h"
#include "game/play/tile_tool.h"
#include "game/play/tool_offer.h"
#include "game/progression/coin_manager.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"
#include "game/play/item_fly_in.h"
#include "game/play/play_flow.h"
#include "game/play/tests/flow_double.h"
#include "game/play/tests/board_fixtures.h"
#include "game/play/tests/level_test_support.h"
#include "game/play/tile_sprite.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/coin_manager.h"

namespace {

using level_test::FlowDouble;

// Common ground for the tests on screen: levels are shipped ones or drawn as text, and the helpers
// play them with real taps. The model answers which pairs match; the harness delivers the touches
// and runs the frames.
class GameSceneTest : public level_test::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    useShippedWorlds();
  }

  static Puzzle* level(int globalIndex) { return level_test::puzzleAt(globalIndex); }

  // Enters the level as the play route does and waits for its board.
  GameScene* enter(Puzzle* p) {
    // A blank scene stands first, so the level is entered from a neutral scene. The board is
    // filled some frames after startPlay, hence the wait for columns; g stays null if no scene
    // came, and the tests assert it.
    h.runScene(engine::Scene::create());
    p->startPlay();
    GameScene* g = nullptr;
    EXPECT_TRUE(h.runUntil([&] {
      g = GameScene::getCurrent();
      return g && g->play()->board().cols() > 0;
    }));
    return g;
  }

  // A level of our own: every cell a tile, no barrier.
  Puzzle* ownLevel(int cols, int rows, int seconds, ToolConfig bomb = {}) {
    // Repeats one row of 'x' for each row: 4 by 2 gives {"xxxx", "xxxx"}. The cell count should be
    // even, since tiles leave in pairs.
    return ownBoard(std::vector<std::string>(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), 'x')),
                    seconds, bomb);
  }

  // A level of our own drawn as text, top row first ('x' a tile, '#' a barrier, '.' empty).
  Puzzle* ownBoard(const std::vector<std::string>& text, int seconds, ToolConfig bomb = {}) {
    engine::RefPtr<PuzzleData> d = fixtures::record(text, 4);
    d->time = seconds;
    d->maxScore = d->cols * d->rows;
    d->bombConfig = bomb;
    // The RefPtr takes a reference of its own, so the one from new is released and own_ alone
    // keeps the puzzle. Making a second level in a test therefore drops the fixture's hold on the
    // first.
    own_ = new Puzzle();
    own_->release();
    own_->setData(d.get());
    return own_.get();
  }

  void waitUntilPlayable(GameScene* g) {
    // Three separate things can stop a tap: the entry animation, the model's own block during a
    // step, and the shield node over the scene. A tap sent while one of them holds is lost, so all
    // three must be gone.
    ASSERT_TRUE(h.runUntil([&] { return !g->isInitAnimating() && !g->play()->touchesBlocked() && !g->touchShield(); }));
  }

  // The cell is read from the board at the time of the tap, because a shuffle gives a tile a new
  // cell while its id stays.
  void tapTile(GameScene* g, int tile) { h.tap(g->cellCenter(g->play()->board().tile(tile).cell)); }

  // Taps one matchable pair and lets its match step run; answers the pair's path.
  ConnectPath matchOnePair(GameScene* g) {
    waitUntilPlayable(g);
    const std::vector<TilePair> pairs = g->play()->board().autoFindMatchs();
    EXPECT_FALSE(pairs.empty());
    if (pairs.empty()) return {};
    const TilePair p = pairs.front();
    // The path is taken before the taps, since the pair is gone from the board afterwards. The
    // tile tapped last is the first argument. The same order is used wherever a test works out a
    // path in advance.
    const ConnectPath path = g->play()->board().canMatch(p.second, p.first);
    tapTile(g, p.first);
    tapTile(g, p.second);
    // Twenty frames let the match step run. Animations started by it may still be going, so the
    // next call waits again before it taps.
    h.step(20);
    return path;
  }

  // Plays to the end by taps; answers the points the pairs scored.
  int playToTheEnd(GameScene* g) {
    int points = 0;
    // The guard ends the loop if play gets stuck, so a broken level shows up as a failed check and
    // not as an endless test. The loop stops at game over, which comes before the win show has
    // finished.
    for (int guard = 0; guard < 400 && !g->play()->isGameOver(); ++guard) {
      const ConnectPath path = matchOnePair(g);
      // A pair scores its path's length plus one; the sum is later compared with the score the
      // scene kept.
      points += path.getPathLength() + 1;
    }
    return points;
  }

  // Every particle system drawn from that file under the node, at any depth.
  static std::vector<engine::ParticleSystem*> particles(engine::Node* n, const std::string& file) {
    std::vector<engine::ParticleSystem*> out;
    for (engine::Node* c : n->getChildren()) {
      if (auto* p = dynamic_cast<engine::ParticleSystem*>(c); p && p->getFile() == file) out.push_back(p);
      for (engine::ParticleSystem* q : particles(c, file)) out.push_back(q);
    }
    return out;
  }

  // Where a node sits in the scene.
  static engine::Vec2 inScene(GameScene* g, engine::Node* n) {
    // A position is relative to the node's parent, so it goes through the parent to world space
    // and from there into the scene. The node must have a parent.
    return g->convertToNodeSpace(n->getParent()->convertToWorldSpace(n->getPosition()));
  }

  // Matches pairs by taps until one is left, then taps that one; the board is cleared on return.
  void clearByTaps(GameScene* g) {
    // Stops with two tiles left. The last pair is tapped below without matchOnePair, because its
    // twenty extra frames would run past the first moments of the win show, which the caller wants
    // to see.
    for (int guard = 0; guard < 400 && g->play()->board().tilesOnBoard() > 2; ++guard) matchOnePair(g);
    waitUntilPlayable(g);
    const std::vector<TilePair> pairs = g->play()->board().autoFindMatchs();
    ASSERT_FALSE(pairs.empty());
    tapTile(g, pairs.front().first);
    tapTile(g, pairs.front().second);
    // Returns on the first frame with an empty board, so times measured by the caller start at the
    // clearing.
    ASSERT_TRUE(h.runUntil([&] { return g->play()->board().tilesOnBoard() == 0; }, 1));
  }

  engine::RefPtr<Puzzle> own_;
  // The double installs itself when the fixture is built and takes itself out in its destructor.
  // That is after TearDown, so it still answers while the harness is being taken down.
  FlowDouble flow;
};

TEST_F(GameSceneTest, ALevelPlayedByTapsIsWonWithItsTimeBonusStarsAndRecord) {
  Puzzle* p = level(12);
  GameScene* g = enter(p);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(analytics.has("Game_enter"));
  const int points = playToTheEnd(g);
  // The win show: one star per 0.08 of the time left peels off the timer bar, and the banner.
  engine::Node* bonus = h.find("bonus_stars");
  ASSERT_NE(bonus, nullptr);
  EXPECT_EQ(bonus->getChildrenCount(),
            LevelPlay::flyingStarCount(g->gameState()->timeLeft, g->gameState()->getTime()));
  EXPECT_NE(h.find("level_complete"), nullptr);
  // Game over and level complete are two moments: the first comes as soon as the last pair is
  // chosen, the second only after the win show. Stars, record and the dialog call are checked
  // after the second.
  ASSERT_TRUE(h.runUntil([&] { return g->play()->isLevelComplete(); }, 10));
  GameState* s = g->gameState();
  EXPECT_EQ(s->tilesLeft, 0);
  // The whole seconds left join the score after the pairs' points.
  EXPECT_EQ(s->score, points + static_cast<int>(s->timeLeft));
  // Comparing with a list of one element checks both the star count passed to the dialog and that
  // it was asked for once.
  EXPECT_EQ(flow.completed, std::vector<int>{g->play()->finalStars()});
  EXPECT_GE(g->play()->finalStars(), 1);
  EXPECT_EQ(UserData::shared()->getFinishCount(p), 1);
  EXPECT_EQ(p->getStars(), g->play()->finalStars());
  // The label has counted up to the final score.
  h.advance(2);
  // The score itself jumps, while the label counts up to it, so the two are compared only after
  // two more seconds.
  EXPECT_EQ(g->scoreController()->getCurrent(), s->score);
  EXPECT_TRUE(flow.countdowns.empty());
}

TEST_F(GameSceneTest, EachLitStarShinesWithASparkBeforeTheEndAndBothLeave) {
  GameScene* g = enter(level(12));
  ASSERT_NE(g, nullptr);
  playToTheEnd(g);
  std::array<engine::Node*, 3> markers{};
  for (int i = 0; i < 3; ++i) {
    // The layout numbers its markers from 1, the array from 0: index 0 is star1, index 2 is star3.
    markers[static_cast<size_t>(i)] = zorva::findChildById<engine::Node>(g, "star" + std::to_string(i + 1));
    ASSERT_NE(markers[static_cast<size_t>(i)], nullptr);
  }
  // Looks at direct children only, so a spark counts for the marker it is attached to.
  auto sparkIn = [](engine::Node* n) {
    for (engine::Node* c : n->getChildren())
      if (auto* p = dynamic_cast<engine::ParticleSystem*>(c); p && p->getFile() == "particle/star_end_spark.plist")
        return true;
    return false;
  };
  // Light and spark are short-lived and need not be there in the same frame. The flags are
  // therefore gathered frame by frame and stay set once seen; a single look at the end would miss
  // them.
  std::array<bool, 3> lit{}, sparked{};
  ASSERT_TRUE(h.runUntil(
      [&] {
        for (size_t i = 0; i < 3; ++i) {
          lit[i] = lit[i] || markers[i]->getChildByName("star_light") != nullptr;
          sparked[i] = sparked[i] || sparkIn(markers[i]);
        }
        // The wait ends when the level completes, so a star that lights later would count as
        // missing. This is how the test proves that the stars shine before the end.
        return g->play()->isLevelComplete();
      },
      10));
  const int stars = g->play()->finalStars();
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // With two stars won, indexes 0 and 1 must have lit and index 2 must not.
    EXPECT_EQ(lit[i], static_cast<int>(i) < stars);
    EXPECT_EQ(sparked[i], static_cast<int>(i) < stars);
  }
  // The light has faded by the end; the spark takes itself away once its particles have died.
  h.advance(1);
  for (engine::Node* m : markers) {
    EXPECT_EQ(m->getChildByName("star_light"), nullptr);
    EXPECT_FALSE(sparkIn(m));
  }
}

TEST_F(GameSceneTest, AMatchBurstsOnBothTilesItsStarsTrailLightAndLandInOneBurst) {
  GameScene* g = enter(level(12));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  const std::vector<TilePair> pairs = g->play()->board().autoFindMatchs();
  ASSERT_FALSE(pairs.empty());
  const TilePair pair = pairs.front();
  const IVec2 a = g->play()->board().tile(pair.first).cell, b = g->play()->board().tile(pair.second).cell;
  // One star rises for each cell of the path, so the count is known before the taps, while both
  // tiles are still on the board.
  const size_t stars = g->getStarsPosition(g->play()->board().canMatch(pair.second, pair.first)).size();
  tapTile(g, pair.first);
  tapTile(g, pair.second);
  // No combo yet: the level-0 burst, one on each tile's cell.
  ASSERT_TRUE(h.runUntil([&] { return !particles(g, "particle/merge_particle_0.plist").empty(); }, 1));
  const std::vector<engine::ParticleSystem*> bursts = particles(g, "particle/merge_particle_0.plist");
  ASSERT_EQ(bursts.size(), 2u);
  for (engine::ParticleSystem* p : bursts) {
    const engine::Vec2 at = inScene(g, p);
    // The order of the two bursts is left open; each only has to sit on one of the two cells.
    EXPECT_TRUE(at == g->cellCenter(a) || at == g->cellCenter(b)) << at.x << "," << at.y;
  }
  // Each star trails its own light for the last four fifths of its flight.
  ASSERT_TRUE(h.runUntil([&] { return particles(g, "particle/game_star_move_light.plist").size() == stars; }, 1));
  // A flight lasts 0.6 to 0.9 s and the light covers four fifths of it, so durations lie between
  // 0.48 and 0.72 s. The small margins absorb float rounding. The parent is not the scene, since
  // the light travels along with its star.
  for (engine::ParticleSystem* p : particles(g, "particle/game_star_move_light.plist")) {
    EXPECT_NE(p->getParent(), g);
    EXPECT_GE(p->getDuration(), 0.6f * 0.8f - 1e-4f);
    EXPECT_LT(p->getDuration(), 0.9f * 0.8f + 1e-4f);
  }
  // The first star to land bursts at the first unlit marker; the rest of the flight adds none.
  ASSERT_TRUE(h.runUntil([&] { return !particles(g, "particle/merge_light_1.plist").empty(); }, 2));
  const engine::Vec2 landing = g->getFirstOffStarPos();
  h.advance(0.3f);  // every star is down, the first burst still shows
  for (const char* file : {"particle/merge_light_1.plist", "particle/merge_light_2.plist"}) {
    SCOPED_TRACE(file);
    const std::vector<engine::ParticleSystem*> glow = particles(g, file);
    // Several stars have landed by now, yet one system of each file shows: later stars do not add
    // a burst of their own.
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_EQ(glow.front()->getParent(), g);
    EXPECT_EQ(glow.front()->getPosition(), landing);
  }
  // All of it has gone once the stars are down.
  h.advance(4);
  for (const char* file : {"particle/merge_particle_0.plist", "particle/game_star_move_light.plist",
                           "particle/merge_light_1.plist", "particle/merge_light_2.plist"})
    EXPECT_TRUE(particles(g, file).empty()) << file;
}

TEST_F(GameSceneTest, TheClearedBoardBreaksItsBarriersGlowsAtTheStarAndThrowsConfettiThatAllLeave) {
  GameScene* g = enter(ownBoard({"x#xx", "xxx#"}, 120));
  ASSERT_NE(g, nullptr);
  engine::Node* barriers = h.find("barriers");
  ASSERT_NE(barriers, nullptr);
  ASSERT_EQ(barriers->getChildrenCount(), 2);
  // Taken before the board is cleared, because the barriers break then. Going through the middle
  // of the content size gives the centre wherever the node's anchor lies. Six tiles stand beside
  // the two barriers, so three pairs clear the board.
  std::vector<engine::Vec2> centres;
  for (engine::Node* b : barriers->getChildren())
    centres.push_back(g->convertToNodeSpace(
        b->convertToWorldSpace({b->getContentSize().width / 2, b->getContentSize().height / 2})));
  clearByTaps(g);
  // An ASSERT inside clearByTaps leaves only that helper. Without this check the test would go on
  // with a board that was never cleared.
  if (HasFatalFailure()) return;
  // At once: two bursts on the centre of each barrier, above the board.
  for (const char* file : {"particle/done_barrier_break_1.plist", "particle/done_barrier_break_2.plist"}) {
    SCOPED_TRACE(file);
    const std::vector<engine::ParticleSystem*> parts = particles(g, file);
    ASSERT_EQ(parts.size(), centres.size());
    // The bursts come in the order of the barriers, so the same index names a barrier's centre and
    // its burst in both lists.
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i]->getParent(), g);
      EXPECT_EQ(parts[i]->getLocalZOrder(), 500);
      EXPECT_EQ(parts[i]->getPosition(), centres[i]);
    }
  }
  // The glow waits hidden at the first unlit marker, endless, and shows from 2.1 s to 2.7 s.
  const std::vector<engine::ParticleSystem*> glow = particles(g, "particle/merge_light.plist");
  ASSERT_EQ(glow.size(), 1u);
  EXPECT_FALSE(glow.front()->isVisible());
  EXPECT_EQ(glow.front()->getDuration(), engine::ParticleSystem::kDurationInfinity);
  EXPECT_EQ(glow.front()->getPosition(), g->getFirstOffStarPos());
  // The confetti starts with the banner at 1.3 s, from beyond both side edges.
  h.advance(1.25f);
  EXPECT_TRUE(particles(g, "particle/complete1.plist").empty());
  h.advance(0.1f);
  const engine::Size v = engine::Director::getInstance()->getVisibleSize();
  // Each side starts 200 outside the view: in a view 720 wide that is x = -200 and x = 920, so the
  // confetti flies in from off the screen.
  const std::pair<const char*, float> sides[] = {{"particle/complete2.plist", -200.f},
                                                 {"particle/complete1.plist", v.width + 200.f}};
  for (const auto& [file, x] : sides) {
    SCOPED_TRACE(file);
    const std::vector<engine::ParticleSystem*> c = particles(g, file);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c.front()->getPosition(), engine::Vec2(x, v.height / 2 + 50));
    EXPECT_EQ(c.front()->getGlobalZOrder(), 10);
    EXPECT_TRUE(c.front()->isCascadeOpacityEnabled());
  }
  h.advance(0.8f);  // 2.15 s
  ASSERT_EQ(particles(g, "particle/merge_light.plist").size(), 1u);
  EXPECT_TRUE(particles(g, "particle/merge_light.plist").front()->isVisible());
  h.advance(0.6f);  // 2.75 s
  // The glow has an endless duration and would not run out by itself, so its absence shows that
  // the show removed it.
  EXPECT_TRUE(particles(g, "particle/merge_light.plist").empty());
  // Nothing is left once the show is over.
  ASSERT_TRUE(h.runUntil([&] { return g->play()->isLevelComplete(); }, 10));
  h.advance(4);
  for (const char* file : {"particle/done_barrier_break_1.plist", "particle/done_barrier_break_2.plist",
                           "particle/complete1.plist", "particle/complete2.plist", "particle/merge_light.plist"})
    EXPECT_TRUE(particles(g, file).empty()) << file;
}

TEST_F(GameSceneTest, TheEntryBurstsFromTheMiddleAndBlocksTouchesUntilItsEnd) {
  GameScene* g = enter(level(12));
  ASSERT_NE(g, nullptr);
  // No frames may run between entering and these checks: the whole entry takes about 0.3 s and a
  // wait would miss it.
  ASSERT_TRUE(g->isInitAnimating());
  ASSERT_NE(g->touchShield(), nullptr);
  const engine::Size v = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 mid{v.width / 2, v.height / 2};
  const int id = g->play()->board().tilesInGridOrder().front();
  const IVec2 cell = g->play()->board().tile(id).cell;
  TileSprite* t = g->getTile(cell);
  ASSERT_NE(t, nullptr);
  const engine::Vec2 target = g->cellCenter(cell);
  // A third of the way out at the start (one frame has run of the 0.2 s flight).
  const engine::Vec2 third = mid + (target - mid) / 3.f;
  // The tolerance is 15 percent of the way plus one: 46 in the example with 300 to go. It leaves
  // room for the frame that has already run.
  EXPECT_NEAR(t->getPosition().x, third.x, std::fabs(target.x - mid.x) * 0.15f + 1);
  // Taps during the entry reach nothing.
  tapTile(g, id);
  EXPECT_EQ(g->play()->selected(), -1);
  h.advance(0.2f);
  EXPECT_FLOAT_EQ(t->getPosition().x, target.x);
  EXPECT_FLOAT_EQ(t->getPosition().y, target.y);
  EXPECT_TRUE(g->isInitAnimating());  // the end step waits 0.3 s
  // 0.2 s and 0.12 s make 0.32 s, just past the end step. Only then do the animation flag and the
  // shield go.
  h.advance(0.12f);
  EXPECT_FALSE(g->isInitAnimating());
  EXPECT_EQ(g->touchShield(), nullptr);
  tapTile(g, id);
  EXPECT_EQ(g->play()->selected(), id);
  // The bars came in.
  EXPECT_TRUE(zorva::findChildById<engine::Node>(g, "top")->isVisible());
  EXPECT_TRUE(zorva::findChildById<engine::Node>(g, "bottom")->isVisible());
}

TEST_F(GameSceneTest, TheScoreLabelCountsUpOnlyAfterTheMatchDelay) {
  GameScene* g = enter(level(12));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  const TilePair p = g->play()->board().autoFindMatchs().front();
  // Worked out before the taps, as the path can no longer be asked for once the pair has left.
  const int points = g->play()->board().canMatch(p.second, p.first).getPathLength() + 1;
  tapTile(g, p.first);
  tapTile(g, p.second);
  h.step();
  EXPECT_EQ(g->gameState()->score, points);  // the play state at once
  auto* label = zorva::findChildById<engine::Label>(g, "label_score");
  ASSERT_NE(label, nullptr);
  // The score is already in the play state, but the label still shows 0 after 1.1 s. At 2.3 s it
  // has finished counting.
  h.advance(1.1f);
  EXPECT_EQ(label->getString(), "0");
  h.advance(1.2f);
  EXPECT_EQ(label->getString(), std::to_string(points));
  // The path was drawn and is gone again.
  EXPECT_EQ(h.find("tiles")->getChildrenCount(), static_cast<ssize_t>(g->play()->board().tilesOnBoard()));
}

TEST_F(GameSceneTest, AShuffleFliesEveryTileToItsNewCellWhileTouchesAreBlocked) {
  GameScene* g = enter(ownLevel(6, 6, 120));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  std::vector<IVec2> before;
  // Filled in the order of tiles() and read back below by tile id, so a tile's id serves as its
  // index here.
  for (const BoardTile& t : g->play()->board().tiles()) before.push_back(t.cell);
  g->play()->pressRefresh();
  // One frame is enough for the model: the tiles have their new cells at once, and only the
  // sprites take time to get there.
  h.step();
  int moved = 0;
  for (const BoardTile& t : g->play()->board().tiles()) moved += !(t.cell == before[static_cast<size_t>(t.id)]);
  EXPECT_GT(moved, 0);
  EXPECT_NE(g->touchShield(), nullptr);
  // The pair comes from the shuffled board, so the tap goes to a tile's new cell. It must still
  // select nothing while the shield is up.
  const TilePair p = g->play()->board().autoFindMatchs().front();
  tapTile(g, p.first);
  EXPECT_EQ(g->play()->selected(), -1);
  // After 0.65 s the flights are over. Each sprite is looked up by its tile's new cell and must
  // carry that cell and face itself, so lookup, sprite and model agree.
  h.advance(0.65f);
  for (int id : g->play()->board().tilesInGridOrder()) {
    const IVec2 c = g->play()->board().tile(id).cell;
    TileSprite* t = g->getTile(c);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cell, c);
    EXPECT_EQ(t->type, g->play()->board().tile(id).type);
    EXPECT_NEAR(t->getPosition().x, g->cellCenter(c).x, 0.01f);
    EXPECT_NEAR(t->getPosition().y, g->cellCenter(c).y, 0.01f);
  }
  // The shield stays a little longer than the flights and must be gone by 0.85 s.
  h.advance(0.2f);
  EXPECT_EQ(g->touchShield(), nullptr);
}

TEST_F(GameSceneTest, TimeUpOpensTheCountdownOnceAndAReviveGoesOnToAWin) {
  GameScene* g = enter(ownLevel(4, 4, 5));
  ASSERT_NE(g, nullptr);
  matchOnePair(g);  // the first tap starts the clock
  // The level has 5 s and the clock runs from the first tap, so 6 s more are certain to use it up.
  h.advance(6);
  EXPECT_EQ(flow.countdowns, std::vector<int>{GameScene::kFailModeTimeUp});
  EXPECT_TRUE(g->play()->isGameOver());
  EXPECT_EQ(g->gameState()->fails, 1);
  // Taps after the end reach nothing.
  const int before = g->gameState()->matches;
  // The board still holds matchable pairs after time up. Tapping one proves that the end blocks
  // the match and not a lack of pairs.
  const TilePair p = g->play()->board().autoFindMatchs().front();
  tapTile(g, p.first);
  tapTile(g, p.second);
  h.step(20);
  EXPECT_EQ(g->gameState()->matches, before);
  h.advance(3);
  // Three more seconds at zero must not ask for the countdown again.
  EXPECT_EQ(flow.countdowns.size(), 1u);

  g->revive();
  EXPECT_FALSE(g->play()->isGameOver());
  // The revive gives time back in the model; a frame then carries it to the bar, which shows the
  // ratio as a percentage. Above 95 means close to a full clock.
  h.step();
  EXPECT_FLOAT_EQ(g->timer()->getPercentage(), 100.f * g->play()->timer().ratio());
  EXPECT_GT(g->timer()->getPercentage(), 95.f);
  playToTheEnd(g);
  ASSERT_TRUE(h.runUntil([&] { return g->play()->isLevelComplete(); }, 10));
  // The failure before it does not spoil the win: one completion in all, and still only the one
  // countdown from before.
  EXPECT_EQ(flow.completed.size(), 1u);
  EXPECT_EQ(flow.countdowns.size(), 1u);
}

TEST_F(GameSceneTest, TimeRunningOutWhileTheLastPairLeavesIsAWinAndNoFailure) {
  // Two tiles make one pair, and there is a single second to play it in.
  GameScene* g = enter(ownLevel(2, 1, 1));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  const TilePair p = g->play()->board().autoFindMatchs().front();
  tapTile(g, p.first);  // the clock starts
  // The first tap started the clock, so about 0.05 s is left when the second tile is tapped.
  h.advance(0.95f);
  tapTile(g, p.second);  // the final pair is chosen before the time is up
  // Choosing the final pair ends the game at once, before its tiles have left. From here on the
  // clock has no say, and the 4 s below pass without a failure.
  EXPECT_TRUE(g->play()->isGameOver());
  h.advance(4);
  EXPECT_TRUE(flow.countdowns.empty());
  EXPECT_TRUE(g->play()->isLevelComplete());
  EXPECT_EQ(flow.completed.size(), 1u);
}

TEST_F(GameSceneTest, ABombAtZeroFailsWithTheBombModeAndABombReviveClearsTheBombs) {
  ToolConfig bomb;
  bomb.enable = true;
  bomb.cnt = 2;
  bomb.tm = 3;
  GameScene* g = enter(ownLevel(6, 6, 120, bomb));
  ASSERT_NE(g, nullptr);
  ASSERT_FALSE(g->play()->bombs().empty());
  // Start the clock with a pair that carries no bomb.
  waitUntilPlayable(g);
  const Board& b = g->play()->board();
  // Tapping a bomb's pair would remove that bomb from the board, so a pair without tools is looked
  // for. The check after the loop stops the test if the deal has none.
  TilePair plain{};
  for (const TilePair& p : g->play()->board().autoFindMatchs())
    if (b.tile(p.first).tool == ToolKind::None && b.tile(p.second).tool == ToolKind::None) {
      plain = p;
      break;
    }
  ASSERT_GE(plain.first, 0);
  tapTile(g, plain.first);
  tapTile(g, plain.second);
  // The bombs have 3 s and the level 120, so after 5 s only a bomb can have ended the game.
  h.advance(5);
  EXPECT_EQ(flow.countdowns, std::vector<int>{GameScene::kFailModeBomb});
  EXPECT_EQ(g->gameState()->fails, 1);
  // A bomb revive takes the bombs away but leaves the clock where it was, unlike revive(), which
  // gives time back.
  const float timeLeft = g->gameState()->timeLeft;
  g->bombRevive();
  EXPECT_TRUE(g->play()->bombs().empty());
  EXPECT_FLOAT_EQ(g->gameState()->timeLeft, timeLeft);
  h.advance(5);
  EXPECT_EQ(flow.countdowns.size(), 1u);  // no bomb is left to go off
}

TEST_F(GameSceneTest, RestartAndLeavingBuildANewSceneWithTheirRecords) {
  Puzzle* p = level(24);  // a world's first puzzle
  GameScene* g = enter(p);
  ASSERT_NE(g, nullptr);
  matchOnePair(g);
  // Forgets the records of the first entry, so that the missing Game_enter below speaks for the
  // restart alone.
  analytics.clear();
  g->restart();
  // The old scene may be gone by now; g serves only as an address to tell the new scene from it.
  ASSERT_TRUE(h.runUntil([&] { return GameScene::getCurrent() && GameScene::getCurrent() != g; }));
  GameScene* again = GameScene::getCurrent();
  EXPECT_TRUE(again->isRestartScene());
  EXPECT_EQ(again->getPuzzle(), p);
  EXPECT_EQ(again->gameState()->score, 0);
  EXPECT_FALSE(analytics.has("Game_enter"));
  EXPECT_TRUE(analytics.has("Big_puzzle_enter_2"));
  EXPECT_EQ(UserData::shared()->getRetryCount(), 1);

  ASSERT_TRUE(h.runUntil([&] { return again->play()->board().cols() > 0; }));
  // With no scene waiting on the stack, giving up has to open the map. The flow then notes one
  // call with an empty transition.
  ASSERT_EQ(zorva::SceneStack::globalStack.top(), nullptr);
  again->giveUp();
  EXPECT_TRUE(analytics.has("Game_failed"));
  EXPECT_EQ(analytics.named("Game_failed").back().params.value("reason", std::string()), "exit");
  EXPECT_EQ(flow.maps, std::vector<std::string>{""}) << "no earlier scene waits: a lost level leaves for the map";
}

TEST_F(GameSceneTest, ASavedSceneComesBackWithoutEntryAnimationAndAStateWithoutPuzzleFails) {
  GameScene* g = enter(level(12));
  ASSERT_NE(g, nullptr);
  // The state is held by a reference of the test and carries the very puzzle and play state
  // objects, not copies of them.
  engine::RefPtr<zorva::SceneState> saved(g->getState());
  EXPECT_EQ(saved->getObject("puzzle"), g->getPuzzle());
  EXPECT_EQ(saved->getObject("state"), g->gameState());

  auto* restored = static_cast<GameScene*>(saved->restore());
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(restored->isRestored());
  // A saved play state makes the rebuilt scene count as a restart, although nobody pressed
  // restart.
  EXPECT_TRUE(restored->isRestartScene());  // a play state had been saved
  h.runScene(restored);
  // A single frame must do: the restored scene skips the entry, so its tiles stand on their cells
  // at once, without a shield.
  h.step();
  EXPECT_FALSE(restored->isInitAnimating());
  EXPECT_EQ(restored->touchShield(), nullptr);
  EXPECT_TRUE(zorva::findChildById<engine::Node>(restored, "top")->isVisible());
  const int id = restored->play()->board().tilesInGridOrder().front();
  const IVec2 cell = restored->play()->board().tile(id).cell;
  EXPECT_FLOAT_EQ(restored->getTile(cell)->getPosition().x, restored->cellCenter(cell).x);
  EXPECT_EQ(restored->gameState()->score, 0);  // the level starts again

  // A state made without a scene has no puzzle to build from, and restore answers null.
  engine::RefPtr<zorva::SceneState> empty(zorva::makeState<GameScene>());
  EXPECT_EQ(empty->restore(), nullptr);
}

TEST_F(GameSceneTest, BadInputIsRefusedSafely) {
  GameScene* g = enter(level(12));
  ASSERT_NE(g, nullptr);
  // The back key while the board animates is swallowed; during play it opens the pause menu.
  h.pressBack();
  EXPECT_EQ(flow.pauses, 0);
  waitUntilPlayable(g);
  // A tap beside every tile, and a drag longer than a cell, select nothing.
  h.tap({2, 2});
  const int id = g->play()->board().tilesInGridOrder().front();
  const engine::Vec2 at = g->cellCenter(g->play()->board().tile(id).cell);
  // The finger ends two cells to the right of where it went down. That is too far to count as a
  // tap, so even the tile it started on stays unselected.
  h.drag(at, at + engine::Vec2{g->metrics().cellWidth * 2, 0}, 4);
  EXPECT_EQ(g->play()->selected(), -1);
  // A second finger is not heard while the first is down.
  const std::vector<TilePair> pairs = g->play()->board().autoFindMatchs();
  h.touchDown(g->cellCenter(g->play()->board().tile(pairs[0].first).cell), 0);
  h.touchDown(g->cellCenter(g->play()->board().tile(pairs[0].second).cell), 1);
  // The second finger lifts first. Were it heard, its tile would be selected or matched; instead
  // only the first finger's tile is selected.
  h.touchUp(g->cellCenter(g->play()->board().tile(pairs[0].second).cell), 1);
  h.touchUp(g->cellCenter(g->play()->board().tile(pairs[0].first).cell), 0);
  EXPECT_EQ(g->play()->selected(), pairs[0].first);
  h.pressBack();
  EXPECT_EQ(flow.pauses, 1);
  EXPECT_FALSE(g->play()->isUpdateRunning());
  // The clock stands still until the menu leaves.
  const float left = g->gameState()->timeLeft;
  h.advance(1);
  EXPECT_FLOAT_EQ(g->gameState()->timeLeft, left);
  // Taking the menu off the scene is the signal to go on: the test only removes the node and calls
  // nothing else on the scene.
  flow.menu->removeFromParent();
  EXPECT_TRUE(g->play()->isUpdateRunning());

  // A record that cannot be played leaves the running scene as it is.
  engine::RefPtr<Puzzle> broken(new Puzzle());
  broken->release();
  engine::Scene* before = h.runningScene();
  broken->startPlay();
  h.step(30);
  EXPECT_EQ(h.runningScene(), before);
}

TEST_F(GameSceneTest, OnlyARecordStillToReadPutsUpTheLoadingOverlayAndItIsAlwaysTakenDown) {
  using zorva::exp::LoadingLayer;
  // Right after the start the overlay is either absent or already leaving, never left standing.
  auto overlays = [](engine::Scene* s) {
    // First: an overlay stands. Second: one is on its way out under its closing name.
    return std::pair{s->getChildByName(LoadingLayer::kNodeName) != nullptr,
                     s->getChildByName(LoadingLayer::kClosingName) != nullptr};
  };
  struct Case {
    const char* what;
    bool loaded, playable;
  };
  // The first start reads level 12's record, so the second finds it held.
  for (const Case c : {Case{"record read from its package", false, true}, Case{"held record", true, true},
                       Case{"record that cannot be read", false, false}}) {
    SCOPED_TRACE(c.what);
    Puzzle* p = c.playable ? level(12) : nullptr;
    // Lives for the whole round, because p is a plain pointer and would not keep the broken puzzle
    // alive.
    engine::RefPtr<Puzzle> broken;
    if (!p) {
      broken = new Puzzle();
      broken->release();
      p = broken.get();
    }
    // Drops the record if an earlier test left it loaded, so that this start really has to read
    // it.
    if (c.playable && !c.loaded) p->releaseData();
    if (c.loaded) {
      ASSERT_NE(p->getData(), nullptr);
    }
    h.runScene(engine::Scene::create());
    h.step();
    engine::Scene* before = h.runningScene();
    p->startPlay();
    // The overlay is already closing when startPlay returns if a record had to be read, including
    // the one that fails. A held record puts up none: the pairs are (false, true) and (false,
    // false).
    EXPECT_EQ(overlays(before), std::pair(false, !c.loaded));
    if (c.playable) {
      EXPECT_TRUE(h.runUntil([&] { return GameScene::getCurrent() != nullptr; }));
    } else {
      h.advance(1);
      // After a failed read the old scene goes on running, and a second later the overlay has left
      // it completely.
      EXPECT_EQ(h.runningScene(), before);
      EXPECT_EQ(overlays(before), std::pair(false, false));
    }
  }
}

// Counts the tile-skin switches it hears, into a counter that outlives it.
class SkinCountingScene : public GameScene {
 public:
  // Must point to a counter before a skin switch can reach the scene, since the handler writes
  // through it unchecked. The handler also leaves out the base class's work, so no board is
  // re-dressed in this test.
  int* heard = nullptr;
  void onTileChanged() override { ++*heard; }
};

TEST_F(GameSceneTest, TheSceneHearsTileSkinSwitchesOnlyWhileOnStage) {
  SkinManager* skins = SkinManager::shared();
  const TileSkin* original = skins->getActiveTileSkin();
  // Takes the skin at index 1, or index 2 if 1 is already active, so that activating it is a real
  // switch.
  const TileSkin* other = &skins->getTileSkins()[original == &skins->getTileSkins()[1] ? 2 : 1];
  int heard = 0;
  engine::RefPtr<SkinCountingScene> scene(zorva::create<SkinCountingScene>(ownLevel(2, 2, 60), false,
                                                                            static_cast<GameState*>(nullptr)));
  ASSERT_NE(scene.get(), nullptr);
  scene->heard = &heard;
  skins->setActive(other);
  // The scene exists but has not entered the stage, so the first switch passes it by.
  EXPECT_EQ(heard, 0);  // made but not yet shown
  h.runScene(scene.get());
  h.step();
  skins->setActive(original);
  EXPECT_EQ(heard, 1);
  // Held past its exit, so a listener left behind would be heard here.
  h.runScene(engine::Scene::create());
  h.step(2);
  // The RefPtr keeps the scene alive after its exit. A listener that outlived the exit would raise
  // the count on the two switches below; the second of them also brings the first skin back.
  ASSERT_FALSE(scene->isRunning());
  skins->setActive(other);
  skins->setActive(original);
  EXPECT_EQ(heard, 1);
}

// ---- The level's tile skin and the change tool

class TileSkinSceneTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    // The skin manager is shared by the whole process, so the note of which puzzle owns the skin
    // must be reset before and after each test.
    skins()->skinPuzzleId = -1;
    // Skin 5 is not an expected result in the table of level skins, so a level that chose nothing
    // would be noticed.
    skins()->setActive(&skins()->getTileSkins()[5]);
  }
  void TearDown() override {
    skins()->skinPuzzleId = -1;
    GameSceneTest::TearDown();
  }
  static SkinManager* skins() { return SkinManager::shared(); }
  static int activeSkin() { return skins()->getIndex(skins()->getActiveTileSkin()); }

  // The board's tile sprites in grid order with their faces and cells.
  struct Dressed {
    std::vector<TileSprite*> sprites;
    std::vector<int> faces;
    std::vector<IVec2> cells;
  };
  static Dressed dressed(GameScene* g) {
    Dressed d;
    for (int id : g->play()->board().tilesInGridOrder()) {
      TileSprite* s = g->getTile(g->play()->board().tile(id).cell);
      // A cell without a sprite adds null, -1 and cell (-1, -1), so the three lists keep the same
      // length and order.
      d.sprites.push_back(s);
      d.faces.push_back(s ? s->type : -1);
      d.cells.push_back(s ? s->cell : IVec2{-1, -1});
    }
    return d;
  }

  struct BuyRecorder : PlayListener {
    void onBuyTool(VirtualItemType t) override { offers.push_back(t); }
    std::vector<VirtualItemType> offers;
  };
};

TEST_F(TileSkinSceneTest, EachLevelGetsItsOwnSkinFromItsNumberOrItsRecord) {
  struct Case {
    const char* what;
    int shippedLevel;  // global index, -1 for a level of our own
    int ownSkin;       // the record's "tileSkin" for a level of our own
    int skin;
    bool logged;
  };
  // Three shipped levels follow the rule by number. Levels of our own have no world and count as
  // number 0, which gives skin 0, unless the record names a skin. Skin 31 lies past the end, so it
  // falls back to 0 and leaves a log line.
  const Case cases[] = {
      {"level 1", 0, -1, 24, false},
      {"level 2", 1, -1, 3, false},
      {"level 3", 2, -1, 23, false},
      {"no world: number 0", -1, -1, 0, false},
      {"the record's own skin, one the rule never picks", -1, 16, 16, false},
      {"a skin past the catalogue falls back to the rule", -1, 31, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the owner note, so a skin kept for one case's level is not carried into the next.
    skins()->skinPuzzleId = -1;
    engine::logcap::clear();
    Puzzle* p = c.shippedLevel >= 0 ? level(c.shippedLevel) : ownLevel(4, 4, 60);
    // Set between making the level and entering it, since the entry is where the skin is chosen.
    if (c.shippedLevel < 0) p->getData()->tileSkin = c.ownSkin;
    ASSERT_NE(enter(p), nullptr);
    EXPECT_EQ(activeSkin(), c.skin);
    bool logged = false;
    for (const auto& l : h.log()) logged = logged || l.text.find("names tile skin") != std::string::npos;
    EXPECT_EQ(logged, c.logged);
  }
}

TEST_F(TileSkinSceneTest, TheChangeToolReDressesTheBoardAndTheLevelKeepsThatSkinThroughARestart) {
  CoinManager::shared()->setInt(kChange, 2);
  Puzzle* p = level(1);
  GameScene* g = enter(p);
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  // The change must start from the level's own skin 3; otherwise the check for a different skin
  // below would prove nothing.
  ASSERT_EQ(activeSkin(), 3);
  const Dressed before = dressed(g);
  const int usedBefore = UserData::shared()->getChangeUsed(p);
  g->onChangeClick();
  // The tool acts within the click, so skin, item count and usage record are read without running
  // a frame.
  const int changed = activeSkin();
  EXPECT_NE(changed, 3);
  EXPECT_EQ(CoinManager::shared()->getCount(kChange), 1);
  EXPECT_EQ(g->gameState()->changeCount, 1);
  EXPECT_EQ(UserData::shared()->getChangeUsed(p), usedBefore + 1);
  // Fresh sprites with the same faces in the same cells, every face flipping.
  const Dressed after = dressed(g);
  EXPECT_EQ(after.faces, before.faces);
  EXPECT_EQ(after.cells, before.cells);
  // Looks at the flip in the middle: 0.05 s in, each face is narrower than 0.9 of its width.
  h.advance(0.05f);
  for (size_t i = 0; i < after.sprites.size(); ++i) {
    ASSERT_NE(after.sprites[i], nullptr);
    // Different addresses show that the sprites were replaced and not merely given a new picture.
    EXPECT_NE(after.sprites[i], before.sprites[i]);
    EXPECT_LT(after.sprites[i]->faceSprite()->getScaleX(), 0.9f);
  }
  EXPECT_FALSE(g->play()->board().pairList().empty());
  // A restart of the same level keeps the changed skin; the next level gets its own again.
  g->restart();
  // Waits for a scene other than the old one and for its board, because the skin is checked after
  // the restart has built it.
  ASSERT_TRUE(h.runUntil([&] {
    GameScene* r = GameScene::getCurrent();
    return r && r != g && r->play()->board().cols() > 0;
  }));
  EXPECT_EQ(activeSkin(), changed);
  ASSERT_NE(enter(level(2)), nullptr);
  EXPECT_EQ(activeSkin(), 23);
}

TEST_F(TileSkinSceneTest, ASkinChangeKeepsSelectionHintAndTheNodesRidingOnTiles) {
  GameScene* g = enter(ownLevel(4, 4, 60));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  g->play()->pressHint();
  const TilePair hinted = g->play()->hint();
  ASSERT_GE(hinted.first, 0);
  // Ends up with the last tile in grid order that is not hinted. Tapping a hinted tile would mix
  // the hint with the selection, and the test wants to see both survive side by side.
  int chosen = -1;
  for (int id : g->play()->board().tilesInGridOrder())
    if (id != hinted.first && id != hinted.second) chosen = id;
  tapTile(g, chosen);
  ASSERT_EQ(g->play()->selected(), chosen);
  const IVec2 selectedCell = g->play()->board().tile(chosen).cell;
  // A stand-in for a tool node: it rides on the tile and keeps running.
  engine::Node* rider = engine::Node::create();
  rider->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
  g->getTile(selectedCell)->addChild(rider, 5);
  // The skin is switched at the manager and not by the tool, so the scene's listener alone does
  // the re-dressing and no item is needed.
  skins()->setActive(&skins()->getTileSkins()[9]);
  TileSprite* sel = g->getTile(selectedCell);
  ASSERT_NE(sel, nullptr);
  EXPECT_TRUE(sel->hasSelection());
  EXPECT_EQ(rider->getParent(), sel);
  // The action must still be there: moving the rider to the fresh sprite may not stop what it was
  // doing.
  EXPECT_EQ(rider->runningActionCount(), 1u);
  for (int id : {hinted.first, hinted.second}) EXPECT_TRUE(g->getTile(g->play()->board().tile(id).cell)->hinting);
  // The level keeps the skin it was re-dressed in.
  EXPECT_EQ(skins()->skinPuzzleId, g->gameState()->getPuzzleId());
}

TEST_F(TileSkinSceneTest, WithoutAChangeItemTheOfferOpensAndNothingChanges) {
  CoinManager::shared()->setInt(kChange, 0);
  GameScene* g = enter(ownLevel(4, 4, 60));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  BuyRecorder buy;
  g->setObserver(&buy);
  const Dressed before = dressed(g);
  const int skin = activeSkin();
  g->onChangeClick();
  EXPECT_EQ(buy.offers, std::vector<VirtualItemType>{kChange});
  EXPECT_EQ(activeSkin(), skin);
  // The very same sprites in the same order: the board was not rebuilt.
  EXPECT_EQ(dressed(g).sprites, before.sprites);
  EXPECT_EQ(CoinManager::shared()->getCount(kChange), 0);
  EXPECT_EQ(g->gameState()->changeCount, 0);
  // Play stands still once the offer has been asked for.
  EXPECT_FALSE(g->play()->isUpdateRunning());
  // The recorder is a local of this test, so the scene must let go of it before it goes out of
  // scope.
  g->setObserver(nullptr);
}

TEST_F(TileSkinSceneTest, TheChangeToolWaitsForTheEntryAnimationAndSpendsNothingMeanwhile) {
  CoinManager::shared()->setInt(kChange, 1);
  GameScene* g = enter(ownLevel(4, 4, 60));
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(g->isInitAnimating());
  const int skin = activeSkin();
  // The click is dropped, not kept for later: skin and item are unchanged. The second click after
  // the entry is the one that spends the item.
  g->onChangeClick();
  EXPECT_EQ(activeSkin(), skin);
  EXPECT_EQ(CoinManager::shared()->getCount(kChange), 1);
  waitUntilPlayable(g);
  g->onChangeClick();
  EXPECT_NE(activeSkin(), skin);
  EXPECT_EQ(CoinManager::shared()->getCount(kChange), 0);
}

TEST_F(TileSkinSceneTest, TheChangeToolWalksEverySkinOnceBeforeItStartsAgain) {
  // Thirty changes to visit the other skins and one more for the new round; the last check finds
  // the store empty.
  CoinManager::shared()->setInt(kChange, 31);
  GameScene* g = enter(ownLevel(4, 4, 600));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  const int first = activeSkin();
  std::vector<int> seen;
  for (int i = 0; i < 30; ++i) {
    g->onChangeClick();
    seen.push_back(activeSkin());
  }
  std::vector<int> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  // After sorting, equal skins would be neighbours and unique would return an earlier end.
  // Together with the count of zero for the first skin, this shows 30 different skins besides it.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), first), 0);
  g->onChangeClick();
  // The 31st change starts a new round. Even there it must not give the skin that is already
  // showing.
  EXPECT_NE(activeSkin(), seen.back());
  EXPECT_EQ(CoinManager::shared()->getCount(kChange), 0);
}

TEST_F(TileSkinSceneTest, ABoardBeforeItsBuildIgnoresASkinChange) {
  engine::RefPtr<GameScene> scene(
      zorva::create<GameScene>(ownLevel(2, 2, 60), false, static_cast<GameState*>(nullptr)));
  ASSERT_NE(scene.get(), nullptr);
  // Called by hand on a scene that was never run and has no sprites yet. The owner note stays at
  // -1, so nothing was claimed for this puzzle.
  scene->onTileChanged();
  EXPECT_EQ(skins()->skinPuzzleId, -1);
}

TEST_F(GameSceneTest, AnItemFlyInCreditsAtOnceAndOnlyShowsTheFlightToItsButton) {
  CoinManager::shared()->setInt(kWand, 2);
  GameScene* g = enter(ownLevel(4, 4, 60));
  ASSERT_NE(g, nullptr);
  engine::Node* button = findToolButton(g, kWand);
  ASSERT_NE(button, nullptr);
  const engine::Size bs = button->getContentSize();
  // Taken in world space, because the icon later ends up under a different parent than the button.
  const engine::Vec2 target = button->convertToWorldSpace({bs.width / 2, bs.height / 2});
  // An icon inside a popup-like holder away from the button.
  engine::Node* holder = engine::Node::create();
  // Offset from the scene's origin, so the icon's own position differs from its place in the
  // scene. Moving it to the scene without converting would make it jump.
  holder->setPosition(200, 900);
  g->addChild(holder, 500);
  engine::Node* icon = engine::Node::create();
  holder->addChild(icon);
  const engine::Vec2 start = icon->convertToWorldSpace({0, 0});
  showCollectAnimation(icon, kWand, 1, kWayIaa);
  EXPECT_EQ(CoinManager::shared()->getCount(kWand), 3);  // credited before the flight
  // The icon now hangs on the scene itself, above the popup, and still stands at the same spot on
  // the screen.
  ASSERT_EQ(icon->getParent(), g);
  EXPECT_EQ(icon->getLocalZOrder(), 1000);
  EXPECT_EQ(g->convertToWorldSpace(icon->getPosition()), start);
  // Keeps the icon alive after the flight removes it, so its last position and scale can still be
  // read.
  const engine::RefPtr<engine::Node> held(icon);
  // Still flying at 0.6 s, gone at 0.8 s. The count stays at 3 to the end, so landing does not pay
  // a second time.
  h.advance(0.6f);
  EXPECT_EQ(icon->getParent(), g);
  h.advance(0.2f);
  EXPECT_EQ(icon->getParent(), nullptr);
  // It left from the button's centre, at half size.
  EXPECT_EQ(g->convertToWorldSpace(icon->getPosition()), target);
  EXPECT_FLOAT_EQ(icon->getScale(), 0.5f);
  EXPECT_EQ(CoinManager::shared()->getCount(kWand), 3);
}

TEST_F(GameSceneTest, AFlyInCutShortByLeavingTheSceneHasPaidOnceAndNeverAgain) {
  CoinManager::shared()->setInt(kHints, 0);
  GameScene* g = enter(ownLevel(4, 4, 60));
  ASSERT_NE(g, nullptr);
  engine::Node* icon = engine::Node::create();
  g->addChild(icon);
  showCollectAnimation(icon, kHints, 3, kWayCoinBuy);
  h.advance(0.3f);
  // Leaves in the middle of the flight. The three hints were credited at the start, so they are
  // neither lost nor paid again in the two seconds after.
  h.runScene(engine::Scene::create());
  h.advance(2);
  EXPECT_EQ(CoinManager::shared()->getCount(kHints), 3);
  // Without a level scene the credit still lands and the icon stays where it is.
  engine::Node* stray = engine::Node::create();
  h.runningScene()->addChild(stray);
  showCollectAnimation(stray, kHints, 1, kWayIaa);
  // 3 + 1 = 4: with no button to fly to, only the credit happens.
  EXPECT_EQ(CoinManager::shared()->getCount(kHints), 4);
  EXPECT_EQ(stray->getParent(), h.runningScene());
}

TEST(GameSceneSkinChoiceTest, TheChangeToolOffersOnlySkinsThatHoldEveryFaceOnTheBoard) {
  auto skin = [](int faces) {
    TileSkin s;
    s.tileCount = faces;
    s.path = "res/tiles/x";
    return s;
  };
  const std::vector<TileSkin> catalogue = {skin(32), skin(20), skin(0), skin(32), skin(24)};
  struct Case {
    int highestFace;
    std::vector<int> offered;
  };
  // A skin with n faces holds faces up to n: for 20 the skin with 20 faces is still offered, for
  // 21 it drops out. The skin at index 2 has no faces and is left out even for face 0. Face 33 is
  // more than any of them holds, so the list is empty.
  const Case cases[] = {
      {0, {0, 1, 3, 4}}, {20, {0, 1, 3, 4}}, {21, {0, 3, 4}}, {24, {0, 3, 4}}, {32, {0, 3}}, {33, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameScene::skinsShowingFaces(catalogue, c.highestFace), c.offered) << c.highestFace;
}

TEST_F(GameSceneTest, WithoutAnInstalledFlowALevelEndsWithALogLine) {
  // Takes out the double that the fixture has just installed, so the scene finds no flow at all.
  // The level must still complete; the missing dialog only leaves a line in the log.
  playflow::install(nullptr);
  GameScene* g = enter(ownLevel(2, 2, 60));
  ASSERT_NE(g, nullptr);
  playToTheEnd(g);
  ASSERT_TRUE(h.runUntil([&] { return g->play()->isLevelComplete(); }, 10));
  bool logged = false;
  for (const auto& l : h.log()) logged = logged || l.text.find("[GameScene] no level-complete dialog") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(GameSceneStarsTest, StarsRiseFromEveryPathCellOnceInTheOrderOfItsLastVisit) {
  ConnectPath two;
  two.addLine(ConnectLine({0, 0}, {1, 0}));
  EXPECT_EQ(GameScene::getStarsPosition(two), (std::vector<IVec2>{{0, 0}, {1, 0}}));
  ConnectPath corner;
  corner.addLine(ConnectLine({0, 0}, {0, 2}));
  corner.addLine(ConnectLine({0, 2}, {3, 2}));
  const std::vector<IVec2> s = GameScene::getStarsPosition(corner);
  // The lines cover 3 and 4 cells, 7 in all; (0, 2) belongs to both and counts once, which leaves
  // 6.
  EXPECT_EQ(s.size(), 6u);  // the corner cell once
  EXPECT_EQ(s.front(), (IVec2{0, 0}));
  EXPECT_EQ(s.back(), (IVec2{3, 2}));
}

}  // namespace

// ---- The tool bar and the tile tools on screen

class GameSceneToolsTest : public GameSceneTest {
 protected:
  // A level of our own with the given tile tools; q is the remote "play_question_switch".
  Puzzle* toolLevel(int cols, int rows, int seconds, ToolConfig bomb, ToolConfig clear = {}, ToolConfig secret = {},
                    int q = 0) {
    // The stub ignores the key it is asked for and answers q each time. It is set before the level
    // is entered, so the value is there when the scene asks.
    engine::java::JavaRegistry::instance().define(mellix::kJavaClass, "getIntConfig", "(Ljava/lang/String;)I",
                                                  [q](const auto&) { return engine::java::JValue{int32_t{q}}; });
    Puzzle* p = ownLevel(cols, rows, seconds, bomb);
    // Added to the record before the entry, when the board has not yet been dealt its tools.
    p->getData()->clearConfig = clear;
    p->getData()->secretConfig = secret;
    return p;
  }

  static void setCount(VirtualItemType type, int n) {
    CoinManager::shared()->setInt(type, n);
    // Follows the write, so that whoever is told of the change reads the new count.
    CoinManager::shared()->notifyChanged(type);
  }
  static int count(VirtualItemType type) { return CoinManager::shared()->getCount(type); }

  // Presses a tool's button with a touch, then lets the clicks' mute pass.
  void press(GameScene* g, VirtualItemType type) {
    GameToolButton* b = g->getToolButton(type);
    ASSERT_NE(b, nullptr);
    b->setVisible(true);  // the wand shows only from the 21st finished level on
    h.tapNode(b);
    // Clicks are muted for a while after a press; without this wait a second press in the same
    // test would be swallowed.
    h.advance(0.6f);
  }

  bool loggedText(const std::string& text) const {
    for (const auto& l : h.log())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }

  // The first such tile in grid order, or -1 when the board has none; tests assert the result
  // before using it as an index.
  static int tileWith(const Board& b, ToolKind kind) {
    for (int id : b.tilesInGridOrder())
      if (b.tile(id).tool == kind) return id;
    return -1;
  }

  static TileSprite* spriteOf(GameScene* g, int tile) {
    // Found through the tile's present cell. After a shuffle a new call is needed to get the
    // sprite of the same tile.
    return dynamic_cast<TileSprite*>(g->getTile(g->play()->board().tile(tile).cell));
  }

  // Starts the clock with a pair that carries no tool.
  void startClock(GameScene* g) {
    waitUntilPlayable(g);
    const Board& b = g->play()->board();
    // Tool tiles are spared so that the tools under test stay on the board. One pair is matched
    // and leaves; if there is none, the failure is noted and the test goes on.
    for (const TilePair& p : g->play()->board().autoFindMatchs())
      if (b.tile(p.first).tool == ToolKind::None && b.tile(p.second).tool == ToolKind::None) {
        tapTile(g, p.first);
        tapTile(g, p.second);
        h.step(20);
        return;
      }
    ADD_FAILURE() << "no pair without a tool";
  }
};

TEST_F(GameSceneToolsTest, TheBadgesFollowTheItemStore) {
  GameScene* g = enter(ownLevel(4, 4, 120));
  ASSERT_NE(g, nullptr);
  GameToolButton* b = g->getToolButton(kHints);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->countLabel(), nullptr);
  // The cases build on each other, as they change one and the same badge: the 5 is expected in
  // size 24 only because 12 came before it. The plus sign, in contrast, follows the count alone.
  struct Case {
    int count;
    const char* text;
    float fontSize;
    bool plus;
  };
  // The font shrinks for two digits and stays small after.
  for (const Case c : {Case{0, "", 30, true}, Case{3, "3", 30, false}, Case{12, "12", 24, false},
                       Case{5, "5", 24, false}, Case{0, "", 24, true}, Case{150, "150", 24, false}}) {
    setCount(kHints, c.count);
    EXPECT_EQ(b->countLabel()->getString(), c.text) << c.count;
    EXPECT_EQ(zorva::getFontSize(b->countLabel()), c.fontSize) << c.count;
    EXPECT_EQ(b->plusIcon() != nullptr, c.plus) << c.count;
  }
  // Another tool's change leaves the badge alone.
  setCount(kRefresh, 7);
  EXPECT_EQ(b->countLabel()->getString(), "150");
  EXPECT_EQ(g->getToolButton(kRefresh)->countLabel()->getString(), "7");
  EXPECT_EQ(g->getToolButton(static_cast<VirtualItemType>(kCoins)), nullptr);
}

TEST_F(GameSceneToolsTest, TheHintButtonSpendsOneAndShowsOnePairWithItsPathAndLights) {
  GameScene* g = enter(ownLevel(4, 4, 120));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  setCount(kHints, 2);
  press(g, kHints);
  EXPECT_EQ(count(kHints), 1);
  EXPECT_EQ(g->gameState()->hintCount, 1);
  EXPECT_EQ(g->getToolButton(kHints)->countLabel()->getString(), "1");
  const TilePair first = g->play()->hint();
  ASSERT_GE(first.first, 0);
  EXPECT_TRUE(spriteOf(g, first.first)->hinting);
  EXPECT_TRUE(spriteOf(g, first.second)->hinting);
  ASSERT_NE(g->hintPath(), nullptr);
  ASSERT_NE(g->hintLights(), nullptr);
  // One light for each of the two hinted tiles.
  EXPECT_EQ(g->hintLights()->getChildrenCount(), 2);
  EXPECT_GT(g->hintPath()->getChildrenCount(), 0);

  // A second hint replaces the first drawing; the last item goes.
  press(g, kHints);
  EXPECT_EQ(count(kHints), 0);
  EXPECT_TRUE(g->getToolButton(kHints)->plusIcon() != nullptr);
  int drawings = 0;
  // Counts by name over all children, since hintPath() would give one drawing even if the old one
  // had been left behind.
  for (engine::Node* c : g->getChildren()) drawings += c->getName() == "hint_path";
  EXPECT_EQ(drawings, 1);

  // None left: the offer would open; without one installed play goes on and nothing is spent.
  tooloffer::install(nullptr);
  engine::logcap::clear();
  press(g, kHints);
  EXPECT_EQ(count(kHints), 0);
  // Still 2 from the presses that spent an item: the refused press is not counted as a hint.
  EXPECT_EQ(g->gameState()->hintCount, 2);
  EXPECT_TRUE(loggedText("[ToolOffer] no tool offer is installed; item 2 is not offered"));

  // Matching the hinted pair takes the drawing away.
  const TilePair hinted = g->play()->hint();
  // The refused press left the second hint standing, so its pair can be played here.
  tapTile(g, hinted.first);
  tapTile(g, hinted.second);
  h.step(20);
  EXPECT_EQ(g->hintPath(), nullptr);
  EXPECT_EQ(g->hintLights(), nullptr);
}

TEST_F(GameSceneToolsTest, TheRefreshButtonClearsTheSelectionAndShufflesOnce) {
  GameScene* g = enter(ownLevel(4, 4, 120));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  setCount(kRefresh, 1);
  struct Shuffles : PlayListener {
    int n = 0;
    void onTilesShuffled() override { ++n; }
  } heard;
  g->setObserver(&heard);
  const int tile = g->play()->board().tilesInGridOrder().front();
  tapTile(g, tile);
  ASSERT_EQ(g->play()->selected(), tile);
  press(g, kRefresh);
  EXPECT_EQ(g->play()->selected(), -1);
  // The tile may have a new cell by now, so its sprite is looked up afresh.
  EXPECT_FALSE(spriteOf(g, tile)->hasSelection());
  EXPECT_EQ(heard.n, 1);
  EXPECT_EQ(count(kRefresh), 0);
  EXPECT_EQ(g->gameState()->refreshCount, 1);
  // With none left nothing shuffles.
  h.settle();
  // The board has settled first. Otherwise the press could be refused because the shuffle is
  // running and not because the store is empty.
  press(g, kRefresh);
  EXPECT_EQ(heard.n, 1);
  EXPECT_EQ(g->gameState()->refreshCount, 1);
  g->setObserver(nullptr);
}

TEST_F(GameSceneToolsTest, ToolsPressedWhileTheBoardIsBusySpendNothing) {
  GameScene* g = enter(ownLevel(4, 4, 120));
  ASSERT_NE(g, nullptr);
  setCount(kHints, 3);
  setCount(kRefresh, 3);
  // During the entry animation.
  ASSERT_TRUE(g->isInitAnimating());
  // The button is tapped directly, because press() would run another 0.6 s and the entry would be
  // over.
  g->getToolButton(kHints)->setVisible(true);
  h.tapNode(g->getToolButton(kHints));
  EXPECT_EQ(count(kHints), 3);
  waitUntilPlayable(g);
  // During a shuffle: the refresh's own shuffle blocks a second refresh and the hint.
  press(g, kRefresh);
  EXPECT_EQ(count(kRefresh), 2);
  // Makes sure the shuffle is still going after press() has let its 0.6 s pass; the refused taps
  // below depend on that.
  ASSERT_TRUE(g->play()->touchesBlocked() || g->touchShield());
  g->getToolButton(kRefresh)->setVisible(true);
  h.tapNode(g->getToolButton(kRefresh));
  h.tapNode(g->getToolButton(kHints));
  // One refresh was spent on the shuffle that runs; the two taps during it cost nothing.
  EXPECT_EQ(count(kRefresh), 2);
  EXPECT_EQ(count(kHints), 3);
  h.settle();
  // Two tools in one frame: each acts once, in the order pressed.
  waitUntilPlayable(g);
  // Lets the mute after the last taps pass, so both tools can hear the next ones.
  h.advance(0.6f);
  g->getToolButton(kHints)->setVisible(true);
  // Both centres are worked out first, so that no frame runs between the two taps.
  engine::Vec2 hint = g->getToolButton(kHints)->convertToWorldSpace(
      {g->getToolButton(kHints)->getContentSize().width / 2, g->getToolButton(kHints)->getContentSize().height / 2});
  engine::Vec2 refresh = g->getToolButton(kRefresh)->convertToWorldSpace(
      {g->getToolButton(kRefresh)->getContentSize().width / 2, g->getToolButton(kRefresh)->getContentSize().height / 2});
  // Both taps are complete before the next frame. The hint goes first: it spends 3 to 2, then the
  // refresh spends 2 to 1, before its shuffle could block anything.
  h.touchDown(hint, 0);
  h.touchUp(hint, 0);
  h.touchDown(refresh, 0);
  h.touchUp(refresh, 0);
  h.step();
  EXPECT_EQ(count(kHints), 2);
  EXPECT_EQ(count(kRefresh), 1);
  h.settle();
  EXPECT_GE(count(kHints), 0);
  EXPECT_GE(count(kRefresh), 0);
}

TEST_F(GameSceneToolsTest, ABombShowsItsClockWarnsAndExplodesIntoTheFailFlow) {
  ToolConfig bomb;
  bomb.enable = true;
  bomb.cnt = 1;
  bomb.tm = 10;
  GameScene* g = enter(toolLevel(6, 6, 120, bomb));
  ASSERT_NE(g, nullptr);
  const int tile = tileWith(g->play()->board(), ToolKind::Bomb);
  ASSERT_GE(tile, 0);
  TileSprite* s = spriteOf(g, tile);
  ASSERT_TRUE(s->hasBomb());
  auto* node = dynamic_cast<Bomb*>(s->getTool());
  ASSERT_NE(node->ring(), nullptr);
  // The ring shows the part of the bomb's time that has passed, turned round by nothing yet: full
  // at the start, as the clock waits for the first tap.
  EXPECT_EQ(node->ring()->getPercentage(), 100.f);  // nothing has passed before the first tap
  startClock(g);
  h.advance(4.5f);
  // A reference to the clock in the model, so it follows the frames that run below.
  const BombClock& clock = g->play()->board().tile(tile).bomb;
  // Half a percent of 10 s is 0.05 s, enough for the ring to lag the clock by a frame or so.
  EXPECT_NEAR(node->ring()->getPercentage(), clock.passedPercent(), 0.5f);
  EXPECT_EQ(node->warningLight(), nullptr);
  ASSERT_TRUE(h.runUntil([&] { return clock.warning; }, 6));
  EXPECT_NE(node->warningLight(), nullptr);
  // At zero the bomb leaves its tile, the explosion plays and leaves, and the countdown opens.
  ASSERT_TRUE(h.runUntil([&] { return !s->hasBomb(); }, 3));
  // Explosions are spine animations placed directly on the scene, so counting that kind of child
  // finds them.
  auto spines = [&] {
    int n = 0;
    for (engine::Node* c : g->getChildren()) n += dynamic_cast<zorva::SpineAnimation*>(c) != nullptr;
    return n;
  };
  EXPECT_EQ(spines(), 1);
  EXPECT_NE(g->touchShield(), nullptr);
  h.advance(1.2f);
  // The countdown opens after the explosion has had time to play, and it is told that a bomb ended
  // the level.
  EXPECT_EQ(flow.countdowns, std::vector<int>{GameScene::kFailModeBomb});
  EXPECT_TRUE(h.runUntil([&] { return spines() == 0; }, 3));
}

TEST_F(GameSceneToolsTest, TheWandRemovesTheBombsWithTheirPartnersAndIsMaskedAfter) {
  ToolConfig bomb;
  bomb.enable = true;
  bomb.cnt = 2;
  bomb.tm = 60;
  GameScene* g = enter(toolLevel(6, 6, 120, bomb));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->play()->bombs().size(), 2u);
  setCount(kWand, 1);
  startClock(g);
  // Counted after the opening pair has left, so that pair does not blur the difference measured
  // below.
  const int tiles = g->play()->board().tilesOnBoard();
  press(g, kWand);
  EXPECT_EQ(count(kWand), 0);
  EXPECT_EQ(g->gameState()->wandCount, 1);
  ASSERT_TRUE(h.runUntil([&] { return !g->play()->isWandActive() && g->play()->bombs().empty(); }, 3));
  h.advance(1.f);
  // Two bombs and a partner for each make 4 tiles.
  EXPECT_EQ(g->play()->board().tilesOnBoard(), tiles - 4);
  // No bomb is left: the wand wears its cover and lock and a press only shows the tip.
  GameToolButton* wand = g->getToolButton(kWand);
  ASSERT_NE(wand->maskSprite(), nullptr);
  EXPECT_TRUE(wand->maskSprite()->isVisible());
  EXPECT_EQ(wand->getIconFrame(), "game/tools_wand_lock.png");
  // Wands are in stock again, so only the mask can be the reason that the next press spends none.
  setCount(kWand, 2);
  press(g, kWand);
  EXPECT_EQ(count(kWand), 2);
  EXPECT_NE(g->getChildByName("bg_tips"), nullptr);
  h.advance(1.5f);
  EXPECT_EQ(g->getChildByName("bg_tips"), nullptr);
  // Every light and burst has left.
  h.advance(2.f);
  // The wand's effects lie at order 1000; a child left at that order would be one that never went
  // away.
  for (engine::Node* c : g->getChildren()) EXPECT_NE(c->getLocalZOrder(), 1000) << c->typeName();
}

TEST_F(GameSceneToolsTest, ALevelWithoutBombsMasksTheWandFromTheStart) {
  GameScene* g = enter(ownLevel(4, 4, 120));
  ASSERT_NE(g, nullptr);
  GameToolButton* wand = g->getToolButton(kWand);
  ASSERT_NE(wand, nullptr);
  ASSERT_NE(wand->maskSprite(), nullptr);
  EXPECT_EQ(wand->getIconFrame(), "game/tools_wand_lock.png");
  // Masking again reuses the cover.
  engine::Sprite* cover = wand->maskSprite();
  g->maskTool(wand);
  // The same node again: a second cover would darken the button further and leave the first one
  // behind.
  EXPECT_EQ(wand->maskSprite(), cover);
}

TEST_F(GameSceneToolsTest, ARocketClearsOneMorePairAndItsFlightLeaves) {
  ToolConfig clear;
  clear.enable = true;
  clear.cnt = 1;
  GameScene* g = enter(toolLevel(6, 6, 120, {}, clear));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  const Board& b = g->play()->board();
  const int rocket = tileWith(b, ToolKind::Clear);
  ASSERT_GE(rocket, 0);
  ASSERT_NE(spriteOf(g, rocket), nullptr);
  EXPECT_TRUE(spriteOf(g, rocket)->hasClear());
  TilePair pair{};
  // The deal decides whether the rocket's tile can be matched straight away. If several pairs
  // contain it, the last one found is used; if none does, the test is skipped.
  for (const TilePair& p : g->play()->board().autoFindMatchs())
    if (p.first == rocket || p.second == rocket) pair = p;
  if (pair.first < 0) {
    GTEST_SKIP() << "the rocket's tile has no open partner on this deal";
  }
  struct Fired : PlayListener {
    // Notes the pair the rocket picked, which the test cannot know in advance.
    TilePair pair{};
    void onRocketFired(int, const TilePair& p) override { pair = p; }
  } heard;
  g->setObserver(&heard);
  const int before = b.tilesOnBoard();
  tapTile(g, pair.first);
  tapTile(g, pair.second);
  h.step(5);
  ASSERT_GE(heard.pair.first, 0);
  int flying = 0;
  // Order 102 is that of the flying parts: two of them, one for each tile of the picked pair.
  for (engine::Node* c : g->getChildren()) flying += c->getLocalZOrder() == 102;
  EXPECT_EQ(flying, 2);
  h.advance(1.5f);
  // The tapped pair and the rocket's pair: 4 tiles in all.
  EXPECT_EQ(b.tilesOnBoard(), before - 4);
  EXPECT_FALSE(b.tile(heard.pair.first).onBoard);
  EXPECT_FALSE(b.tile(heard.pair.second).onBoard);
  h.advance(2.f);
  flying = 0;
  // Besides the flying parts, no spine animation may be left on the scene either.
  for (engine::Node* c : g->getChildren()) flying += c->getLocalZOrder() == 102 || dynamic_cast<zorva::SpineAnimation*>(c);
  EXPECT_EQ(flying, 0);
  g->setObserver(nullptr);
}

TEST_F(GameSceneToolsTest, ASecretCoverOpensWhileItsTileIsChosenAndLeavesWithTheMatch) {
  ToolConfig secret;
  secret.enable = true;
  secret.cnt = 1;
  GameScene* g = enter(toolLevel(4, 4, 120, {}, {}, secret, 2));
  ASSERT_NE(g, nullptr);
  waitUntilPlayable(g);
  const Board& b = g->play()->board();
  const int covered = tileWith(b, ToolKind::Secret);
  ASSERT_GE(covered, 0);
  TileSprite* s = spriteOf(g, covered);
  ASSERT_TRUE(s->hasSecret());
  EXPECT_FALSE(s->isSecretShown());
  tapTile(g, covered);
  EXPECT_TRUE(s->isSecretShown());
  // The second tap takes the choice back, and the cover closes over the tile again. It has not
  // been used up: the tile still has its secret.
  tapTile(g, covered);  // tapped again: deselected
  EXPECT_FALSE(s->isSecretShown());
  EXPECT_TRUE(s->hasSecret());
}

TEST_F(GameSceneToolsTest, AToolButtonIsMadeFromALayoutOnlyForItsFourNames) {
  struct Case {
    const char* xml;
    VirtualItemType type;  // kCoins: no button
  };
  // The layout name for the wand's button is "bomb"; the name "wand" is unknown and gives no
  // button, just like a missing or empty name. Each refusal must leave a log line.
  const Case cases[] = {
      {"<GameToolButton t=\"change\"/>", kChange}, {"<GameToolButton t=\"hints\"/>", kHints},
      {"<GameToolButton t=\"refresh\"/>", kRefresh}, {"<GameToolButton t=\"bomb\"/>", kWand},
      {"<GameToolButton t=\"wand\"/>", kCoins},      {"<GameToolButton/>", kCoins},
      {"<GameToolButton t=\"\"/>", kCoins},
  };
  engine::Scene* scene = engine::Scene::create();
  h.runScene(scene);
  zorva::CustomNodeMaker maker;
  for (const Case& c : cases) {
    engine::logcap::clear();
    engine::Node* n = maker.makeNode(scene, zorva::xmlTextToJson(c.xml, nullptr));
    auto* b = dynamic_cast<GameToolButton*>(n);
    if (c.type == kCoins) {
      EXPECT_EQ(b, nullptr) << c.xml;
      EXPECT_TRUE(loggedText("[Layout] GameToolButton")) << c.xml;
      continue;
    }
    ASSERT_NE(b, nullptr) << c.xml;
    EXPECT_EQ(b->getItemType(), c.type);
    EXPECT_EQ(b->getContentSize(), engine::Size(126, 68));
    EXPECT_EQ(b->getIconFrame(), GameToolButton::iconOf(c.type));
  }
}
