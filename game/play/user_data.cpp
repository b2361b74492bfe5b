/*
 * Loads the player's progress from the settings and the database, decides from it which worlds and
 * levels count as finished, and reads and rewrites single result rows. The world rules go back and
 * forth between this class and WorldManager, which asks isFinished about one world after another
 * to find the current one. loadData has to run first, because until then the count is 0 and no
 * level counts as finished. The row methods share stats_ as their one buffer.
 */
#include "game/play/user_data.h"

#include <algorithm>

#include "app/settings.h"
#include "game/play/db_helper.h"
#include "game/play/linked_services.h"
#include "game/play/puzzle.h"
#include "game/play/world_data.h"
#include "platform/mellix/mellix.h"

UserData* UserData::shared() {
  static UserData* instance = new UserData();
  return instance;
}

namespace {

// Returns the slot itself by reference, so setAccount assigns the same static pointer that sync
// and isGuestAccount read.
PlayerAccount*& installedAccount() {
  static PlayerAccount* account = nullptr;
  return account;
}

}  // namespace

void UserData::setAccount(PlayerAccount* account) { installedAccount() = account; }

bool UserData::isGuestAccount() { return !installedAccount() || installedAccount()->isGuest(); }

// ---- Life cycle

void UserData::sync(std::function<void(bool)> callback) {
  loadData();
  if (!installedAccount()) {
    if (callback) callback(true);
    return;
  }
  // The sign-in result is ignored: the guest test afterwards decides, so a failed registration
  // still ends in callback(true) with local progress. Capturing this is fine because the instance
  // lives as long as the process.
  installedAccount()->signInAnonymously([this, callback](bool) {
    if (isGuestAccount()) {
      if (callback) callback(true);
      return;
    }
    loadServerData(callback);
  });
}

void UserData::loadData() {
  totalStars_ = DbHelper::shared()->queryInt("SELECT SUM(total_stars) FROM puzzlesV2");
  computeFinishCount();
}

void UserData::computeFinishCount() {
  const int stored = Settings::getInt(Settings::kTotalFinished, 0);
  // Levels are finished in order, so a finished row at global index g means g + 1 finished
  // levels. A finish writes its row before the count: after a process killed in between, the
  // rows are ahead and the count catches up here. Rows of levels only ever failed are no
  // finished levels.
  const int byRows = DbHelper::shared()->queryInt(
      "SELECT MIN(MAX(puzzle_global_idx) + 1, 2147483647) FROM puzzlesV2 WHERE finish_count > 0");
  // The larger source wins: stored 7 with a finished row at index 8 gives 9, while stored 12 with
  // rows up to index 9 stays 12.
  totalFinished_ = std::max(stored, byRows);
  if (totalFinished_ != stored || stored <= 0) Settings::set(Settings::kTotalFinished, totalFinished_);
}

// The cloud merge state is not touched here; forgetCloudCopy resets that.
void UserData::clear() {
  worldStars_.clear();
  stats_ = UserPuzzleStats();
  totalStars_ = 0;
  totalFinished_ = 0;
  DbHelper::shared()->clearAllData();
  Settings::set(Settings::kTotalFinished, 1);
}

// ---- Current world and puzzle

WorldData* UserData::getCurrentWorld() const { return WorldManager::shared()->getLastWorld(); }

int UserData::getCurWorldIndex() const { return WorldManager::shared()->getLastWorldIndex(); }

Puzzle* UserData::getCurrentPuzzle() const {
  WorldData* world = getCurrentWorld();
  return world ? world->getPuzzle(world->getDefaultIndex()) : nullptr;
}

int UserData::getCurrentPuzzleIndex() const {
  const Puzzle* p = getCurrentPuzzle();
  return p ? p->getGlobalIndex() : -1;
}

// ---- Finished, locked and due

namespace {
bool jigsawPending() { return linked::itemCount(kJigsaw) >= 1; }
}  // namespace

bool UserData::isFinished(const Puzzle* puzzle) const {
  return puzzle && puzzle->getGlobalIndex() < totalFinished_;
}

bool UserData::isFinished(const WorldData* world) const {
  if (!world) return false;
  const long last = world->getLastPuzzleGlobalIndex();
  const long t = totalFinished_;
  if (last >= t) return false;
  // Right after the world's last level t - last is 1, so a pending piece keeps the world
  // unfinished. With last = 9 it counts as finished from t = 15 on, five levels into what follows,
  // even if the piece is still waiting.
  return !jigsawPending() || t - last > 5;
}

int UserData::getFinishCount(const WorldData* world) const {
  if (!world) return 0;
  const long last = world->getLastPuzzleGlobalIndex();
  const long t = totalFinished_;
  if (last < t && (!jigsawPending() || t - last >= 6)) return world->getPuzzleCount();
  // Not limited to the world's size: with first = 0, last = 9 and a pending piece, t = 12 gives
  // 12. A world not reached yet gives a negative number, so callers such as getDefaultIndex clamp
  // it.
  return static_cast<int>(t - world->getFirstPuzzleGlobalIndex());
}

