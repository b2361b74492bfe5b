#pragma once
// The daily first win's rules, apart from its dialog: once a local calendar day, after the
// first levels and never on the day of the install, a won level offers a box of three rewards
// drawn from five candidates. Days are calendar dates in local time, never 24-hour spans.
#include <cstdint>
#include <vector>

#include "game/progression/virtual_item.h"

namespace firstwin {

// The box is offered from this puzzle index on (the current puzzle's, counted from 0).
inline constexpr int kFirstPuzzleIndex = 7;
inline constexpr int kRewardCount = 3;

// True when neither the last showing (0: never) nor the install (0: unknown) falls on the day of
// now, and the current puzzle index is at least kFirstPuzzleIndex.
bool isReady(int64_t now, int64_t lastShown, int64_t firstLaunch, int currentPuzzleIndex);
// The five candidates (100 coins, one each of change, hints, refresh and wand) in that order.
std::vector<RewardItem> candidates();
// Three distinct candidates, shuffled from the engine's shared generator.
std::vector<RewardItem> drawRewards();

}  // namespace firstwin
