#pragma once
// The lucky spin's rules, apart from its wheel: eight weighted prize sectors, the weighted draw
// of a sector, where the disc stops inside it, and the prizes of one opening. Every draw comes
// from the engine's shared generator, so a seeded run repeats its spins.
#include <array>
#include <map>
#include <vector>

#include "game/progression/virtual_item.h"

inline constexpr int kTurntableSectorCount = 8;
inline constexpr int kTurntableSectorDegrees = 360 / kTurntableSectorCount;
// One weight a sector, in sector order (sum 100).
inline constexpr std::array<int, kTurntableSectorCount> kTurntableSectorWeights = {20, 5, 20, 5, 20, 5, 20, 5};
// The prize icons of the kinds a sector can hold.
extern const std::map<VirtualItemType, const char*> kTurntableRewardIcons;

namespace luckyspin {

// The sum of the weights.
int weightSum();
// The sector a number r in 1..weightSum() picks: the first whose running sum reaches r. A number
// outside the range is held to it.
int sectorFor(int r);
// A sector drawn by weight.
int drawSector();
// Degrees t, clockwise into the disc from its top, at which the pointer comes to rest: inside the
// sector, at least 3 degrees from both of its edges. The disc turns to 360 - t.
int drawStopOffset(int sector);
// The eight prizes: 50 and 200 coins on sectors 0 and 1, then one of three shuffled tools on each
// even sector and two of three (shuffled apart) on each odd one.
std::vector<RewardItem> drawPrizes();

}  // namespace luckyspin