bool UserData::isAllWorldsDone() const {
  const WorldData* world = getCurrentWorld();
  // The current world is the first unfinished one and falls back to the last when none is left, so
  // a finished current world means that everything is done.
  return world && world->isFinished() && world->isLastWorld();
}

bool UserData::needUnlockNewWorld() const {
  const WorldData* world = getCurrentWorld();
  // Tested with >= because the finish count can run past the world's size while the piece waits.
  return world && jigsawPending() && world->getFinishCount() >= world->getPuzzleCount();
}

bool UserData::isNeedShowFilpGame() const {
  if (mellix::getIntConfig("flip_open_switch") == 0) return false;
  const Puzzle* p = getCurrentPuzzle();
  if (!p) return false;
  const int g = p->getGlobalIndex();
  // The default of -1 blocks no level. Once an index is stored, that level and all before it are
  // passed over.
  if (g <= Settings::getInt(Settings::kLastFlipSkipPuzzleIndex, -1)) return false;
  const WorldData* world = p->getWorld();
  if (p->isFinished() && world && world->isFinished() && world->isLastWorld()) return false;
  if (!world || world->w < 1) return false;
  const int wi = world->getIndex();
  const int pi = p->getIndex();
  // The flip game comes up every 6 puzzles in the first two worlds and every 12 later. World 1 has
  // it at positions 0, 6 and 12, world 2 at 0, 12 and 24; world 0 leaves out position 0.
  const int f = wi <= 1 ? 6 : 12;
  if (wi == 0 && pi == 0) return false;
  return pi % f == 0;
}

// A world without an entry gets one with 0 stars, since operator[] inserts it. A null world uses
// key -1.
int UserData::getStarsOfWorld(const WorldData* world) { return worldStars_[world ? world->getIndex() : -1]; }

// ---- Per-puzzle results

UserPuzzleStats& UserData::loadPuzzleStats(const Puzzle* puzzle) {
  // Resetting first makes a puzzle without a row read as all zeros. The returned reference is to
  // this shared buffer, so the next load overwrites it; copy the row before loading another.
  stats_ = UserPuzzleStats();
  stats_.globalIndex = puzzle ? puzzle->getGlobalIndex() : -1;
  auto cursor = DbHelper::shared()->query(
      "SELECT stars, failed, best_time, finish_at, revives, revert_used, hint_used, shuffle_used, finish_count, "
      "total_stars FROM puzzlesV2 WHERE puzzle_global_idx=?",
      stats_.globalIndex);
  if (cursor->next()) {
    // Column numbers follow the SELECT order: revert_used fills changeUsed and shuffle_used fills
    // refreshUsed.
    stats_.stars = cursor->getInt(0);
    stats_.failed = cursor->getInt(1);
    stats_.bestTime = cursor->getInt64(2);
    stats_.finishTime = cursor->getInt64(3);
    stats_.revives = cursor->getInt(4);
    stats_.changeUsed = cursor->getInt(5);
    stats_.hintUsed = cursor->getInt(6);
    stats_.refreshUsed = cursor->getInt(7);
    stats_.finishCount = cursor->getInt(8);
    stats_.totalStars = cursor->getInt(9);
  }
  return stats_;
}

bool UserData::savePuzzleStats(const Puzzle* puzzle, const UserPuzzleStats& s) {
  if (!puzzle) return false;
  // Writes the whole row, so load it before changing one field, or the other results are lost. The
  // key comes from the puzzle, not from s.globalIndex.
  return DbHelper::shared()->execSql(
      "INSERT OR REPLACE INTO puzzlesV2 (puzzle_global_idx, stars, total_stars, failed, best_time, finish_at, "
      "revives, revert_used, hint_used, shuffle_used, finish_count) VALUES(?,?,?,?,?,?,?,?,?,?,?)",
      puzzle->getGlobalIndex(), s.stars, s.totalStars, s.failed, s.bestTime, s.finishTime, s.revives, s.changeUsed,
      s.hintUsed, s.refreshUsed, s.finishCount);
}

bool UserData::addToRow(const Puzzle* puzzle, int UserPuzzleStats::*counter) {
  UserPuzzleStats s = loadPuzzleStats(puzzle);
  // The member pointer picks the counter, which stops at INT32_MAX instead of overflowing. A null
  // puzzle loads zeros and then fails in savePuzzleStats.
  if (s.*counter < INT32_MAX) s.*counter += 1;
  stats_ = s;
  return savePuzzleStats(puzzle, s);
}

bool UserData::addReviveCount(const Puzzle* puzzle) { return addToRow(puzzle, &UserPuzzleStats::revives); }
bool UserData::addChangeToolUsed(const Puzzle* puzzle) { return addToRow(puzzle, &UserPuzzleStats::changeUsed); }
bool UserData::addHintToolUsed(const Puzzle* puzzle) { return addToRow(puzzle, &UserPuzzleStats::hintUsed); }
bool UserData::addRefreshToolUsed(const Puzzle* puzzle) { return addToRow(puzzle, &UserPuzzleStats::refreshUsed); }
bool UserData::addWandToolUsed(const Puzzle* puzzle) { return addToRow(puzzle, &UserPuzzleStats::wandUsed); }
