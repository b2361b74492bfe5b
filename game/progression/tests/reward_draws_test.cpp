// The draws of the lucky spin and the daily first win from the seeded shared generator: the
// wheel's weights over many draws, its sector bounds and stop angles, the prizes of an opening,
// and the first win's day rule and its three rewards.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "engine/base/random.h"
#include "framework/services/tests/test_support.h"
#include "game/progression/daily_first_win.h"
#include "game/progression/lucky_spin.h"

namespace {

TEST(LuckySpinDraws, SectorsAreDrawnByTheirWeights) {
  // The running sums 20, 25, 45, 50, ... pick the sector; the ends of the range are held to it.
  const std::pair<int, int> bounds[] = {{1, 0}, {20, 0}, {21, 1}, {25, 1}, {26, 2}, {95, 6}, {96, 7}, {100, 7}, {0, 0}, {101, 7}};
  for (const auto& [r, sector] : bounds) EXPECT_EQ(luckyspin::sectorFor(r), sector) << r;

  for (const uint32_t seed : {1u, 77u, 4096u}) {
    SCOPED_TRACE(seed);
    engine::random::seed(seed);
    constexpr int kDraws = 40000;
    std::vector<int> hits(kTurntableSectorCount, 0);
    for (int i = 0; i < kDraws; ++i) ++hits[static_cast<size_t>(luckyspin::drawSector())];
    for (int s = 0; s < kTurntableSectorCount; ++s) {
      const double expected = kDraws * kTurntableSectorWeights[static_cast<size_t>(s)] / 100.0;
      EXPECT_NEAR(hits[static_cast<size_t>(s)], expected, expected * 0.08) << "sector " << s;
    }
  }
  // The same seed, the same spins.
  engine::random::seed(9);
  const int a = luckyspin::drawSector(), b = luckyspin::drawStopOffset(a);
  engine::random::seed(9);
  EXPECT_EQ(luckyspin::drawSector(), a);
  EXPECT_EQ(luckyspin::drawStopOffset(a), b);
}

TEST(LuckySpinDraws, TheDiscStopsInsideItsSectorAwayFromBothEdges) {
  engine::random::seed(3);
  for (int sector = 0; sector < kTurntableSectorCount; ++sector) {
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
      const int t = luckyspin::drawStopOffset(sector);
      EXPECT_GE(t, 45 * sector + 3);
      EXPECT_LE(t, 45 * sector + 42);
      seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 40u) << "sector " << sector;  // every allowed degree comes up
  }
}

TEST(LuckySpinDraws, APrizeListHasItsCoinsAndThreeSinglesAndDoublesOfDistinctTools) {
  engine::random::seed(5);
  for (int opening = 0; opening < 50; ++opening) {
    const std::vector<RewardItem> prizes = luckyspin::drawPrizes();
    ASSERT_EQ(prizes.size(), 8u);
    EXPECT_EQ(prizes[0].type, kCoins);
    EXPECT_EQ(prizes[0].count, 50);
    EXPECT_EQ(prizes[1].type, kCoins);
    EXPECT_EQ(prizes[1].count, 200);
    std::set<VirtualItemType> singles, doubles;
    for (size_t i = 2; i < 8; ++i) {
      EXPECT_NE(prizes[i].type, kCoins);
      EXPECT_EQ(prizes[i].count, i % 2 == 0 ? 1 : 2);
      EXPECT_EQ(prizes[i].dur, 0);
      EXPECT_TRUE(kTurntableRewardIcons.count(prizes[i].type));
      (i % 2 == 0 ? singles : doubles).insert(prizes[i].type);
    }
    EXPECT_EQ(singles.size(), 3u);
    EXPECT_EQ(doubles.size(), 3u);
  }
}

TEST(DailyFirstWin, IsOfferedOncePerLocalDateAfterTheFirstLevelsAndNotOnTheInstallDay) {
  const int64_t now = svc_test::localTime(2026, 5, 10, 0, 1);
  const int64_t lateYesterday = svc_test::localTime(2026, 5, 9, 23, 59);
  const int64_t earlierToday = svc_test::localTime(2026, 5, 10, 0, 0);
  struct Case {
    const char* what;
    int64_t lastShown, firstLaunch;
    int index;
    bool ready;
  };
  const Case cases[] = {
      {"index 6", 0, 0, 6, false},
      {"index 7", 0, 0, 7, true},
      {"shown at 23:59 yesterday", lateYesterday, lateYesterday, 7, true},
      {"shown earlier today", earlierToday, 0, 30, false},
      {"installed today", 0, earlierToday, 30, false},
      {"installed long ago", 0, svc_test::localTime(2025, 5, 10, 0, 1), 30, true},
  };
  for (const Case& c : cases) EXPECT_EQ(firstwin::isReady(now, c.lastShown, c.firstLaunch, c.index), c.ready) << c.what;
}

TEST(DailyFirstWin, EachBoxHoldsThreeDistinctCandidatesAndAtMostOneCoinReward) {
  engine::random::seed(11);
  std::map<VirtualItemType, int> chosen;
  for (int i = 0; i < 500; ++i) {
    const std::vector<RewardItem> box = firstwin::drawRewards();
    ASSERT_EQ(box.size(), 3u);
    std::set<VirtualItemType> kinds;
    for (const RewardItem& r : box) {
      kinds.insert(r.type);
      ++chosen[r.type];
      EXPECT_EQ(r.count, r.type == kCoins ? 100 : 1);
    }
    EXPECT_EQ(kinds.size(), 3u);
  }
  for (const RewardItem& c : firstwin::candidates()) EXPECT_NEAR(chosen[c.type], 300, 60) << c.type;
}

}  // namespace
