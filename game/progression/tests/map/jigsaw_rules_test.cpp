// The map's rules apart from any node: the jigsaw's grid and piece outlines, the page's drawn
// count and wait, the prompts' interval gate and the big-picture boxes' contents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progression/big_puzzle_finish_reward_dialog.h"
#include "game/progression/interval_gate.h"
#include "game/progression/jigsaw_grid.h"

namespace {

TEST(JigsawGrid, SideFollowsThePuzzleCountAndNeverDividesByZero) {
  const std::pair<int, int> cases[] = {{54, 3}, {96, 4}, {150, 5}, {100, 4}, {5, 1}, {0, 1}, {-6, 1}, {6, 1}};
  for (auto [puzzles, side] : cases) EXPECT_EQ(jigsawSide(puzzles), side) << puzzles;
}

TEST(JigsawGrid, EveryPieceOfAThreeByThreeGridTakesItsOutline) {
  struct Case {
    int index, place;
    const char* shape;
    float rotation;
    bool flipX, flipY;
    char letter;
  };
  const Case cases[] = {
      {0, 0, "puzzle_piece_1", 0, false, false, '1'},   {1, 4, "puzzle_piece_2", 0, false, false, '1'},
      {2, 2, "puzzle_piece_1", 0, true, false, '1'},    {3, 6, "puzzle_piece_3", -90, false, false, '2'},
      {4, 8, "puzzle_piece_4", -90, false, false, '2'}, {5, 7, "puzzle_piece_3", 90, false, false, '4'},
      {6, 1, "puzzle_piece_1", 0, false, true, '3'},    {7, 5, "puzzle_piece_2", 180, false, false, '3'},
      {8, 3, "puzzle_piece_1", 180, false, false, '3'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const PieceLook look = researchAttris(c.index, 3, 3);
    EXPECT_EQ(look.place, c.place);
    EXPECT_EQ(look.shapeName(), c.shape);
    EXPECT_FLOAT_EQ(look.rotation, c.rotation);
    EXPECT_EQ(look.flipX, c.flipX);
    EXPECT_EQ(look.flipY, c.flipY);
    EXPECT_EQ(look.letter, c.letter);
  }
}

TEST(JigsawGrid, EvenGridsTurnTheirCornersAndOutsideIndexesAreNoPiece) {
  // A 4 x 4 grid: the corners of an even side are turned, not mirrored.
  EXPECT_FLOAT_EQ(researchAttris(3, 4, 4).rotation, 90);    // top-right
  EXPECT_FLOAT_EQ(researchAttris(12, 4, 4).rotation, -90);  // bottom-left
  EXPECT_FLOAT_EQ(researchAttris(15, 4, 4).rotation, 180);  // bottom-right, same parity
  // Uneven sides: the bottom-right corner is turned and mirrored.
  const PieceLook odd = researchAttris(11, 4, 3);
  EXPECT_EQ(odd.place, 3);
  EXPECT_FLOAT_EQ(odd.rotation, 90);
  EXPECT_TRUE(odd.flipX);
  for (int index : {-1, 9, 100}) {
    const PieceLook none = researchAttris(index, 3, 3);
    EXPECT_EQ(none.place, 9);
    EXPECT_EQ(none.shapeName(), "");
    EXPECT_EQ(none.letter, '0');
  }
}

TEST(JigsawGrid, DrawnCountLeavesThePendingPieceOutAndStaysInTheGrid) {
  EXPECT_EQ(jigsawShownCount(12, 1, 3), 1);
  EXPECT_EQ(jigsawShownCount(12, 0, 3), 2);
  EXPECT_EQ(jigsawShownCount(0, 0, 3), 0);
  EXPECT_EQ(jigsawShownCount(5, 1, 3), 0);     // never below 0
  EXPECT_EQ(jigsawShownCount(100, 0, 3), 9);   // never beyond the grid
}

TEST(JigsawGrid, DelayAndCellCentres) {
  EXPECT_NEAR(jigsawDelayTime(1, 1, 3), 0.25 + 1.2 + (1.3 / 3) * 2 * 0.5, 1e-5);
  // A second row: q = 1 and the whole row counts.
  EXPECT_NEAR(jigsawDelayTime(3, 1, 3), 0.25 + 1.2 + (1.3 / 3) * (3 + 1) * 0.5, 1e-5);
  const CellCentre first = jigsawCellCentre(0, 3, 300, 300);
  EXPECT_FLOAT_EQ(first.x, 50);
  EXPECT_FLOAT_EQ(first.y, 250);  // row 0 is the top row
  const CellCentre last = jigsawCellCentre(8, 3, 300, 300);
  EXPECT_FLOAT_EQ(last.x, 250);
  EXPECT_FLOAT_EQ(last.y, 50);
}

TEST(IntervalGate, SkipsToTheHighestThresholdReachedAndStopsAtTheEnd) {
  struct Case {
    const char* thresholds;
    int counter, progress;
    bool due;
    int counterAfter;
    bool stored;
  };
  const Case cases[] = {
      {"5,20,50,100", 0, 10, true, 0, false},  // a new player at the first threshold
      {"5,20,50,100", 0, 60, true, 2, true},   // first seen past 50: skips to it
      {"5,20,50,100", 3, 60, false, 3, false}, // waits for 100
      {"5,20,50,100", 4, 500, false, 4, false},// every threshold used
      {"10", 0, 9, false, 0, false},
      {"10", 0, 10, true, 0, false},
      {"10", 1, 99, false, 1, false},          // a single threshold is never due again
      {"", 0, 99, false, 0, false},            // no thresholds: never due
      {" 7,x", 0, 7, true, 1, true},           // "x" reads as 0, so the skip reaches it
      {"5,x", 1, 0, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.thresholds) + " @" + std::to_string(c.progress));
    int counter = c.counter;
    bool stored = false;
    EXPECT_EQ(intervalDue(c.thresholds, counter, c.progress, stored), c.due);
    EXPECT_EQ(counter, c.counterAfter);
    EXPECT_EQ(stored, c.stored);
  }
  EXPECT_EQ(intervalValue(" 7"), 7);
  EXPECT_EQ(intervalValue("  -12abc"), -12);
  EXPECT_EQ(intervalValue("+3"), 3);
  EXPECT_EQ(intervalValue("99999999999"), 2147483647);
}

int total(const std::vector<RewardItem>& items, VirtualItemType type) {
  int n = 0;
  for (const RewardItem& r : items) n += r.type == type ? r.count : 0;
  return n;
}

TEST(BigPictureRewards, ValuesShareTheirUnitsAndPutCoinsLast) {
  const std::vector<VirtualItemType> order = {kHints, kRefresh, kCoins, kChange, kWand};
  struct Case {
    int v, kinds;
    std::vector<RewardItem> expected;
  };
  const Case cases[] = {
      {250, 3, {{kRefresh, 1, 0}, {kHints, 1, 0}, {kCoins, 50, 0}}},  // coins trade places with the last
      {500, 3, {{kHints, 1, 0}, {kRefresh, 1, 0}, {kCoins, 300, 0}}},  // the last kind takes the rest
      {400, 2, {{kHints, 2, 0}, {kRefresh, 2, 0}}},
      {300, 3, {{kHints, 1, 0}, {kRefresh, 1, 0}, {kCoins, 100, 0}}},
      {150, 2, {{kHints, 1, 0}, {kCoins, 50, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    const std::vector<RewardItem> got = genItemRewards(c.v, c.kinds, order);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].type, c.expected[i].type) << i;
      EXPECT_EQ(got[i].count, c.expected[i].count) << i;
      EXPECT_EQ(got[i].dur, 0);
    }
  }
  const BigPictureValues small = bigPictureValues(40);
  EXPECT_EQ(small.coins, 50);
  EXPECT_EQ(small.twoKinds, 150);
  EXPECT_EQ(small.threeKinds, 250);
  EXPECT_EQ(bigPictureValues(96).threeKinds, 400);
}

TEST(BigPictureRewards, TheDrawChoosesWhichBoxOpensFree) {
  const std::vector<RewardItem> best = {{kHints, 1, 0}, {kWand, 1, 0}, {kCoins, 50, 0}};
  const std::vector<RewardItem> two = {{kChange, 1, 0}, {kCoins, 50, 0}};
  const std::pair<int, size_t> cases[] = {{0, 1}, {49, 1}, {50, 2}, {79, 2}, {80, 3}, {100, 3}};
  for (auto [e, firstSize] : cases) {
    const auto boxes = arrangeBoxRewards(best, two, 100, e);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].size(), firstSize) << e;
  }
  EXPECT_EQ(total(arrangeBoxRewards(best, two, 100, 10)[0], kCoins), 100);
}

}  // namespace
