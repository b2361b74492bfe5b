#include "game/dialogs/done_result.h"

#include <algorithm>

#include "engine/base/log.h"
#include "game/progression/coin_manager.h"

DoneResult readDoneResult(int stars, int totalStars, int totalFinished, bool firstFinish, bool hidden) {
  DoneResult r;
  r.stars = std::clamp(stars, 0, 3);
  r.firstFinish = firstFinish;
  // The bar as it stood before this level's stars. The totals include this finish, so a count
  // below it is bad data and reads as this finish alone.
  const int before = std::max(0, totalStars - r.stars);
  r.spinProgress = before % DoneResult::kStarsPerSpin;
  if (!hidden) {
    const int place = std::max(1, totalFinished) % DoneResult::kLevelsPerPiece;
    r.jigsawProgress = place == 0 ? DoneResult::kLevelsPerPiece : place;
  }
  return r;
}

std::vector<int> starsNeedShow(int stars) {
  switch (stars) {
    case 3:
      return {1, 2, 3};
    case 2:
      return {1, 3};
    case 1:
      return {2};
    default:
      return {};
  }
}

int flyingCoinCount(int coins) { return std::clamp(coins, 1, 15); }

bool payDoneRewards(const DoneResult& result) {
  CoinManager* store = CoinManager::shared();
  bool ok = store->add(kCoins, result.coins(), kWayFree);
  if (result.pieceEarned()) ok = store->add(kJigsaw, 1, kWayNone) && ok;
  if (!ok) engine::log("[DoneDialog] the item store refused a level reward");
  return ok;
}
