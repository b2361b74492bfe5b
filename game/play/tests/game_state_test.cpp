#include <gtest/gtest.h>

#include "game/play/game_state.h"
#include "game/play/level_timer.h"
#include "game/play/metrics.h"
#include "game/play/tests/board_fixtures.h"

namespace {

struct StateFixture : ::testing::Test {
  RandomSource rng{7};
  engine::RefPtr<PuzzleData> data = fixtures::record({"1111", "1111"}, 30);
  engine::RefPtr<GameState> make() {
    engine::RefPtr<GameState> s(new GameState(data.get(), &rng));
    s->release();
    return s;
  }
};

TEST_F(StateFixture, StartsFromTheRecord) {
  data->time = 120;
  auto s = make();
  EXPECT_EQ(s->timeLeft, 120.f);
  EXPECT_EQ(s->tilesLeft, 8);
  EXPECT_EQ(s->nextMoveAt, 3);
  EXPECT_EQ(s->getPuzzleId(), data->getId());
  EXPECT_EQ(s->getProgress(), 0);
  s->tilesLeft = 2;
  EXPECT_EQ(s->getProgress(), 75);
}

TEST_F(StateFixture, FewerFacesAfterRepeatedFailures) {
  struct Case {
    int retries, faces;
  };
  for (const Case c : {Case{2, 30}, Case{3, 28}, Case{5, 24}, Case{10, 20}, Case{1000000000, 20}}) {
    data->typeCnt = data->originTypeCnt = 30;
    auto s = make();
    s->reduceTileTypeByRetryCount(c.retries);
    EXPECT_EQ(s->getMaxTileType(), c.faces) << c.retries;
    s->reduceTileTypeByRetryCount(c.retries);  // starts from the count as read each time
    EXPECT_EQ(s->getMaxTileType(), c.faces) << c.retries;
  }
}

TEST_F(StateFixture, StarsAtTheExactThresholds) {
  struct Case {
    int score, maxScore;
    float percent;
    int stars;
  };
  const Case cases[] = {
      {0, 100, 0, 0},    {49, 100, 49, 0},  {50, 100, 50, 1},  {74, 100, 74, 1}, {75, 100, 75, 2},
      {99, 100, 99, 2},  {100, 100, 100, 3}, {25, 50, 50, 1},  {49, 50, 98, 2},  {60, 50, 100, 3},
      {3, 4, 75, 2},     {10, 0, 0, 0},     // a record without a maximum score gives no free stars
  };
  for (const Case& c : cases) {
    data->maxScore = c.maxScore;
    auto s = make();
    s->updateScore(c.score);
    EXPECT_FLOAT_EQ(s->getScorePercent(), c.percent) << c.score << "/" << c.maxScore;
    EXPECT_EQ(GameState::getStars(s->getScorePercent()), c.stars) << c.score << "/" << c.maxScore;
  }
  auto s = make();
  EXPECT_EQ(s->getScoreSlot(0), 0.5f);
  EXPECT_EQ(s->getScoreSlot(2), 1.0f);
}

TEST_F(StateFixture, MoveSchedule) {
  auto none = make();
  for (none->matches = 0; none->matches < 50; ++none->matches) EXPECT_EQ(none->getMove(), MoveDir::None);

  data->moveDirs = {MoveDir::Up};
  auto s = make();
  std::vector<MoveDir> got;
  for (s->matches = 0; s->matches <= 5; ++s->matches) got.push_back(s->getMove());
  EXPECT_EQ(got, (std::vector<MoveDir>{MoveDir::None, MoveDir::None, MoveDir::None, MoveDir::Up, MoveDir::Up,
                                       MoveDir::Up}));
}

TEST_F(StateFixture, ClockRunsOnlyOnceStartedAndStopsAtZero) {
  data->time = 2;
  auto s = make();
  s->updateTimer(1);
  EXPECT_EQ(s->timeLeft, 2.f);
  s->start();
  s->updateTimer(1.5f);
  s->updateTimer(1.5f);
  EXPECT_FLOAT_EQ(s->timeLeft, -1.f);
  s->updateTimer(1.5f);
  EXPECT_FLOAT_EQ(s->timeLeft, -1.f);
  int recorded = 0;
  s->reviveRecorder = [&] { ++recorded; };
  s->revive(false);
  EXPECT_FLOAT_EQ(s->timeLeft, -1.f);
  s->revive(true);
  EXPECT_EQ(s->timeLeft, 2.f);
  EXPECT_EQ(s->revives, 2);
  EXPECT_EQ(recorded, 2);
}

TEST(LevelTimer, ShakesBelowAFifthCallsTimeUpEveryFrameAndRefills) {
  LevelTimer t(60);
  EXPECT_EQ(t.updateProgress(47.f), LevelTimer::Tick::Counting);
  EXPECT_FLOAT_EQ(t.percentage(), 100.f * 13.f / 60.f);
  EXPECT_EQ(t.updateProgress(1.5f), LevelTimer::Tick::LowTime);
  EXPECT_TRUE(t.shaking());
  EXPECT_EQ(t.updateProgress(1.f), LevelTimer::Tick::Counting);
  const float last = t.percentage();
  EXPECT_EQ(t.updateProgress(20.f), LevelTimer::Tick::TimeUp);
  EXPECT_LT(t.remaining(), 0.f);
  EXPECT_FALSE(t.shaking());
  EXPECT_EQ(t.percentage(), last) << "the bar keeps its last share";
  EXPECT_EQ(t.updateProgress(0.1f), LevelTimer::Tick::TimeUp);
  t.revive();
  EXPECT_EQ(t.remaining(), 60.f);
  EXPECT_EQ(t.updateProgress(0.1f), LevelTimer::Tick::Counting);
  EXPECT_FALSE(t.shaking());
}

TEST(LevelTimer, WinRunDownAndALevelWithoutTime) {
  LevelTimer t(200);
  t.updateProgress(170.f);
  EXPECT_FLOAT_EQ(t.winRunDown(), 0.15f);
  LevelTimer none(0);
  EXPECT_EQ(none.winRunDown(), 0.f);
  EXPECT_EQ(none.updateProgress(0.f), LevelTimer::Tick::TimeUp);
}

TEST(Metrics, FitsTheBoardBetweenTheBars) {
  Metrics m;
  m.setSize(8, 10, 1100, 100, 750);
  EXPECT_FLOAT_EQ(m.boardHeight, 1020.f);
  EXPECT_FLOAT_EQ(m.cellWidth, 87.5f);
  EXPECT_NEAR(m.cellHeight, 89.5588f, 1e-3);
  EXPECT_FLOAT_EQ(m.centerY, 510.f + 90.f);
  EXPECT_NEAR(m.originY, 600.f - 89.5588f * 5, 1e-2);
  EXPECT_FLOAT_EQ(m.originX, (750.f - 700.f) / 2);

  Metrics two;
  two.setSize(2, 2, 1100, 100, 750);
  EXPECT_FLOAT_EQ(two.cellWidth, 140.f);
  EXPECT_FLOAT_EQ(two.cellHeight, 143.29411f);

  Metrics tall;
  tall.setSize(8, 10, 400, 100, 750);
  EXPECT_LT(tall.cellWidth * 8, 700.f) << "the height limits the cell";
  EXPECT_FLOAT_EQ(tall.originX, (750.f - tall.cellWidth * 8) / 2);
}

TEST(Metrics, CellCentresOnTheRingAndCellIndices) {
  Metrics m;
  m.setSize(8, 10, 1100, 100, 750);
  const CellPoint ring = m.getCellCenter({-1, -1});
  EXPECT_FLOAT_EQ(ring.x, m.originX - 15);
  EXPECT_FLOAT_EQ(ring.y, m.originY - m.cellHeight / 2 + m.cellWidth / 4);
  const CellPoint top = m.getCellCenter({8, 10});
  EXPECT_FLOAT_EQ(top.x, m.originX + m.cellWidth * 8 + 15);
  EXPECT_FLOAT_EQ(top.y, m.originY + m.cellHeight * 10.5f - m.cellWidth / 4);
  const CellPoint c = m.getCellCenter({3, 4});
  EXPECT_EQ(m.getCellIndex(c), (IVec2{3, 4}));
  EXPECT_EQ(m.getCellIndex({m.originX - 500, c.y}).x, -1);
  EXPECT_EQ(m.getCellIndex({m.originX + m.cellWidth * 8 + 1, c.y}).x, 8);
  EXPECT_TRUE(m.isValid({7, 9}));
  EXPECT_FALSE(m.isValid({8, 9}));
  EXPECT_EQ(Metrics().getCellIndex({5, 5}), (IVec2{-1, -1})) << "no geometry, no cells";
}

}  // namespace
