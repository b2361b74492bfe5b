#pragma once
// The worlds of the game and their puzzles, from the app's read-only level files:
//
//   "data/folders.bin"  a zip whose entry "folders" is a MessagePack array of world maps
//                       {"id", "name": {code: text}, "packageIdx", "attr": {"w", "h"}}
//   "data/pkg_%d.bin"   a zip per package; entry "f<world id>" lists the world's puzzles
//                       [{"id"}, ...] in play order, entry "p<puzzle id>" is a puzzle's record
//
// Several worlds may share a package. Every puzzle has a global index over all worlds (worlds in
// list order, each counted with its declared w x h puzzles); progress, experiments and analytics
// key puzzles by it. Everything is read leniently: a missing or mistyped key keeps its default.
//
// The list is read once per process, and the numbering is fixed then; a world reads its puzzle
// list on first use. Each package is opened once and kept open for the process. Main thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/ref.h"
#include "framework/services/util/documents.h"
#include "game/play/puzzle.h"

inline constexpr const char* kWorldListFile = "data/folders.bin";
inline constexpr const char* kWorldListEntry = "folders";

// What the world list and one puzzle list may cost. The largest list the formats allow is the
// puzzle list of a 1000 x 1000 world: a million {"id": n} maps of at most 9 bytes and 3 elements
// each, so 16 MiB and 4 Mi elements leave it room. The shipped lists are under 1 KiB (the
// largest, the 96 puzzles of the last world, is 675 bytes); the engine's own entry limit is
// 512 MiB, which would build gigabytes.
inline constexpr zorva::DocumentLimits kLevelListLimits{.maxBytes = 16u << 20, .maxElements = 4u << 20};

class WorldData : public engine::Ref {
 public:
  // A grid side beyond this is not a world of the game: it counts as 0.
  static constexpr int kMaxGridSide = 1000;

  // The world's position in the world list; -1 when it is not in the list.
  int getIndex() const;
  // The world's puzzles, read first when none are held.
  const engine::RefVector<Puzzle>& getPuzzles();
  void loadPuzzles();
  // -1 when the puzzle is not one of this world's.
  int getPuzzleIndex(const Puzzle* puzzle);
  // The declared count w x h.
  int getPuzzleCount() const { return w * h; }
  // Null outside the puzzles read.
  Puzzle* getPuzzle(int index);
  // The puzzle at col + row x w, or the last one read when that position is beyond them.
  Puzzle* getPuzzle(int col, int row);
  // A uniformly drawn position of the grid; null when it is beyond the puzzles read.
  Puzzle* randomPuzzle();
  // The player's current puzzle when this is the current world, else null.
  Puzzle* getCurrentPuzzle();

  int getTotalStars() const { return getPuzzleCount() * 3; }
  int getAchievedStars() const;
  bool isFinished() const;
  int getFinishCount() const;
  // The position of the puzzle the player plays next here: 0 for a locked or finished world.
  int getDefaultIndex() const;
  bool isLocked() const;
  // The next world; null after the last; the first world when this one is not in the list.
  WorldData* getNext() const;
  bool isLastWorld() const;
  int getFirstPuzzleGlobalIndex() const;
  int getLastPuzzleGlobalIndex() const { return getFirstPuzzleGlobalIndex() + getPuzzleCount() - 1; }
  // The name in the current language, else the English one (an empty "en" is added when the
  // map has none).
  const std::string& getName();
  // "data/pkg_%d.bin" with packageIdx.
  std::string getDataPath() const;

  int id = 0;
  int w = 0;
  int h = 0;
  int packageIdx = 0;
  std::map<std::string, std::string> name;

 private:
  friend engine::RefVector<WorldData> readWorldList(const nlohmann::json& value);

  engine::RefVector<Puzzle> puzzles_;
  // The position readWorldList gave the world; it is the world's index when the world list
  // holds the world there.
  int listPosition_ = -1;
};

void from_json(const nlohmann::json& value, WorldData& world);
// One world per element of an array (defaults for an element that is not a map); empty for
// anything but an array.
engine::RefVector<WorldData> readWorldList(const nlohmann::json& value);
// One puzzle per element of an array, each filled by its own reader.
engine::RefVector<Puzzle> readPuzzleList(const nlohmann::json& value);

class WorldManager {
 public:
  // The first call reads the world list.
  static WorldManager* shared();

  WorldData* getWorldAt(int index) const { return index < 0 ? nullptr : worlds_.at(static_cast<size_t>(index)); }
  WorldData* getWorldById(int id) const;
  int getTotalWorldCount() const { return static_cast<int>(worlds_.size()); }
  const engine::RefVector<WorldData>& getWorlds() const { return worlds_; }
  // A world drawn uniformly from positions 4 to the last (the hidden level's draw); null when
  // the list holds four worlds or fewer.
  WorldData* randomWorld() const;
  // The first world not finished; the last when all are (-1 for an empty list).
  int getLastWorldIndex() const;
  WorldData* getLastWorld() const { return getWorldAt(getLastWorldIndex()); }
  // The world before the current one; null when the current world is the first.
  WorldData* getPrevWorld() const { return getWorldAt(getLastWorldIndex() - 1); }

  // The global index of the first puzzle of the world at the position; for any position outside
  // the list, the count of every puzzle of the list.
  int getFirstGlobalIndexAt(int index) const;
  // The package archive of that path ("data/pkg_%d.bin"), opened on the first call.
  const zorva::MsgpackZip& getPackage(const std::string& path);

 private:
  WorldManager();

  engine::RefVector<WorldData> worlds_;
  // firstGlobal_[i]: the puzzles of the worlds before position i; one more entry than worlds.
  std::vector<int> firstGlobal_;
  std::map<std::string, std::unique_ptr<zorva::MsgpackZip>> packages_;
};
