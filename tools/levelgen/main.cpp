// levelgen: makes the game's sample worlds.
//
//   levelgen --out DIR     writes folders.bin and the packages into DIR (the assets' data/)
//   levelgen --check DIR   exits 1 when DIR does not hold exactly what the generator makes
//   levelgen --faults DIR  writes the damaged level files the tests read
//   --seed N               another seed (the shipped worlds use the default)
//   --notes                one line per level: size, tiles, faces, time, maximum score, features
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/log.h"
#include "levelgen.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: levelgen (--out DIR | --check DIR | --faults DIR) [--seed N] [--notes]\n");
  return 2;
}

bool writeAll(const std::vector<levelgen::OutFile>& files, const std::string& dir) {
  for (const auto& f : files) {
    std::string error;
    if (!levelgen::writeFile(dir, f, error)) {
      std::fprintf(stderr, "levelgen: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode, dir;
  levelgen::Options options;
  bool notes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--out" || arg == "--check" || arg == "--faults") && i + 1 < argc) {
      mode = arg;
      dir = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc) {
      options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--notes") {
      notes = true;
    } else {
      return usage();
    }
  }
  if (mode.empty()) return usage();
  engine::logcap::setEcho(false);

  if (mode == "--faults") return writeAll(levelgen::faultFixtures(), dir) ? 0 : 1;

  std::vector<levelgen::LevelNote> levelNotes;
  const auto files = levelgen::generateWorlds(options, notes ? &levelNotes : nullptr);
  for (const auto& n : levelNotes)
    std::printf("level %3d  %dx%-2d tiles %2d faces %2d time %3d max %4d  %s\n", n.globalIndex + 1, n.cols, n.rows,
                n.tiles, n.faces, n.time, n.maxScore, n.features.c_str());
  if (mode == "--out") {
    if (!writeAll(files, dir)) return 1;
    std::printf("levelgen: wrote %zu files to %s\n", files.size(), dir.c_str());
    return 0;
  }
  std::vector<std::string> differences;
  if (levelgen::sameAsFolder(files, dir, differences)) {
    std::printf("levelgen: %s holds what the generator makes\n", dir.c_str());
    return 0;
  }
  for (const auto& d : differences) std::fprintf(stderr, "levelgen: %s\n", d.c_str());
  std::fprintf(stderr, "levelgen: %s is out of date; regenerate it with levelgen --out %s\n", dir.c_str(), dir.c_str());
  return 1;
}
