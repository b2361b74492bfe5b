// The desktop host of the game. It drives the engine through the desktop glue on the virtual
// clock, the way the platform's glue drives it on a device.
//
//   game-sim                     the game from its entry point, played from the home scene
//     [--levels N] [--data DIR] [--frame WxH] [--lang CODE] [--seed S] [--journal FILE]
//     [--kill-at SECONDS] [--seconds-per-pair S] [--assets DIR]      (launch_run.h)
//     [--videos yes|no] [--revive video|coins|no] [--pause] [--ad-answer ...]
//     [--link URL [--link-at S]] [--sign-in google|facebook|apple]   (social_bot.h)
//     [--event PACKAGE.zip|sample]: a mini event from its download (event_bot.h), also with
//     --level(s)
//   game-sim --check-levels      the level check over the shipped worlds (below)
//     [--assets DIR] [--seconds-per-pair S]
//   game-sim --level N | --levels A-B   the board scene played by a bot (board_run.h), through
//     the dialogs of each level's end to the next level (dialog_bot.h)
//     [--seed S] [--journal FILE] [--seconds-per-pair S] [--assets DIR] [--tools yes]
//     [--flip yes] [--videos yes|no] [--revive video|coins|no] [--pause] [--redeem TOKEN]
//     [--ad-answer completed|closed|failed|none|unready]: how every rewarded video ends
//
// The journal holds one JSON object per line, each with "t" (virtual seconds) and "ev":
// "scene" {name}, "level_start" {level, cols, rows, time, grid}, "tap" {cell},
// "match" {cells: [tapped, selected], by: "tap", "rocket" or "wand" (a tool's pair has no path
// and scores nothing), path: [[x1,y1,x2,y2], ...] in the path's order, points, score after it,
// grid just before the pair left}, "shuffle" and "move" {grid after},
// "level_end" {level, won, score, stars, time_left, fail_mode (-1 for a win)},
// "dialog" {name, state: "open" or "close"}, "dialog_tap" {name, button}, "coins" {count after
// the change, way}, "item" {type, count after the change, way}, "ad" {unit, request: its number
// in the run, outcome: "rewarded" or "not rewarded"}, "pause" {}, "map_play" {level}: the
// chapter map's play; with --tools yes, "tool" {tool: "hints", "refresh" or "wand", used (an
// item was spent), count held after, grid once its effect has shown}; with --flip yes,
// "flip_offer" {answer}, "flip_start" {level, cols, rows, time, faces}, "flip_turn" {cell, face}
// and "flip_end" {won, score, stars, time_left} (flip_bot.h); with --event, "event" {stage,
// collected, target, reward, state} (event_bot.h). A grid lists its rows from
// the bottom, each cell's face, 0 for empty and -1 for a barrier.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/platform/file_system.h"
#include "game/play/level_check.h"
#include "game/play/world_data.h"
#include "tools/sim/board_run.h"
#include "tools/sim/launch_run.h"

