/*
 * Reads the world list once and the puzzles of a world when they are first asked for, then answers
 * questions about position, order and locking. WorldManager owns the worlds and a running sum of
 * their puzzle counts, which turns a world's place in the list into global puzzle indexes.
 * Progress is not stored here: the finish questions go to UserData, which in turn asks
 * WorldManager for the current world. That current world is worked out again on each call, so it
 * follows the level count without being updated.
 */
#include "game/play/world_data.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "game/play/user_data.h"

using nlohmann::json;

// ---- Reading

namespace {

void readGridSide(const json& attr, const char* key, int worldId, int& side) {
  const json* v = zorva::findMember(attr, key);
  if (!v || !v->is_number()) return;
  // Read as 64 bits so that a huge number reaches the range check instead of being cut down to a
  // plausible int. A missing or non-numeric side keeps its earlier value, while one out of range
  // becomes 0.
  const int64_t n = zorva::asInt64(*v, 0);
  if (n < 0 || n > WorldData::kMaxGridSide) {
    engine::log("[World] world %d: grid side \"%s\" = %lld is out of range; the world has no puzzles", worldId, key,
                static_cast<long long>(n));
    side = 0;
    return;
  }
  side = static_cast<int>(n);
}

void readNumber(const json& value, const char* key, int& field) {
  if (const json* v = zorva::findMember(value, key); v && v->is_number()) field = zorva::asInt(*v, field);
}

}  // namespace

void from_json(const json& value, WorldData& world) {
  // The id comes first because the grid messages below name the world by it.
  readNumber(value, "id", world.id);
  if (const json* names = zorva::findMember(value, "name"); names && names->is_object()) {
    for (auto it = names->begin(); it != names->end(); ++it)
      world.name[it.key()] = it.value().is_string() ? it.value().get<std::string>() : std::string();
  }
  readNumber(value, "packageIdx", world.packageIdx);
  if (const json* attr = zorva::findMember(value, "attr"); attr && attr->is_object()) {
    readGridSide(*attr, "w", world.id, world.w);
    readGridSide(*attr, "h", world.id, world.h);
  }
}

engine::RefVector<WorldData> readWorldList(const json& value) {
  engine::RefVector<WorldData> worlds;
  if (!value.is_array()) return worlds;
  for (const json& element : value) {
    auto* world = new WorldData();
    from_json(element, *world);
    // Every element adds a world, even one with unusable fields, so list positions match the
    // array. getIndex relies on this number.
    world->listPosition_ = static_cast<int>(worlds.size());
    worlds.pushBack(world);
    // The list holds its own reference by now, so the one from creation is given back.
    world->release();
  }
  return worlds;
}

engine::RefVector<Puzzle> readPuzzleList(const json& value) {
  engine::RefVector<Puzzle> puzzles;
  if (!value.is_array()) return puzzles;
  for (const json& element : value) {
    auto* puzzle = new Puzzle();
    from_json(element, *puzzle);
    puzzles.pushBack(puzzle);
    puzzle->release();
  }
  return puzzles;
}

// ---- WorldData

int WorldData::getIndex() const {
  const auto& worlds = WorldManager::shared()->getWorlds();
  // The stored position counts only if this very object sits there, which avoids a search. A world
  // outside the manager's list gets -1.
  const bool held = listPosition_ >= 0 && static_cast<size_t>(listPosition_) < worlds.size() &&
                    worlds.at(static_cast<size_t>(listPosition_)) == this;
  return held ? listPosition_ : -1;
}

const engine::RefVector<Puzzle>& WorldData::getPuzzles() {
  // An empty list also means not loaded yet, so a world whose list came out empty is read again on
  // each call.
  if (puzzles_.empty()) loadPuzzles();
  return puzzles_;
}

void WorldData::loadPuzzles() {
  // World 12 in package 3 is the entry "f12" of data/pkg_3.bin.
  const json list = WorldManager::shared()->getPackage(getDataPath()).load("f" + std::to_string(id), kLevelListLimits);
  if (!list.is_null() && !list.is_array())
    engine::log("[World] world %d: the puzzle list of %s is not an array", id, getDataPath().c_str());
  puzzles_ = readPuzzleList(list);
  // Gives each puzzle its world and position; getPuzzleIndex depends on that position.
  for (size_t i = 0; i < puzzles_.size(); ++i) puzzles_.at(i)->setWorld(this, static_cast<int>(i));
}

int WorldData::getPuzzleIndex(const Puzzle* puzzle) {
  const auto& list = getPuzzles();
  const int i = puzzle ? puzzle->getWorldPosition() : -1;
  // A puzzle of another world can have the same position, so the pointer is compared as well.
  return i >= 0 && static_cast<size_t>(i) < list.size() && list.at(static_cast<size_t>(i)) == puzzle ? i : -1;
}

Puzzle* WorldData::getPuzzle(int index) {
  const auto& list = getPuzzles();
  // The sign is tested before the cast, which would turn -1 into a huge position.
  return index < 0 ? nullptr : list.at(static_cast<size_t>(index));
}

Puzzle* WorldData::getPuzzle(int col, int row) {
  const auto& list = getPuzzles();
  // Puzzles lie row by row: with w = 5, column 2 of row 1 is position 7. A position past the end
  // gives the last puzzle, a negative one null.
  const long pos = static_cast<long>(col) + static_cast<long>(row) * w;
  if (pos >= 0 && pos < static_cast<long>(list.size())) return list.at(static_cast<size_t>(pos));
  return pos < 0 ? nullptr : list.back();
}

