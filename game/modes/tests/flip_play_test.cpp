// The memory flip rules and their play loop, driven directly: the board choice by world and its
// reuse on a restart, the deal in pairs, turning and matching, the combo and its points, the
// hint, the time-out with revive, the stars at their thresholds, the win with its time bonus,
// and a replay from a seed.
#include "game/modes/flip_play.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/settings.h"
#include "game/play/tests/level_test_support.h"

namespace {

constexpr float kFrame = 1.f / 60;

// A state for a board row and difficulty, with the deal drawn from seed.
engine::RefPtr<FlipGameState> makeState(int row, int difficulty, uint32_t seed, RandomSource& rng) {
  rng.seed(seed);
  FlipStoredChoice stored;
  stored.puzzleIndex = 1 << 20;  // a later puzzle than any: the stored choice is used
  stored.choice = {difficulty, row};
  auto* s = new FlipGameState(nullptr, rng, stored);
  engine::RefPtr<FlipGameState> held(s);
  s->release();
  return held;
}

// Records what the scene would be told.
struct Journal : FlipListener {
  std::vector<std::string> lines;
  std::vector<int> points;
  int won = -1;
  int timedOut = 0;
  int bonus = -1;
  int buys = 0;
  void onTileTurned(int cell, bool up, bool known) override {
    lines.push_back("turn " + std::to_string(cell) + (up ? " up" : " down") + (known ? " known" : ""));
  }
  void onPairMatched(int a, int b, int p, int) override {
    points.push_back(p);
    lines.push_back("match " + std::to_string(a) + " " + std::to_string(b));
  }
  void onTimeBonus(int s) override { bonus = s; }
  void onGameWon(int stars) override { won = stars; }
  void onTimedOut() override { ++timedOut; }
  void onBuyTool(VirtualItemType) override { ++buys; }
};

struct Stock : PlayServices {
  int hints = 0;
  bool useItem(VirtualItemType) override { return hints > 0 && hints-- > 0; }
};

void run(FlipPlay& p, float seconds) {
  for (float t = 0; t < seconds; t += kFrame) p.advance(kFrame);
}

// Cells of each face, in index order.
std::map<int, std::vector<int>> pairsOf(const FlipGameState& s) {
  std::map<int, std::vector<int>> m;
  for (size_t i = 0; i < s.tiles.size(); ++i) m[s.tiles[i]].push_back(static_cast<int>(i));
  return m;
}

// Two cells of different faces.
std::pair<int, int> unequal(const FlipGameState& s) {
  for (size_t i = 1; i < s.tiles.size(); ++i)
    if (s.tiles[i] != s.tiles[0]) return {0, static_cast<int>(i)};
  return {0, 0};
}

TEST(FlipRules, TheBoardChoiceFollowsTheWorldsTotals) {
  // Totals each world may give; the row is total - difficulty - 2.
  const std::vector<std::pair<int, std::vector<int>>> worlds = {
      {-4, {3, 4}}, {1, {3, 4}}, {2, {3, 4, 5}}, {3, {4, 5}}, {4, {4, 5}},
      {5, {5, 6}},  {7, {5, 6}}, {8, {6, 7}},    {9, {6, 7}}, {10, {6, 7, 8}}, {500, {6, 7, 8}}};
  RandomSource rng(7);
  for (const auto& [world, totals] : worlds)
    for (int k = 0; k < 60; ++k) {
      FlipStoredChoice stored;
      const FlipChoice c = chooseFlipBoard(world, 5, stored, rng);
      const int total = c.row + c.difficulty + 2;
      EXPECT_NE(std::find(totals.begin(), totals.end(), total), totals.end()) << "world " << world;
      EXPECT_TRUE(total != 3 || c.difficulty == 0);
      EXPECT_TRUE(total != 4 || c.difficulty <= 1);
      EXPECT_EQ(stored.puzzleIndex, 5);
      EXPECT_EQ(stored.choice.row, c.row);
    }
  FlipStoredChoice stored;
  const FlipChoice first = chooseFlipBoard(0, 1, stored, rng);
  EXPECT_EQ(first.difficulty, 1);
  EXPECT_EQ(first.row, 0);
}

TEST(FlipRules, TheSameOrAnEarlierPuzzleReusesTheStoredChoiceAndABadOneIsChosenAfresh) {
  RandomSource rng(3);
  FlipStoredChoice stored{9, {2, 4}};
  for (int index : {9, 3}) {
    const FlipChoice c = chooseFlipBoard(8, index, stored, rng);
    EXPECT_EQ(c.difficulty, 2);
    EXPECT_EQ(c.row, 4);
    EXPECT_EQ(stored.puzzleIndex, 9);
  }
  for (FlipChoice bad : {FlipChoice{3, 0}, FlipChoice{0, 7}, FlipChoice{-1, -1}}) {
    stored = {9, bad};
    const FlipChoice c = chooseFlipBoard(0, 9, stored, rng);
    EXPECT_EQ(c.difficulty, 1);
    EXPECT_EQ(c.row, 0);
  }
}

TEST(FlipRules, EveryDealHoldsEachDrawnFaceExactlyTwice) {
  RandomSource rng(11);
  for (int row = 0; row < kFlipSizeRows; ++row)
    for (int diff = 0; diff < kFlipDifficulties; ++diff)
      for (int k = 0; k < 20; ++k) {
        const FlipBoardRow& r = kFlipSizeTable[row];
        const std::vector<int> tiles = dealFlipTiles(r.cols, r.rows, diff, rng);
        ASSERT_EQ(static_cast<int>(tiles.size()), r.cols * r.rows);
        std::map<int, int> count;
        for (int f : tiles) ++count[f];
        EXPECT_EQ(static_cast<int>(count.size()), r.cols * r.rows / 2);
        for (const auto& [face, n] : count) {
          EXPECT_TRUE(face >= 1 && face <= 60) << face;
          EXPECT_EQ(n, 2) << "face " << face;
        }
      }
  // The one attempt on an empty 2 x 4 board always finds a side-by-side pair.
  for (int k = 0; k < 20; ++k) {
    const std::vector<int> t = dealFlipTiles(2, 4, 1, rng);
    bool adjacent = false;
    for (int c = 0; c < 8; ++c) {
      if (c % 2 == 0 && t[c] == t[c + 1]) adjacent = true;
      if (c + 2 < 8 && t[c] == t[c + 2]) adjacent = true;
    }
    EXPECT_TRUE(adjacent);
  }
  EXPECT_TRUE(dealFlipTiles(3, 3, 0, rng).empty());
  EXPECT_TRUE(dealFlipTiles(0, 4, 0, rng).empty());
  EXPECT_EQ(drawFlipPool(60, rng).size(), 60u);
}

TEST(FlipRules, StarsAtTheThresholdsAndAPercentNeverAboveAHundred) {
  const std::vector<std::pair<float, int>> cases = {{0.f, 0},   {49.9f, 0}, {50.f, 1},  {69.9f, 1},
                                                    {70.f, 2},  {99.9f, 2}, {100.f, 3}, {130.f, 3}};
  for (const auto& [percent, stars] : cases) EXPECT_EQ(flipStars(percent), stars) << percent;
  RandomSource rng(1);
  auto s = makeState(0, 1, 1, rng);
  s->score = 48;
  EXPECT_FLOAT_EQ(s->getScorePercent(), 100.f);
  s->score = 28;
  EXPECT_FLOAT_EQ(s->getScorePercent(), 70.f);
  EXPECT_EQ(s->getStars(s->getScorePercent()), 2);  // the board's own 0.75 would give 1
  EXPECT_FLOAT_EQ(s->getScoreSlot(1), 0.7f);
}

class FlipStateTest : public level_test::LevelTest {};

TEST_F(FlipStateTest, ARestartKeepsTheStoredBoardAndDealsAgain) {
  useShippedWorlds();
  RandomSource rng(5);
  Puzzle* p = level_test::puzzleAt(3);
  ASSERT_NE(p, nullptr);
  Settings::set(Settings::kLastFlipPuzzleIndex, 0);
  engine::RefPtr<FlipGameState> a(new FlipGameState(p, rng));
  a->release();
  EXPECT_EQ(Settings::getInt(Settings::kLastFlipPuzzleIndex, 0), 3);
  EXPECT_EQ(a->cols * a->rows, a->getTotalTileCount());
  EXPECT_EQ(a->tilesLeft, a->getTotalTileCount());
  EXPECT_FLOAT_EQ(a->timeLeft, static_cast<float>(a->getTime()));
  bool redealt = false;
  for (int k = 0; k < 5 && !redealt; ++k) {
    engine::RefPtr<FlipGameState> b(new FlipGameState(p, rng));
    b->release();
    EXPECT_EQ(b->cols, a->cols);
    EXPECT_EQ(b->rows, a->rows);
    EXPECT_EQ(b->difficulty, a->difficulty);
    EXPECT_EQ(b->targetScore, a->targetScore);
    redealt = b->tiles != a->tiles;
  }
  EXPECT_TRUE(redealt);
  // An earlier puzzle reuses the choice and leaves the settings as they are.
  engine::RefPtr<FlipGameState> c(new FlipGameState(level_test::puzzleAt(1), rng));
  c->release();
  EXPECT_EQ(c->cols, a->cols);
  EXPECT_EQ(Settings::getInt(Settings::kLastFlipPuzzleIndex, 0), 3);
}

TEST(FlipPlayTest, TapsTurnTilesByTheRulesOfTheFirstAndSecondTile) {
  RandomSource rng(1);
  auto s = makeState(2, 0, 21, rng);
  Journal j;
  FlipPlay p(s.get(), &j);
  p.enter();
  const auto [P, Q] = unequal(*s);
  // During the memorise phase a tap starts the game early and turns nothing.
  p.tap(P);
  EXPECT_TRUE(p.started());
  EXPECT_FALSE(p.isUp(P));
  EXPECT_FALSE(p.isKnown(P));
  // The first tile tapped again goes back down, now seen.
  p.tap(P);
  p.tap(P);
  EXPECT_FALSE(p.isUp(P));
  EXPECT_TRUE(p.isKnown(P));
  // P and Q unequal, then R in the same frame: P and Q go down at once, R is the new first tile.
  int R = -1;
  for (int c = 0; c < 16; ++c)
    if (c != P && c != Q) R = c;
  p.tap(P);
  p.tap(Q);
  EXPECT_TRUE(p.isUp(P) && p.isUp(Q));
  p.tap(R);
  EXPECT_FALSE(p.isUp(P));
  EXPECT_FALSE(p.isUp(Q));
  EXPECT_TRUE(p.isUp(R));
  EXPECT_EQ(p.firstTile(), R);
  // Tapping one tile of a shown unequal pair keeps it up and turns its partner down.
  p.tap(R);
  p.tap(P);
  p.tap(Q);
  p.tap(Q);
  EXPECT_TRUE(p.isUp(Q));
  EXPECT_FALSE(p.isUp(P));
  EXPECT_EQ(p.firstTile(), Q);
  // A shown unequal pair left alone turns back after a second.
  p.tap(P);
  run(p, 1.1f);
  EXPECT_FALSE(p.isUp(P) || p.isUp(Q));
}

TEST(FlipPlayTest, APendingPairIgnoresTapsAndLeavesAfterItsDelay) {
  RandomSource rng(1);
  auto s = makeState(2, 0, 4, rng);
  Journal j;
  FlipPlay p(s.get(), &j);
  p.enter();
  p.tap(-1);
  const std::vector<int> pair = pairsOf(*s).begin()->second;
  p.tap(pair[0]);
  p.tap(pair[1]);
  EXPECT_TRUE(p.isBusy(pair[0]) && p.isBusy(pair[1]));
  p.tap(pair[0]);
  p.tap(pair[1]);
  EXPECT_TRUE(p.isUp(pair[0]));
  EXPECT_EQ(p.firstTile(), -1);
  run(p, 0.35f);
  EXPECT_FALSE(p.isOnBoard(pair[0]) || p.isOnBoard(pair[1]));
  EXPECT_EQ(s->tilesLeft, 14);
  EXPECT_EQ(s->matches, 1);
  p.tap(pair[0]);  // a matched tile is gone
  EXPECT_EQ(p.firstTile(), -1);
}

TEST(FlipPlayTest, QuickMatchesClimbTheComboAndSixSecondsOfPlayEndIt) {
  RandomSource rng(1);
  auto s = makeState(6, 0, 9, rng);
  Stock stock;
  stock.hints = 1;
  Journal j;
  FlipPlay p(s.get(), &j, &stock);
  p.enter();
  p.tap(-1);
  auto pairs = pairsOf(*s);
  auto it = pairs.begin();
  auto match = [&] {
    p.tap(it->second[0]);
    p.tap(it->second[1]);
    ++it;
    run(p, 0.4f);
  };
  for (int k = 0; k < 7; ++k) match();
  // A hint and a pause do not count towards the six seconds.
  p.pressHint();
  EXPECT_EQ(p.phase(), FlipPlay::Phase::Hint);
  run(p, 5.2f);
  EXPECT_EQ(p.phase(), FlipPlay::Phase::Hint);
  run(p, 0.5f);
  EXPECT_EQ(p.phase(), FlipPlay::Phase::Playing);
  p.pause();
  run(p, 8.f);
  p.resume();
  match();
  run(p, 6.1f);
  match();
  EXPECT_EQ(j.points, (std::vector<int>{4, 6, 8, 10, 12, 12, 12, 12, 4}));
  EXPECT_EQ(s->score, 4 + 6 + 8 + 10 + 12 * 4 + 4);
  // No hint left: the offer opens and the clock stands until it closes.
  p.pressHint();
  EXPECT_EQ(j.buys, 1);
  const float left = s->timeLeft;
  run(p, 2.f);
  EXPECT_FLOAT_EQ(s->timeLeft, left);
  p.resume();
  run(p, 1.f);
  EXPECT_LT(s->timeLeft, left);
}

TEST(FlipPlayTest, ATimeOutOpensTheReviveOnceAndTheReviveGivesTheWholeLength) {
  RandomSource rng(1);
  auto s = makeState(0, 1, 2, rng);
  Journal j;
  FlipPlay p(s.get(), &j);
  p.enter();
  run(p, 10.6f);
  ASSERT_TRUE(p.started());
  run(p, 33.f);
  EXPECT_EQ(j.timedOut, 1);
  EXPECT_TRUE(p.isGameOver());
  EXPECT_FALSE(p.isWon());
  p.tap(0);
  EXPECT_FALSE(p.isUp(0));
  p.revive();
  EXPECT_FLOAT_EQ(s->timeLeft, 32.f);
  EXPECT_EQ(s->revives, 1);
  EXPECT_EQ(p.phase(), FlipPlay::Phase::Playing);
  p.revive();  // not timed out: nothing
  EXPECT_EQ(s->revives, 1);
}

TEST(FlipPlayTest, TheWinAddsTheTimeBonusAndTheLastPairBeatsAClockRunningOut) {
  RandomSource rng(1);
  auto s = makeState(0, 1, 6, rng);
  Journal j;
  FlipPlay p(s.get(), &j);
  p.enter();
  p.tap(-1);
  auto pairs = pairsOf(*s);
  std::vector<std::vector<int>> order;
  for (auto& [face, cells] : pairs) order.push_back(cells);
  for (size_t k = 0; k + 1 < order.size(); ++k) {
    p.tap(order[k][0]);
    p.tap(order[k][1]);
    run(p, 0.4f);
  }
  EXPECT_EQ(s->score, 4 + 6 + 8);
  // The clock runs down to its last frame; the final pair chosen on it wins.
  s->timeLeft = kFrame / 2;
  p.tap(order.back()[0]);
  p.tap(order.back()[1]);
  run(p, 5.f);
  EXPECT_EQ(j.timedOut, 0);
  EXPECT_EQ(j.bonus, 0);
  EXPECT_EQ(s->score, 28);
  EXPECT_EQ(j.won, 2);

  // The same board with 20 s left: 28 + 20 = 48 of 40, three stars.
  auto s2 = makeState(0, 1, 6, rng);
  Journal j2;
  FlipPlay p2(s2.get(), &j2);
  p2.enter();
  p2.tap(-1);
  for (size_t k = 0; k < order.size(); ++k) {
    p2.tap(order[k][0]);
    p2.tap(order[k][1]);
    if (k + 1 == order.size()) s2->timeLeft = 20.5f;
    run(p2, 0.4f);
  }
  run(p2, 5.f);
  EXPECT_EQ(j2.bonus, 20);
  EXPECT_EQ(s2->score, 48);
  EXPECT_FLOAT_EQ(p2.barPercent(), 100.f);
  EXPECT_EQ(j2.won, 3);
  EXPECT_EQ(j2.timedOut, 0);
}

TEST(FlipPlayTest, AGameReplaysFromItsSeedAndTaps) {
  auto play = [](uint32_t seed) {
    RandomSource rng(seed);
    auto s = makeState(6, 0, seed, rng);
    Journal j;
    FlipPlay p(s.get(), &j);
    p.enter();
    run(p, 10.6f);
    RandomSource taps(seed + 1);
    for (int k = 0; k < 200 && !p.isGameOver(); ++k) {
      p.tap(taps.between(0, 39));
      run(p, 0.25f);
    }
    j.lines.push_back("score " + std::to_string(s->score));
    return std::make_pair(s->tiles, j.lines);
  };
  EXPECT_EQ(play(77), play(77));
  EXPECT_NE(play(77).first, play(78).first);
}

}  // namespace
