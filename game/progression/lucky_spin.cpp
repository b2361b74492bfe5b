/*
 * Picks a wheel sector by weight, a resting angle inside that sector and the prizes of one
 * opening. drawSector feeds a random number to sectorFor, and drawStopOffset turns the chosen
 * sector into degrees.
 */
#include "game/progression/lucky_spin.h"

#include <algorithm>
#include <numeric>

#include "engine/base/random.h"
#include "framework/services/util/shuffle.h"

const std::map<VirtualItemType, const char*> kTurntableRewardIcons = {
    {kCoins, "common/img_coins.png"},     {kChange, "common/img_change.png"}, {kHints, "common/img_hint.png"},
    {kRefresh, "common/img_refresh.png"}, {kWand, "common/img_wand.png"},
};

namespace luckyspin {

int weightSum() { return std::accumulate(kTurntableSectorWeights.begin(), kTurntableSectorWeights.end(), 0); }

int sectorFor(int r) {
  r = std::clamp(r, 1, weightSum());
  for (int i = 0; i < kTurntableSectorCount; ++i) {
    // With weights 20, 5, 20 and r = 23, sector 0 leaves 3 and sector 1 leaves -2, so sector 1 is
    // picked.
    r -= kTurntableSectorWeights[static_cast<size_t>(i)];
    if (r <= 0) return i;
  }
  return kTurntableSectorCount - 1;
}

int drawSector() { return sectorFor(engine::random::between(1, weightSum())); }

int drawStopOffset(int sector) {
  sector = std::clamp(sector, 0, kTurntableSectorCount - 1);
  const int start = kTurntableSectorDegrees * sector;
  // Sector 2 starts at 90 degrees, so its bounds are 93 and 132.
  return engine::random::between(start + 3, start + kTurntableSectorDegrees - 3);
}

std::vector<RewardItem> drawPrizes() {
  std::vector<VirtualItemType> a = {kHints, kRefresh, kChange, kWand};
  std::vector<VirtualItemType> b = a;
  // Separate shuffles let one tool turn up both as a single and as a pair.
  zorva::shuffle(a.begin(), a.end());
  zorva::shuffle(b.begin(), b.end());
  return {{kCoins, 50, 0}, {kCoins, 200, 0}, {a[0], 1, 0}, {b[0], 2, 0},
          {a[1], 1, 0},    {b[1], 2, 0},     {a[2], 1, 0}, {b[2], 2, 0}};
}

}  // namespace luckyspin
