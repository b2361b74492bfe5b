// The cost of reading the level files as they grow: a world list of 2,000 small worlds that share
// one package (each world's puzzle list read, every puzzle numbered, the record of its first
// puzzle loaded), and single worlds of 10 thousand, 100 thousand and a million puzzles (the list
// read and every puzzle numbered). The files are generated into a temporary folder before the
// benchmarks run; every row reports the puzzles it touched.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "framework/services/util/documents.h"
#include "game/play/world_data.h"
#include "levelgen.h"

namespace {

using nlohmann::json;

constexpr int kSmallWorlds = 2000;
constexpr int kSmallCols = 2;
constexpr int kSmallRows = 3;
// Grids of the large worlds, listed after the small ones, each in a package of its own.
struct Grid {
  int w, h;
};
constexpr Grid kLargeWorlds[] = {{100, 100}, {100, 1000}, {1000, 1000}};

json smallRecord() { return {{"w", 2}, {"h", 2}, {"typeCnt", 2}, {"base", {1, 1, 1, 1}}}; }

json puzzleList(int firstId, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back({{"id", firstId + i}});
  return list;
}

// folders.bin, pkg_0.bin with every small world's list and records, pkg_<n> per large world.
bool writeLevels(const std::string& folder) {
  std::vector<levelgen::OutFile> files;
  json worlds = json::array();
  levelgen::OutFile shared{"data/pkg_0.bin", {}, false, {}};
  const std::vector<uint8_t> record = levelgen::msgpack(smallRecord());
  int nextPuzzle = 1;
  for (int i = 0; i < kSmallWorlds; ++i) {
    const int id = i + 1;
    worlds.push_back({{"id", id}, {"name", {{"en", "World " + std::to_string(id)}}}, {"packageIdx", 0},
                      {"attr", {{"w", kSmallCols}, {"h", kSmallRows}}}});
    const int count = kSmallCols * kSmallRows;
    shared.entries.push_back({"f" + std::to_string(id), levelgen::msgpack(puzzleList(nextPuzzle, count))});
    for (int p = 0; p < count; ++p) shared.entries.push_back({"p" + std::to_string(nextPuzzle + p), record});
    nextPuzzle += count;
  }
  files.push_back(std::move(shared));
  int package = 1;
  for (const Grid& g : kLargeWorlds) {
    const int id = kSmallWorlds + package;
    worlds.push_back({{"id", id}, {"name", {{"en", "Large"}}}, {"packageIdx", package}, {"attr", {{"w", g.w}, {"h", g.h}}}});
    files.push_back({"data/pkg_" + std::to_string(package) + ".bin",
                     {{"f" + std::to_string(id), levelgen::msgpack(puzzleList(1000000, g.w * g.h))}},
                     false,
                     {}});
    ++package;
  }
  files.push_back({"data/folders.bin", {{"folders", levelgen::msgpack(worlds)}}, false, {}});
  for (const auto& f : files) {
    std::string error;
    if (!levelgen::writeFile(folder, f, error)) {
      std::fprintf(stderr, "level_loading_bench: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

void BM_ReadWorldList(benchmark::State& state) {
  size_t worlds = 0;
  for (auto _ : state) {
    const engine::RefVector<WorldData> list = readWorldList(zorva::loadMsgpackInZip(kWorldListFile, kWorldListEntry));
    worlds = list.size();
    benchmark::DoNotOptimize(worlds);
  }
  state.counters["worlds"] = static_cast<double>(worlds);
}
BENCHMARK(BM_ReadWorldList)->Unit(benchmark::kMillisecond);

// What a map of every world does: each world's puzzles, their level numbers and one record each.
void BM_LoadEverySmallWorld(benchmark::State& state) {
  WorldManager* manager = WorldManager::shared();
  int64_t puzzles = 0;
  for (auto _ : state) {
    puzzles = 0;
    int64_t sum = 0;
    for (int i = 0; i < kSmallWorlds; ++i) {
      WorldData* world = manager->getWorldAt(i);
      world->loadPuzzles();
      for (Puzzle* p : world->getPuzzles()) sum += p->getGlobalIndex();
      puzzles += static_cast<int64_t>(world->getPuzzles().size());
      Puzzle* first = world->getPuzzle(0);
      first->releaseData();
      if (!first->loadBuiltinData()) state.SkipWithError("a record did not load");
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["puzzles"] = static_cast<double>(puzzles);
}
BENCHMARK(BM_LoadEverySmallWorld)->Unit(benchmark::kMillisecond);

// One large world: its list read and every puzzle numbered.
void BM_NumberLargeWorld(benchmark::State& state) {
  WorldData* world = WorldManager::shared()->getWorldAt(kSmallWorlds + static_cast<int>(state.range(0)));
  int64_t puzzles = 0;
  for (auto _ : state) {
    world->loadPuzzles();
    int64_t sum = 0;
    for (Puzzle* p : world->getPuzzles()) sum += p->getGlobalIndex();
    puzzles = static_cast<int64_t>(world->getPuzzles().size());
    benchmark::DoNotOptimize(sum);
  }
  if (puzzles != world->getPuzzleCount()) state.SkipWithError("the list did not load whole");
  state.counters["puzzles"] = static_cast<double>(puzzles);
}
BENCHMARK(BM_NumberLargeWorld)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  engine::logcap::setEcho(false);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("level_loading_bench_" + std::to_string(::getpid()));
  if (!writeLevels(folder.string())) return 1;
  engine::FileSystem::getInstance()->setSearchPaths({folder.string() + "/"});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
