#include "game/progression/daily_first_win.h"

#include "framework/services/util/dates.h"
#include "framework/services/util/shuffle.h"

namespace firstwin {

bool isReady(int64_t now, int64_t lastShown, int64_t firstLaunch, int currentPuzzleIndex) {
  if (lastShown != 0 && zorva::isSameLocalDay(lastShown, now)) return false;
  if (firstLaunch != 0 && zorva::isSameLocalDay(firstLaunch, now)) return false;
  return currentPuzzleIndex >= kFirstPuzzleIndex;
}

std::vector<RewardItem> candidates() {
  return {{kCoins, 100, 0}, {kChange, 1, 0}, {kHints, 1, 0}, {kRefresh, 1, 0}, {kWand, 1, 0}};
}

std::vector<RewardItem> drawRewards() {
  std::vector<RewardItem> all = candidates();
  zorva::shuffle(all.begin(), all.end());
  all.resize(kRewardCount);
  return all;
}

}  // namespace firstwin
