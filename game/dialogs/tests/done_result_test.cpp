// The numbers of a won level's result: the two bars as they stood before the finish, what is
// paid, and when a spin or a world-picture piece is won.
#include "game/dialogs/done_result.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/test/harness.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/db/user_property.h"
#include "game/progression/coin_manager.h"

namespace {

TEST(DoneResultTest, BarsAndRewardsFromTheTotalsAfterTheFinish) {
  struct Case {
    int stars, totalStars, totalFinished;
    bool first, hidden;
    int spin, jigsaw, coins;
    bool piece, spinWon;
  };
  const Case cases[] = {
      // stars 0: three coins, the bar where it was
      {0, 7, 5, true, false, 7, 5, 3, false, false},
      // the sixth finish of a group completes a piece
      {3, 30, 12, true, false, 7, 6, 12, true, false},
      // the first finish of a new group starts the bar from nothing
      {2, 31, 13, true, false, 9, 1, 9, false, false},
      // 17 + 3 reaches the spin; 17 + 2 does not
      {3, 40, 3, true, false, 17, 3, 12, false, true},
      {2, 39, 3, true, false, 17, 3, 9, false, false},
      // a full bar before the stars wraps to 0
      {1, 21, 2, true, false, 0, 2, 6, false, false},
      // a replay on the sixth place shows the full bar but earns no piece
      {3, 30, 12, false, false, 7, 6, 12, false, false},
      // the hidden level has no world picture
      {3, 60, 360, true, true, 17, 0, 12, false, true},
      // counts out of range read safely
      {9, 1, -4, true, false, 0, 1, 12, false, false},
  };
  for (const Case& c : cases) {
    const DoneResult r = readDoneResult(c.stars, c.totalStars, c.totalFinished, c.first, c.hidden);
    SCOPED_TRACE(testing::Message() << "stars " << c.stars << " totalStars " << c.totalStars << " finished "
                                    << c.totalFinished << (c.first ? "" : " replay") << (c.hidden ? " hidden" : ""));
    EXPECT_EQ(r.spinProgress, c.spin);
    EXPECT_EQ(r.jigsawProgress, c.jigsaw);
    EXPECT_EQ(r.coins(), c.coins);
    EXPECT_EQ(r.pieceEarned(), c.piece);
    EXPECT_EQ(r.spinWon(), c.spinWon);
  }
}

TEST(DoneResultTest, StarSlotsAndCoinSprites) {
  EXPECT_EQ(starsNeedShow(3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(starsNeedShow(2), (std::vector<int>{1, 3}));
  EXPECT_EQ(starsNeedShow(1), (std::vector<int>{2}));
  EXPECT_TRUE(starsNeedShow(0).empty());
  EXPECT_EQ(flyingCoinCount(3), 3);
  EXPECT_EQ(flyingCoinCount(12), 12);
  EXPECT_EQ(flyingCoinCount(0), 1);
  EXPECT_EQ(flyingCoinCount(40), 15);
}

// What is paid is in the store at once, as a restarted process reads it.
TEST(DoneResultTest, PaysCoinsAndAnEarnedPieceDurably) {
  engine::test::Harness h;
  zorva::BaseDbHelper::setFolder(h.writableDir());
  CoinManager* store = CoinManager::shared();
  const int coins = store->getCoins(), pieces = store->getCount(kJigsaw);
  EXPECT_TRUE(payDoneRewards(readDoneResult(3, 30, 12, true, false)));
  EXPECT_TRUE(payDoneRewards(readDoneResult(3, 30, 12, false, false)));  // a replay: coins only
  EXPECT_EQ(store->getCoins(), coins + 24);
  EXPECT_EQ(store->getCount(kJigsaw), pieces + 1);
  zorva::UserProperty reopened;
  CoinManager restarted(&reopened);
  EXPECT_EQ(restarted.getCoins(), store->getCoins());
  EXPECT_EQ(restarted.getCount(kJigsaw), store->getCount(kJigsaw));
}

}  // namespace
