// What the game records when a level ends: the puzzle's row, the level count, the retry count,
// the first-finish analytics and cloud copy, and the "Game_finish" and "Game_failed" events.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/settings.h"
#include "engine/base/clock.h"
#include "game/play/game_state.h"
#include "game/play/linked_services.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "platform/stats.h"

namespace {

// Whole seconds of play, truncated towards zero (a negative or unreadable time counts as 0).
int wholeSeconds(float seconds) {
  // Written as a negation so that NaN, which fails every comparison, also gives 0.
  if (!(seconds > 0)) return 0;
  // INT_MAX rounds up to 2147483648 as a float, so whatever passes this test fits the cast below.
  if (seconds >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(seconds);
}

int saturatingAdd(int a, int b) {
  // With a 64-bit long, INT_MAX plus 1 comes back as INT_MAX.
  const long sum = static_cast<long>(a) + b;
  return static_cast<int>(std::clamp<long>(sum, INT_MIN, INT_MAX));
}

const char* gameType(bool isFlip) { return isFlip ? "flip" : "classic"; }

}  // namespace

void UserData::saveFinished(Puzzle* p, int stars, GameState* state, bool isFlip) {
  if (!p) return;
  const int wi = p->getWorldIndex();
  UserPuzzleStats s = loadPuzzleStats(p);
  const int d = state ? wholeSeconds(state->elapsed) : 0;
  // Has to be read before totalFinished_ rises below, or a first finish could pass for a replay.
  const bool first = !p->isFinished();

  // totalStars adds up every finish, while stars keeps the best one. Results of 2, 3 and 1 give a
  // total of 6 and a best of 3, and the world gains 2, then 1, then nothing.
  s.totalStars = saturatingAdd(s.totalStars, stars);
  if (stars > s.stars) {
    worldStars_[wi] += stars - s.stars;
    s.stars = stars;
  }
  // 0 stands for no time yet, so the first finish sets it. After that only a shorter time replaces
  // it: 80 stays after 95 and becomes 62 after 62.
  if (s.bestTime == 0 || s.bestTime > d) s.bestTime = d;
  s.finishTime = engine::clock::wallSeconds();
  s.finishCount = saturatingAdd(s.finishCount, 1);
  stats_ = s;
  // Keep this before the count is stored. In the other order, a process killed in between would
  // leave a counted level without its result, which loading can't restore.
  savePuzzleStats(p, s);
  // Grows on replays too, to match the SUM(total_stars) that loadData reads.
  totalStars_ = saturatingAdd(totalStars_, stars);
  Settings::set(Settings::kCurPuzzleRetryCount, 0);

  // A replay changes the row and the star totals but not the level count, the milestone events or
  // the cloud copy.
  if (first) {
    totalFinished_ = saturatingAdd(totalFinished_, 1);
    Settings::set(Settings::kTotalFinished, totalFinished_);
    Stats::setUserProperty("max_lv", totalFinished_);
    if (totalFinished_ <= 24) Stats::onEvent("Level_clear_" + std::to_string(totalFinished_));
    if (p->getWorld() && p->isLastPuzzleOfWorld())
      Stats::onEvent("Big_puzzle_finish_" + std::to_string(p->getWorld()->getIndex() + 1));
    // Must follow the write of kTotalFinished, because mergeVirtualData takes the level from the
    // settings and not from memory.
    if (!isGuestAccount()) sendCloudCopyAfterFinish();
    linked::preloadExperimentsFrom(p->getGlobalIndex() + 1);
  }
  linked::tellAdLayerLevel(totalFinished_);

  // The counters come from the finished round and are 0 without a state; "failed" is the puzzle's
  // lifetime count from its row.
  nlohmann::json params = {{"level", p->getStatKey()},
                           {"index", p->getLevel()},
                           {"stars", stars},
                           {"duration", d},
                           {"score", state ? state->score : 0},
                           {"revive", state ? state->revives : 0},
                           {"change", state ? state->changeCount : 0},
                           {"hint", state ? state->hintCount : 0},
                           {"wand", state ? state->wandCount : 0},
                           {"refresh", state ? state->refreshCount : 0},
                           {"game_type", gameType(isFlip)},
                           {"failed", s.failed}};
  Stats::onEvent("Game_finish", params);
}

void UserData::sendCloudCopyAfterFinish() {
  // Until this process holds a merged copy, the server's copy may be ahead: fetching merges it
  // first and uploads only when this device is ahead.
  if (!cloudMerged_) {
    loadServerData(nullptr);
    return;
  }
  VirtualSaveData out;
  // Merging with an all-zero record makes this device the side that is ahead: level 7 against 0
  // returns the local record for upload and leaves the item store alone.
  if (mergeVirtualData(VirtualSaveData(), out)) uploadVirtualData(out);
}

void UserData::saveFailed(Puzzle* p, int) {
  if (!p) return;
  UserPuzzleStats s = loadPuzzleStats(p);
  s.failed = saturatingAdd(s.failed, 1);
  // Already counts the retry, so calling addRetryCount for the same failure would count it twice.
  Settings::set(Settings::kCurPuzzleRetryCount, saturatingAdd(getRetryCount(), 1));
  stats_ = s;
  savePuzzleStats(p, s);
}

// Only sends the event; the failure itself is stored by saveFailed.
void UserData::reportFailEvent(Puzzle* p, GameState* state, const std::string& reason, bool isFlip) {
  if (!p) return;
  nlohmann::json params = {{"level", p->getStatKey()},
                           {"index", p->getLevel()},
                           {"duration", state ? wholeSeconds(state->elapsed) : 0},
                           {"change", state ? state->changeCount : 0},
                           {"hint", state ? state->hintCount : 0},
                           {"refresh", state ? state->refreshCount : 0},
                           {"wand", state ? state->wandCount : 0},
                           {"game_type", gameType(isFlip)},
                           {"revive", state ? state->revives : 0},
                           {"reason", reason}};
  Stats::onEvent("Game_failed", params);
}

void UserData::addRetryCount() { Settings::set(Settings::kCurPuzzleRetryCount, saturatingAdd(getRetryCount(), 1)); }

void UserData::clearRetryCount() { Settings::set(Settings::kCurPuzzleRetryCount, 0); }

// One counter serves whichever puzzle is being played; it is not kept per puzzle.
int UserData::getRetryCount() const { return Settings::getInt(Settings::kCurPuzzleRetryCount, 0); }
