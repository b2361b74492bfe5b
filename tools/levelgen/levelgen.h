#pragma once
// The maker of the game's sample worlds and of the damaged level files the tests read.
//
// The worlds come out of one seed: seven worlds of 24, 24, 54, 54, 54, 54 and 96 levels in four
// packages (the first two worlds share one, so do the next two pairs). Boards grow from 6 x 8 to
// 8 x 10, mirror-symmetric; barriers, board moves and tile tools arrive world by world; the
// tutorial levels get the boards their lessons are written for. Each level's time limit and
// maximum score are measured: the level is played by the level bot at the steady pace the
// level check uses, and the limit leaves that player time to spare while the maximum score is
// what such a player reaches.
//
// Output: "folders.bin" and "pkg_%d.bin", zip files of MessagePack records, written into the
// game's asset folder "data/". Deterministic for a seed.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelgen {

inline constexpr uint32_t kDefaultSeed = 20240611;

struct Entry {
  std::string name;
  std::vector<uint8_t> bytes;
  bool operator==(const Entry&) const = default;
};

// One file: a zip archive of entries, or (raw) bytes that are no archive at all.
struct OutFile {
  std::string path;  // relative to the output folder
  std::vector<Entry> entries;
  bool raw = false;
  std::vector<uint8_t> rawBytes;
};

struct WorldPlan {
  int id;
  int packageIdx;
  int w;
  int h;
  const char* nameEn;
  const char* nameDe;
};

// The seven worlds in list order.
const std::vector<WorldPlan>& worldPlans();

struct Options {
  uint32_t seed = kDefaultSeed;
  float secondsPerPair = 1.5f;
};

// Summary of one generated level, for the generator's report.
struct LevelNote {
  int globalIndex = 0;
  int cols = 0, rows = 0, tiles = 0, faces = 0;
  int time = 0, maxScore = 0;
  std::string features;
};

// The world list and the packages ("folders.bin", "pkg_0.bin", ...).
std::vector<OutFile> generateWorlds(const Options& options, std::vector<LevelNote>* notes = nullptr);

// Damaged level files, each set in a folder of its own with the layout of the asset folder
// ("<set>/data/folders.bin", "<set>/data/pkg_%d.bin"):
//   "faults":     a world list with a non-map element, and worlds whose packages are missing,
//                 not a zip, missing their puzzle list, or list records of the wrong types; one
//                 package holds records with "enable": 1, "typeCnt": 0 and 33, an odd tile
//                 count, a long "base" and a short "f" array;
//   "nofolders":  a world list archive without its "folders" entry;
//   "empty":      a world list with no world;
//   "fourworlds": four small sound worlds (too few for the hidden level).
std::vector<OutFile> faultFixtures();

std::vector<uint8_t> msgpack(const nlohmann::json& value);

// Writes the file below folder (making its parent folders); false with an error text.
bool writeFile(const std::string& folder, const OutFile& file, std::string& error);
// The entries of a zip file in archive order; false with an error text.
bool readZipEntries(const std::string& path, std::vector<Entry>& out, std::string& error);
// Compares the files under folder with what the generator makes; every difference is listed.
bool sameAsFolder(const std::vector<OutFile>& files, const std::string& folder, std::vector<std::string>& differences);

}  // namespace levelgen
