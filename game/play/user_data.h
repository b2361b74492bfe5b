#pragma once
// The player's progress as the game asks for it. Progress is one number, totalFinished, the
// count of levels finished: levels are played in global order, so a puzzle is finished exactly
// when its global index is below it. The only other input of the world rules is a pending
// jigsaw piece (item kind 4 above 0), earned with a world's last level and not yet placed on
// the chapter map: while it waits, the world it completes still counts as current.
//
// Per-puzzle results live in the progress database (rows of puzzlesV2 by global index); the
// count mirrors the setting "totalFinished", which loading raises past the highest finished
// row when a process killed after a finish left it behind. A player signed in with a social
// platform keeps a cloud copy of the level and the item counts under the API path
// "accountData".
//
// One instance, made on first use and kept for the process. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/ref.h"

class GameState;
class Puzzle;
class WorldData;

// One row of puzzlesV2 in memory.
struct UserPuzzleStats {
  int globalIndex = 0;
  int failed = 0;
  int revives = 0;
  int changeUsed = 0;
  int refreshUsed = 0;
  int hintUsed = 0;
  int wandUsed = 0;  // has no column: counted while the row is in memory only
  int stars = 0;
  int totalStars = 0;
  int finishCount = 0;
  int64_t bestTime = 0;    // whole seconds; 0 = none yet
  int64_t finishTime = 0;  // seconds since the epoch
};

// The cloud copy: the progress level and the item counts. JSON keys "l", "co", "ji", "hi",
// "ref", "rec", "i", "wd".
struct VirtualSaveData {
  int level = 0;
  int coins = 0;
  int jigsaw = 0;
  int hints = 0;
  int refresh = 0;
  int change = 0;
  int iq = 0;
  int wand = 0;
  bool operator==(const VirtualSaveData&) const = default;
};

void to_json(nlohmann::json& j, const VirtualSaveData& data);
// Takes each key only when it holds an integer in range; anything else leaves the field as it
// was. A value that is not an object leaves every field.
void from_json(const nlohmann::json& j, VirtualSaveData& data);

// Reads a GET "accountData" reply: "null" (no copy yet: all zeros) or an object whose "level" is
// an integer of 0 or more and whose "data", when present, is an object. False for anything else.
bool readCloudReply(const std::string& body, VirtualSaveData& out);

// The player's account as the progress layer needs it. The account store sits above this layer
// (it syncs and clears the progress), so it installs itself with UserData::setAccount at launch;
// without one the player counts as a guest whose registration failed.
class PlayerAccount {
 public:
  virtual bool isGuest() const = 0;
  // Makes sure a guest account exists; the callback hears whether one does.
  virtual void signInAnonymously(const std::function<void(bool)>& callback) = 0;

 protected:
  ~PlayerAccount() = default;
};

class UserData : public engine::Ref {
 public:
  // The API path of the cloud copy.
  static constexpr const char* kAccountDataPath = "accountData";

  static UserData* shared();
  // The account to sync through (not owned; null removes it).
  static void setAccount(PlayerAccount* account);

  // Loads the progress, makes sure an account exists, and for an account signed in with a
  // social platform fetches and merges the cloud copy; the callback hears the outcome (true for
  // a guest).
  void sync(std::function<void(bool)> callback);
  void loadData();
  void computeFinishCount();
  // Wipes the progress: memory, the database rows, and "totalFinished" set to 1.
  void clear();

  int getTotalStars() const { return totalStars_; }
  int getTotalFinished() const { return totalFinished_; }
  const std::map<int, int>& getWorldStars() const { return worldStars_; }

  // ---- Current world and puzzle; null (or -1) when there is nothing to play.
  WorldData* getCurrentWorld() const;
  int getCurWorldIndex() const;
  Puzzle* getCurrentPuzzle() const;
  int getCurrentPuzzleIndex() const;

  // ---- Finished, locked and due.
  bool isFinished(const Puzzle* puzzle) const;
  bool isFinished(const WorldData* world) const;
  int getFinishCount(const WorldData* world) const;
  bool isAllWorldsDone() const;
  bool needUnlockNewWorld() const;
  bool isNeedShowFilpGame() const;
  bool isNeedShowWandTool() const { return totalFinished_ > 20; }
  int getStarsOfWorld(const WorldData* world);