// ---- The level check: every world and level of the world list is loaded through the world
// list and the level records, the data check runs, and then a bot plays every level through the
// rules model at a steady pace, a fixed time per pair. Faces are dealt in plain pairs over the
// tile cells. One row per world; the exit status is 1 when the data check finds an error or a
// level cannot be won in its time.
namespace levelcheck {

struct WorldRow {
  int levels = 0, won = 0, shuffles = 0;
  int stars[4] = {0, 0, 0, 0};
  double timeSum = 0;
  float worstShare = 0;
  float worstTime = 0;
  int worstLimit = 0;
};

void printHeader() {
  std::printf("%-5s %6s %5s %9s %10s %9s %6s %14s %8s\n", "world", "levels", "won", "mean time", "worst time",
              "of limit", "share", "stars 3/2/1/0", "shuffles");
}

void printRow(const char* label, const WorldRow& r) {
  const double mean = r.levels ? r.timeSum / r.levels : 0;
  char stars[48];
  std::snprintf(stars, sizeof stars, "%d/%d/%d/%d", r.stars[3], r.stars[2], r.stars[1], r.stars[0]);
  std::printf("%-5s %6d %5d %7.1f s %8.1f s %7d s %5.0f%% %14s %8d\n", label, r.levels, r.won, mean, r.worstTime,
              r.worstLimit, r.worstShare * 100.f, stars, r.shuffles);
}

int run(const std::string& assets, float secondsPerPair) {
  engine::FileSystem::getInstance()->setSearchPaths({assets});
  WorldManager* worlds = WorldManager::shared();
  int total = 0;
  for (WorldData* w : worlds->getWorlds()) total += static_cast<int>(w->getPuzzles().size());
  std::printf("check-levels: %d worlds, %d levels from %s, %.2f s per pair\n", worlds->getTotalWorldCount(), total,
              assets.c_str(), secondsPerPair);

  const PuzzleCheckReport report = checkWorlds();
  for (const std::string& e : report.errors) std::printf("check-levels: data: %s\n", e.c_str());
  std::printf("check-levels: data check: %s\n", report.result().c_str());

  std::vector<WorldRow> rows;
  std::vector<std::string> lost;
  int played = 0;
  for (WorldData* world : worlds->getWorlds()) {
    WorldRow row;
    for (Puzzle* p : world->getPuzzles()) {
      PuzzleData* data = p->getData();
      if (!data) continue;
      BotOptions bot;
      bot.secondsPerPair = secondsPerPair;
      bot.seed = 1000003u * static_cast<uint32_t>(p->getGlobalIndex() + 1);
      const BotResult r = playLevelByBot(data, bot);
      ++row.levels;
      ++played;
      row.shuffles += r.shuffles;
      row.timeSum += r.timeUsed;
      if (r.won) {
        ++row.won;
        ++row.stars[std::clamp(r.stars, 0, 3)];
      } else {
        char text[160];
        std::snprintf(text, sizeof text, "level %d (%s) lost: %s after %.1f s of %d s, %d pairs", p->getLevel(),
                      p->getName().c_str(), r.failMode == 1 ? "a bomb went off" : "time up", r.timeUsed, data->time,
                      r.pairs);
        lost.push_back(text);
      }
      const float share = data->time > 0 ? r.timeUsed / static_cast<float>(data->time) : 1.f;
      if (share >= row.worstShare) {
        row.worstShare = share;
        row.worstTime = r.timeUsed;
        row.worstLimit = data->time;
      }
    }
    rows.push_back(row);
    std::fprintf(stderr, "check-levels: world %d/%d played, %d/%d levels\n", world->getIndex() + 1,
                 worlds->getTotalWorldCount(), played, total);
  }

  printHeader();
  WorldRow all;
  for (size_t i = 0; i < rows.size(); ++i) {
    printRow(std::to_string(i + 1).c_str(), rows[i]);
    const WorldRow& r = rows[i];
    all.levels += r.levels;
    all.won += r.won;
    all.shuffles += r.shuffles;
    all.timeSum += r.timeSum;
    for (int s = 0; s < 4; ++s) all.stars[s] += r.stars[s];
    if (r.worstShare >= all.worstShare) {
      all.worstShare = r.worstShare;
      all.worstTime = r.worstTime;
      all.worstLimit = r.worstLimit;
    }
  }
  printRow("all", all);
  for (const std::string& l : lost) std::printf("check-levels: %s\n", l.c_str());
  const bool ok = report.ok() && lost.empty() && all.levels > 0 && all.levels == total;
  std::printf("check-levels: %s\n", ok ? "every level is won in its time" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace levelcheck

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // keep our lines in order with the engine log on stderr
  bool checkLevels = false;
  bool board = false;
  BoardRunOptions boardOptions;
  LaunchRunOptions launch;
  std::string assets = TM_ASSETS_DIR;
  float secondsPerPair = 1.5f;
  bool usage = false;
  for (int i = 1; i < argc && !usage; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--check-levels") {
      checkLevels = true;
    } else if (arg == "--assets" && hasValue) {
      assets = argv[++i];
    } else if (arg == "--seconds-per-pair" && hasValue) {
      secondsPerPair = std::strtof(argv[++i], nullptr);
    } else if (arg == "--level" && hasValue) {
      board = true;
      boardOptions.first = boardOptions.last = std::atoi(argv[++i]);
    } else if (arg == "--levels" && hasValue && std::sscanf(argv[i + 1], "%d-%d", &boardOptions.first,
                                                            &boardOptions.last) == 2) {
      board = true;
      ++i;
    } else if (arg == "--levels" && hasValue) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      usage = *end != '\0' || n < 0 || n > 100000;
      launch.levels = static_cast<int>(n);
    } else if (arg == "--seed" && hasValue) {
      boardOptions.seed = launch.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--journal" && hasValue) {
      boardOptions.journal = launch.journal = argv[++i];
    } else if (arg == "--tools" && hasValue) {
      boardOptions.tools = std::string(argv[++i]) == "yes";
    } else if (arg == "--flip" && hasValue) {
      boardOptions.flip = std::string(argv[++i]) == "yes";
    } else if (arg == "--videos" && hasValue && (std::string(argv[i + 1]) == "yes" || std::string(argv[i + 1]) == "no")) {
      boardOptions.dialogs.videos = std::string(argv[++i]) == "yes";
    } else if (arg == "--revive" && hasValue && parseRevive(argv[i + 1], boardOptions.dialogs.revive)) {
      ++i;
    } else if (arg == "--ad-answer" && hasValue && parseAdAnswer(argv[i + 1], boardOptions.dialogs.ads)) {
      ++i;
    } else if (arg == "--redeem" && hasValue) {
      boardOptions.redeem = argv[++i];
    } else if (arg == "--event" && hasValue) {
      boardOptions.event = launch.event = argv[++i];
    } else if (arg == "--pause") {
      boardOptions.dialogs.pause = true;
    } else if (arg == "--data" && hasValue) {
      launch.dataDir = argv[++i];
    } else if (arg == "--lang" && hasValue) {
      launch.lang = argv[++i];
    } else if (arg == "--kill-at" && hasValue) {
      launch.killAt = std::strtod(argv[++i], nullptr);
    } else if (socialbot::parseArg(argc, argv, i, launch.social, usage)) {
    } else if (arg == "--frame" && hasValue) {
      int w = 0, h = 0;
      usage = std::sscanf(argv[++i], "%dx%d", &w, &h) != 2;
      launch.frame = {static_cast<float>(w), static_cast<float>(h)};
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: game-sim [--levels N] [--data DIR] [--frame WxH] [--lang CODE] [--seed S] [--journal FILE]\n"
                 "                [--kill-at SECONDS] [--seconds-per-pair S] [--assets DIR]\n"
                 "                [--videos yes|no] [--revive video|coins|no] [--pause] [--ad-answer ANSWER]\n"
                 "                [--link URL [--link-at S]] [--sign-in google|facebook|apple] [--event PACKAGE.zip|sample]\n"
                 "       game-sim --check-levels [--assets DIR] [--seconds-per-pair S]\n"
                 "       game-sim --level N | --levels A-B [--seed S] [--journal FILE] [--seconds-per-pair S]\n"
                 "                [--tools yes] [--flip yes] [--videos yes|no] [--revive video|coins|no] [--pause] [--redeem TOKEN]\n"
                 "                [--ad-answer completed|closed|failed|none|unready] [--event PACKAGE.zip|sample]\n");
    return 2;
  }
  if (checkLevels) return levelcheck::run(assets, secondsPerPair);
  if (!(secondsPerPair > 0)) {
    std::fprintf(stderr, "game-sim: the pace must be above 0\n");
    return 2;
  }
  if (board) {
    if (boardOptions.first < 1 || boardOptions.last < boardOptions.first) {
      std::fprintf(stderr, "game-sim: the levels are counted from 1\n");
      return 2;
    }
    boardOptions.secondsPerPair = secondsPerPair;
    return runBoardLevels(assets, boardOptions);
  }
  launch.assets = assets;
  launch.secondsPerPair = secondsPerPair;
  launch.dialogs = boardOptions.dialogs;
  return runFromLaunch(launch);
}
