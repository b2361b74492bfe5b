#include "game/play/level_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/play/board.h"
#include "game/play/level_play.h"
#include "game/play/tests/board_fixtures.h"
#include "game/play/tests/level_test_support.h"
#include "game/play/world_data.h"

namespace {

TEST(LevelBot, PlaysAtItsPaceAndDefusesBombsFirst) {
  engine::logcap::setEcho(false);
  auto level = fixtures::record({"112233445566"}, 6);
  level->time = 60;
  level->maxScore = 10;
  BotOptions options;
  const BotResult easy = playLevelByBot(level.get(), options);
  EXPECT_TRUE(easy.won);
  EXPECT_EQ(easy.pairs, 6);
  // The clock starts at the first tap; five more pairs follow at 1.5 s each.
  EXPECT_NEAR(easy.timeUsed, 7.5f, 0.1f);
  EXPECT_EQ(easy.stars, 3);
  EXPECT_EQ(easy.failMode, -1);

  level->time = 5;
  const BotResult rushed = playLevelByBot(level.get(), options);
  EXPECT_FALSE(rushed.won);
  EXPECT_EQ(rushed.failMode, LevelPlay::kFailModeTimeUp);

  // A bomb of two seconds never goes off: its pair is taken first, whatever the deal.
  level->time = 60;
  level->bombConfig = {true, 1, 2, false, 0};
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    options.seed = seed;
    EXPECT_TRUE(playLevelByBot(level.get(), options).won) << seed;
  }
  EXPECT_EQ(level->time, 60) << "the record is left as it was";
}

TEST(LevelBot, DealsFacesInPairsOverTheTileCells) {
  auto level = fixtures::record({"..##..", "oooooo", "oooo.."}, 3);
  RandomSource rng(3);
  const std::vector<int> faces = dealPairedFaces(*level, rng);
  ASSERT_EQ(faces.size(), 18u);
  std::map<int, int> counts;
  for (size_t i = 0; i < faces.size(); ++i) {
    EXPECT_EQ(faces[i] > 0, level->layerData[i] == PuzzleData::kTileCell) << i;
    if (faces[i] > 0) ++counts[faces[i]];
  }
  EXPECT_EQ(counts, (std::map<int, int>{{1, 4}, {2, 4}, {3, 2}}));
}

class ShippedLevelsTest : public level_test::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    useShippedWorlds();
  }
  PuzzleData* record(int globalIndex) {
    for (WorldData* w : WorldManager::shared()->getWorlds())
      if (globalIndex <= w->getLastPuzzleGlobalIndex()) {
        Puzzle* p = w->getPuzzle(globalIndex - w->getFirstPuzzleGlobalIndex());
        p->loadData(nullptr);
        return p->getData();
      }
    return nullptr;
  }
};

// The path lesson's tables: tile types in ascending cell order, and its nine steps.
const int kPathTiles[] = {3, 14, 5, 4, 1, 9, 4, 31, 8, 7, 7, 3, 5, 8, 10, 1, 10, 14, 31, 9};
const int kPathSteps[9][2] = {{13, 14}, {12, 17}, {4, 15}, {8, 19}, {11, 22}, {5, 21}, {9, 23}, {5, 21}, {11, 22}};

TEST_F(ShippedLevelsTest, TheFirstLevelHoldsThePathLessonsBoard) {
  PuzzleData* first = record(0);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->getCols(), 4);
  ASSERT_EQ(first->getRows(), 6);
  for (int cell = 0; cell < 24; ++cell) EXPECT_EQ(first->layerData[static_cast<size_t>(cell)], cell >= 4 ? 1 : 0);

  std::vector<int> faces(24, 0);
  for (int i = 0; i < 20; ++i) faces[static_cast<size_t>(i + 4)] = kPathTiles[i];
  Board board;
  board.build(*first, faces);
  const bool joins[9] = {true, true, true, true, false, false, true, true, true};
  for (int step = 0; step < 9; ++step) {
    SCOPED_TRACE(step);
    const IVec2 a{kPathSteps[step][0] % 4, kPathSteps[step][0] / 4};
    const IVec2 b{kPathSteps[step][1] % 4, kPathSteps[step][1] / 4};
    const int ta = board.tileAt(a), tb = board.tileAt(b);
    ASSERT_GE(ta, 0);
    ASSERT_GE(tb, 0);
    EXPECT_EQ(board.tile(ta).face(), board.tile(tb).face());
    EXPECT_EQ(PathFinder::canMatch(&board, a, b).isMatch(), joins[step]);
    if (joins[step]) {
      for (int t : {ta, tb}) {
        board.markDismissed(t);
        board.removeFromGrid(t);
      }
    }
  }
  EXPECT_EQ(board.tilesOnBoard(), 6) << "three pairs are left for free play";
}

TEST_F(ShippedLevelsTest, TheToolLessonsAndTheFeaturesArriveWorldByWorld) {
  for (int g = 0; g <= 10; ++g) {
    SCOPED_TRACE(g);
    const PuzzleData* d = record(g);
    EXPECT_FALSE(d->bombConfig.enable || d->clearConfig.enable || d->secretConfig.enable);
    EXPECT_TRUE(d->moveDirs.empty());
  }
  EXPECT_TRUE(record(11)->clearConfig.enable) << "the rocket's lesson";
  EXPECT_FALSE(record(11)->bombConfig.enable);
  EXPECT_TRUE(record(17)->bombConfig.enable) << "the bomb's lesson";
  EXPECT_TRUE(record(21)->bombConfig.enable) << "the wand's lesson needs bombs";

  // The world in which each feature first appears, and the board sizes.
  std::map<std::string, int> firstWorld;
  int largestCols = 0, largestRows = 0;
  for (WorldData* w : WorldManager::shared()->getWorlds())
    for (int i = 0; i < w->getPuzzleCount(); ++i) {
      const int g = w->getFirstPuzzleGlobalIndex() + i;
      const PuzzleData* d = record(g);
      const int wi = w->getIndex();
      auto seen = [&](const std::string& feature) { firstWorld.emplace(feature, wi); };
      if (std::count(d->layerData.begin(), d->layerData.end(), PuzzleData::kBarrierCell) > 0) seen("barrier");
      if (!d->moveDirs.empty()) seen("move" + std::to_string(d->moveSet));
      if (d->secretConfig.enable) seen("secret");
      if (d->bombConfig.regnt || d->clearConfig.regnt) seen("regenerate");
      EXPECT_EQ(d->getTileCount() % 2, 0) << g;
      if (g == 0) continue;
      EXPECT_GE(d->getCols(), 6) << g;
      EXPECT_GE(d->getRows(), 8) << g;
      EXPECT_LE(d->getCols(), 8) << g;
      EXPECT_LE(d->getRows(), 10) << g;
      largestCols = std::max(largestCols, d->getCols());
      largestRows = std::max(largestRows, d->getRows());
    }
  EXPECT_EQ(firstWorld["barrier"], 1);
  EXPECT_EQ(firstWorld["move0"], 2);
  EXPECT_EQ(firstWorld["move1"], 3);
  EXPECT_EQ(firstWorld["secret"], 3);
  EXPECT_EQ(firstWorld["move3"], 4);
  EXPECT_EQ(firstWorld["regenerate"], 4);
  EXPECT_EQ(largestCols, 8);
  EXPECT_EQ(largestRows, 10);
}

}  // namespace