  // ---- Per-puzzle results; each reads the puzzle's row first.
  UserPuzzleStats& loadPuzzleStats(const Puzzle* puzzle);
  bool savePuzzleStats(const Puzzle* puzzle, const UserPuzzleStats& stats);
  int getStarsOfPuzzle(const Puzzle* puzzle) { return loadPuzzleStats(puzzle).stars; }
  int getFinishCount(const Puzzle* puzzle) { return loadPuzzleStats(puzzle).finishCount; }
  int getFailedCount(const Puzzle* puzzle) { return loadPuzzleStats(puzzle).failed; }
  bool isFirstFinish(const Puzzle* puzzle) { return loadPuzzleStats(puzzle).finishCount == 1; }
  int getChangeUsed(const Puzzle* puzzle) { return loadPuzzleStats(puzzle).changeUsed; }
  int getHintUsed(const Puzzle* puzzle) { return loadPuzzleStats(puzzle).hintUsed; }
  int getRefreshUsed(const Puzzle* puzzle) { return loadPuzzleStats(puzzle).refreshUsed; }
  int getWandUsed(const Puzzle* puzzle) { return loadPuzzleStats(puzzle).wandUsed; }
  bool addReviveCount(const Puzzle* puzzle);
  bool addChangeToolUsed(const Puzzle* puzzle);
  bool addHintToolUsed(const Puzzle* puzzle);
  bool addRefreshToolUsed(const Puzzle* puzzle);
  bool addWandToolUsed(const Puzzle* puzzle);

  // ---- Level results.
  void saveFinished(Puzzle* puzzle, int stars, GameState* state, bool isFlip);
  void saveFailed(Puzzle* puzzle, int unused);
  void reportFailEvent(Puzzle* puzzle, GameState* state, const std::string& reason, bool isFlip);
  void addRetryCount();
  void clearRetryCount();
  int getRetryCount() const;

  // ---- Cloud copy.
  // Fetches the copy and merges it; the callback (may be empty) hears whether a copy was read.
  void loadServerData(std::function<void(bool)> callback);
  // Merges the server's record with the local state, writes the local side, fills out with the
  // record to send, and answers whether out is to be uploaded.
  bool mergeVirtualData(const VirtualSaveData& server, VirtualSaveData& out);
  // Writes a record's item counts into the item store, unless it holds no item at all.
  void setVirtualData(const VirtualSaveData& data);
  void uploadVirtualData(const VirtualSaveData& data);
  bool mergeServerVirtualData(const VirtualSaveData& server);
  // Whether this process has fetched and merged the cloud copy; uploads wait for it.
  bool hasMergedCloudCopy() const { return cloudMerged_; }
  // Whether this process holds a merged copy that is ahead of the server's: its level or an
  // item count differs from the copy the server last held (the one fetched, or the last upload
  // the server accepted).
  bool isCloudCopyAhead() const;
  // Uploads the local copy when it is ahead; answers whether it did. A sign-out sends it first,
  // while the request still carries the account's token.
  bool uploadCloudCopyIfAhead();
  // The account changed: the merged copy belonged to the old one. Replies of its uploads that
  // arrive later change nothing.
  void forgetCloudCopy();

 private:
  UserData() = default;
  static bool isGuestAccount();
  // The level and the item counts as this device holds them now.
  VirtualSaveData localVirtualData() const;
  bool addToRow(const Puzzle* puzzle, int UserPuzzleStats::*counter);
  void onServerData(bool ok, const std::string& body, const std::function<void(bool)>& callback);
  // The first finish of a level tells the cloud copy.
  void sendCloudCopyAfterFinish();

  int totalStars_ = 0;
  int totalFinished_ = 0;
  std::map<int, int> worldStars_;
  UserPuzzleStats stats_;
  bool cloudMerged_ = false;
  // The copy the server is known to hold, while this process holds a merged one.
  std::optional<VirtualSaveData> serverCopy_;
  // Raised when the account changes, so an old account's upload reply is not taken.
  int cloudAccount_ = 0;
};