Puzzle* WorldData::randomPuzzle() {
  const int count = getPuzzleCount();
  if (count < 1) return nullptr;
  return getPuzzle(engine::random::between(0, count - 1));
}

Puzzle* WorldData::getCurrentPuzzle() {
  // Null for every world but the current one.
  return UserData::shared()->getCurrentWorld() == this ? UserData::shared()->getCurrentPuzzle() : nullptr;
}

int WorldData::getAchievedStars() const { return UserData::shared()->getStarsOfWorld(this); }

bool WorldData::isFinished() const { return UserData::shared()->isFinished(this); }

int WorldData::getFinishCount() const { return UserData::shared()->getFinishCount(this); }

int WorldData::getDefaultIndex() const {
  if (isLocked() || isFinished()) return 0;
  const int n = getFinishCount();
  const int count = getPuzzleCount();
  // The finish count is also the position of the next puzzle: 7 finished of 20 gives 7. A full
  // world waiting for its piece stays on its last puzzle, 19, and a negative count becomes 0.
  return n >= count ? count - 1 : std::max(0, n);
}

bool WorldData::isLocked() const {
  const WorldData* cur = UserData::shared()->getCurrentWorld();
  const int i = getIndex();
  if (!cur) return false;
  const int c = cur->getIndex();
  // A current world that is full but waits for its piece already opens the next one: with c = 2,
  // world 3 is open and world 4 locked. Otherwise world 3 is locked too.
  if (cur->getFinishCount() == cur->getPuzzleCount()) return i > c + 1;
  return i > c;
}

WorldData* WorldData::getNext() const {
  const WorldManager* m = WorldManager::shared();
  const int i = getIndex();
  return i < 0 ? m->getWorldAt(0) : m->getWorldAt(i + 1);
}

bool WorldData::isLastWorld() const { return WorldManager::shared()->getWorldAt(getIndex() + 1) == nullptr; }

// A world outside the list has index -1 and gets the total of all puzzles.
int WorldData::getFirstPuzzleGlobalIndex() const { return WorldManager::shared()->getFirstGlobalIndexAt(getIndex()); }

const std::string& WorldData::getName() {
  const std::string code = zorva::getLanguageCode();
  if (auto it = name.find(code); it != name.end()) return it->second;
  // Adds an empty "en" entry when there is none, so the returned reference is valid; that is why
  // the method is not const.
  return name["en"];
}

std::string WorldData::getDataPath() const { return "data/pkg_" + std::to_string(packageIdx) + ".bin"; }

// ---- WorldManager

WorldManager* WorldManager::shared() {
  static WorldManager* instance = new WorldManager();
  return instance;
}

// Nothing called from here may use WorldManager::shared(), whose static is still being
// initialised.
WorldManager::WorldManager() {
  const json list = zorva::loadMsgpackInZip(kWorldListFile, kWorldListEntry, kLevelListLimits);
  if (!list.is_null() && !list.is_array()) engine::log("[World] the world list is not an array");
  worlds_ = readWorldList(list);
  if (worlds_.empty()) engine::log("[World] the world list is empty: there is nothing to play");
  firstGlobal_.reserve(worlds_.size() + 1);
  int64_t sum = 0;
  // Counts of 10, 20 and 15 give 0, 10, 30 and 45. The leading 0 keeps back() valid for an empty
  // list, and the last entry is the total.
  firstGlobal_.push_back(0);
  for (const WorldData* world : worlds_) {
    sum += world->getPuzzleCount();
    // Capping at half of INT_MAX leaves room to add a position inside a world without overflow.
    firstGlobal_.push_back(static_cast<int>(std::min<int64_t>(sum, INT_MAX / 2)));
  }
}

int WorldManager::getFirstGlobalIndexAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= worlds_.size()) return firstGlobal_.back();
  return firstGlobal_[static_cast<size_t>(index)];
}

const zorva::MsgpackZip& WorldManager::getPackage(const std::string& path) {
  std::unique_ptr<zorva::MsgpackZip>& package = packages_[path];
  // Each package is created once per path and kept. It lives on the heap, so the reference stays
  // good when packages_ grows.
  if (!package) package = std::make_unique<zorva::MsgpackZip>(path);
  return *package;
}

WorldData* WorldManager::getWorldById(int id) const {
  // If two worlds share an id, the earlier one is returned.
  for (WorldData* world : worlds_)
    if (world->id == id) return world;
  return nullptr;
}

WorldData* WorldManager::randomWorld() const {
  const int count = getTotalWorldCount();
  if (count <= 4) {
    engine::log("[World] %d worlds: none to draw a hidden level from", count);
    return nullptr;
  }
  // The first four worlds are never drawn; with five worlds the answer is index 4.
  return getWorldAt(engine::random::between(4, count - 1));
}

int WorldManager::getLastWorldIndex() const {
  const int count = getTotalWorldCount();
  for (int i = 0; i < count; ++i)
    if (!worlds_.at(static_cast<size_t>(i))->isFinished()) return i;
  // With every world finished this is the last one, and with no worlds it is -1.
  return count - 1;
}
