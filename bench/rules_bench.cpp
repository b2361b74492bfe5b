// The cost of the board rules, per call, on boards of 8x10, 12x16, 16x20 and 32x32 at several
// densities and face counts: one match test, the pair search after a match, a shuffle (and its
// walled-in worst case), the tutorial's deeper search, and a whole level played by a bot that
// takes its pairs from the hint's search. A textbook breadth-first search answering the same
// yes or no runs in the same program as the baseline of the match test; the ratios are printed
// at the end. Each row carries the hasTile calls of one call (counted in a separate pass, so
// the figure repeats exactly).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "game/play/board.h"
#include "game/play/level_play.h"
#include "game/play/tests/board_fixtures.h"

namespace {

struct Shape {
  int cols, rows;
};
const Shape kShapes[] = {{8, 10}, {12, 16}, {16, 20}, {32, 32}};
const int kDensities[] = {100, 60, 30};  // per cent of the cells that hold a tile
const int kFaces[] = {8, 20, 32};

struct Config {
  Shape shape;
  int density;
  int faces;
  std::string name() const {
    return std::to_string(shape.cols) + "x" + std::to_string(shape.rows) + "/d" + std::to_string(density) + "/f" +
           std::to_string(faces);
  }
};

engine::RefPtr<PuzzleData> recordFor(const Config& c, uint32_t seed) {
  RandomSource rng(seed);
  auto rec = fixtures::randomRecord(c.shape.cols, c.shape.rows, c.density / 100.0, 0.0, c.faces, rng);
  rec->time = 100000;
  return rec;
}

Board boardFor(const Config& c, uint32_t seed = 17) {
  RandomSource rng(seed + 1);
  auto rec = recordFor(c, seed);
  Board b;
  b.build(*rec, fixtures::dealFaces(*rec, rng));
  return b;
}

// Same-face pairs to ask about, spread over the board; at most 256.
std::vector<TilePair> sameFacePairs(const Board& b) {
  std::vector<TilePair> all;
  const std::vector<int> order = b.tilesInGridOrder();
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (b.tile(order[i]).type == b.tile(order[j]).type) all.push_back({order[i], order[j]});
  std::vector<TilePair> out;
  const size_t step = all.size() / 256 + 1;
  for (size_t k = 0; k < all.size(); k += step) out.push_back(all[k]);
  return out;
}

void perCall(benchmark::State& state, uint64_t probes, uint64_t calls) {
  state.counters["hasTile"] = calls ? static_cast<double>(probes) / static_cast<double>(calls) : 0.0;
}

void BM_CanMatch(benchmark::State& state, Config c) {
  Board b = boardFor(c);
  const std::vector<TilePair> pairs = sameFacePairs(b);
  if (pairs.empty()) {
    state.SkipWithError("no pairs");
    return;
  }
  size_t k = 0;
  for (auto _ : state) {
    const TilePair& p = pairs[k];
    benchmark::DoNotOptimize(PathFinder::canMatch(&b, b.tile(p.first).cell, b.tile(p.second).cell));
    if (++k == pairs.size()) k = 0;
  }
  const uint64_t before = b.probes();
  int joined = 0;
  for (const TilePair& p : pairs) joined += !PathFinder::canMatch(&b, b.tile(p.first).cell, b.tile(p.second).cell).empty();
  perCall(state, b.probes() - before, pairs.size());
  state.counters["joined%"] = 100.0 * joined / static_cast<double>(pairs.size());
}

void BM_BaselineBFS(benchmark::State& state, Config c) {
  Board b = boardFor(c);
  const std::vector<TilePair> pairs = sameFacePairs(b);
  if (pairs.empty()) {
    state.SkipWithError("no pairs");
    return;
  }
  size_t k = 0;
  for (auto _ : state) {
    const TilePair& p = pairs[k];
    benchmark::DoNotOptimize(fixtures::baselineCanJoin(&b, b.tile(p.first).cell, b.tile(p.second).cell));
    if (++k == pairs.size()) k = 0;
  }
  const uint64_t before = b.probes();
  for (const TilePair& p : pairs) fixtures::baselineCanJoin(&b, b.tile(p.first).cell, b.tile(p.second).cell);
  perCall(state, b.probes() - before, pairs.size());
}

// The board right after a match: the first matchable pair has left.
Board afterMatch(const Config& c) {
  Board b = boardFor(c);
  const std::vector<TilePair> pairs = b.autoFindMatchs();
  if (!pairs.empty()) {
    b.removeFromGrid(pairs[0].first);
    b.removeFromGrid(pairs[0].second);
  }
  return b;
}

void BM_PairSearch(benchmark::State& state, Config c) {
  Board b = afterMatch(c);
  for (auto _ : state) benchmark::DoNotOptimize(b.autoFindMatchs().size());
  const uint64_t before = b.probes();
  state.counters["pairs"] = static_cast<double>(b.autoFindMatchs().size());
  perCall(state, b.probes() - before, 1);
}

void BM_ResolvableCheck(benchmark::State& state, Config c) {
  Board b = afterMatch(c);
  for (auto _ : state) benchmark::DoNotOptimize(b.checkResolvable());
  const uint64_t before = b.probes();
  b.checkResolvable();
  perCall(state, b.probes() - before, 1);
}

void BM_Shuffle(benchmark::State& state, Config c) {
  Board b = boardFor(c);
  const int left = b.tilesOnBoard();
  RandomSource rng(5);
  for (auto _ : state) b.changeTileTypes(left, rng);
  Board once = boardFor(c);
  RandomSource fixed(5);
  once.changeTileTypes(left, fixed);
  perCall(state, once.probes(), 1);
}

// Worst case of the shuffle: every free cell is a walled-in pocket, so no layout can ever make
// a pair and every stage runs to its bound: 21 permutations, 21 scatters, then the walled-in
// rounds of the last resort.
Board walledIn(Shape s, int fillPct) {
  std::vector<std::string> rows(static_cast<size_t>(s.rows), std::string(static_cast<size_t>(s.cols), '#'));
  int face = 0, placed = 0, pockets = 0;
  for (int y = 1; y < s.rows - 1; y += 2)
    for (int x = 1; x < s.cols - 1; x += 2) ++pockets;
  const int tiles = (pockets * fillPct / 100) / 2 * 2;
  for (int y = 1; y < s.rows - 1; y += 2)
    for (int x = 1; x < s.cols - 1; x += 2) {
      char& c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (placed < tiles) {
        c = static_cast<char>('1' + (face / 2) % 8);
        ++face;
        ++placed;
      } else {
        c = '.';
      }
    }
  return fixtures::board(rows);
}

void BM_ShuffleWorstCase(benchmark::State& state, Shape s, int fillPct) {
  Board b = walledIn(s, fillPct);
  const int left = b.tilesOnBoard();
  RandomSource rng(5);
  for (auto _ : state) b.changeTileTypes(left, rng);
  Board once = walledIn(s, fillPct);
  RandomSource fixed(5);
  once.changeTileTypes(left, fixed);
  perCall(state, once.probes(), 1);
  state.counters["tiles"] = left;
}

// The tutorial's use: the path a wrongly chosen pair would need (pairs the match rule refuses).
void BM_DeepSearch(benchmark::State& state, Config c) {
  Board b = boardFor(c);
  std::vector<TilePair> refused;
  for (const TilePair& p : sameFacePairs(b))
    if (PathFinder::canMatch(&b, b.tile(p.first).cell, b.tile(p.second).cell).empty()) refused.push_back(p);
  if (refused.size() > 32) refused.resize(32);
  if (refused.empty()) {
    state.SkipWithError("every pair joins");
    return;
  }
  size_t k = 0;
  for (auto _ : state) {
    const TilePair& p = refused[k];
    benchmark::DoNotOptimize(PathFinder::getConnectPath(&b, b.tile(p.first).cell, b.tile(p.second).cell, 0, PathFinder::None));
    if (++k == refused.size()) k = 0;
  }
  const uint64_t before = b.probes();
  int found = 0, spent = 0;
  for (const TilePair& p : refused) {
    int budget = PathFinder::kConnectPathBudget;
    found += !PathFinder::getConnectPath(&b, b.tile(p.first).cell, b.tile(p.second).cell, 0, PathFinder::None, budget)
                  .empty();
    spent += budget < 0;
  }
  perCall(state, b.probes() - before, refused.size());
  state.counters["found%"] = 100.0 * found / static_cast<double>(refused.size());
  state.counters["overBudget%"] = 100.0 * spent / static_cast<double>(refused.size());
}

struct BotResult {
  uint64_t probes = 0;
  int matches = 0;
  bool complete = false;
};

// A bot that takes a random pair from the hint's search whenever the board takes taps.
BotResult playLevel(const Config& c, bool tools, uint32_t seed) {
  RandomSource rng(seed);
  RandomSource bot(seed + 100);
  auto rec = recordFor(c, 17);
  if (tools) {
    rec->moveSet = 0;
    rec->moveDirs = {MoveDir::Left, MoveDir::Down};
    rec->moveStartMin = 2;
    rec->moveStartMax = 4;
    rec->bombConfig = {true, 2, 60, true, 2};
    rec->clearConfig = {true, 2, 0, true, 2};
  }
  engine::RefPtr<GameState> state(new GameState(rec.get(), &rng));
  state->release();
  LevelPlay play(state.get(), rng);
  RandomSource dealer(18);
  play.start(fixtures::dealFaces(*rec, dealer));
  for (int frame = 0; frame < 200000 && !play.isLevelComplete(); ++frame) {
    if (play.isGameOver() && !play.isWon()) {
      if (play.state().fails > 0 && !play.bombs().empty())
        play.bombRevive();
      else
        play.revive();
    }
    if (!play.touchesBlocked() && !play.isMoving()) {
      const std::vector<TilePair>& pairs = play.board().autoFindMatchs();
      if (!pairs.empty()) {
        const TilePair p = pairs[static_cast<size_t>(bot.between(0, static_cast<int>(pairs.size()) - 1))];
        play.tapTile(p.first);
        play.tapTile(p.second);
      }
    }
    play.advance(1.f / 30.f);
  }
  return {play.board().probes(), play.state().matches, play.isLevelComplete()};
}

void BM_BotLevel(benchmark::State& state, Config c, bool tools) {
  for (auto _ : state) benchmark::DoNotOptimize(playLevel(c, tools, 9).matches);
  const BotResult r = playLevel(c, tools, 9);
  if (!r.complete) state.SkipWithError("the bot did not finish");
  state.counters["hasTile"] = static_cast<double>(r.probes);
  state.counters["matches"] = r.matches;
  state.counters["hasTile/match"] = r.matches ? static_cast<double>(r.probes) / r.matches : 0.0;
}

// Prints the ratio of the match test to the textbook search after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal; counters as name=value, since the rows carry different ones.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nmatch test / textbook search (lower is better; 1.00 = as fast as the baseline)\n");
    for (const auto& [name, t] : times_) {
      if (name.rfind("CanMatch/", 0) != 0) continue;
      const std::string cfg = name.substr(9);
      auto base = times_.find("BaselineBFS/" + cfg);
      if (base == times_.end() || base->second <= 0) continue;
      std::printf("  %-16s canMatch %9.1f ns  baseline %9.1f ns  ratio %.2f\n", cfg.c_str(), t, base->second,
                  t / base->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  engine::logcap::setEcho(false);
  benchmark::Initialize(&argc, argv);
  std::vector<Config> configs;
  for (const Shape& s : kShapes)
    for (int d : kDensities)
      for (int f : kFaces) configs.push_back({s, d, f});
  for (const Config& c : configs) {
    benchmark::RegisterBenchmark(("CanMatch/" + c.name()).c_str(), BM_CanMatch, c);
    benchmark::RegisterBenchmark(("BaselineBFS/" + c.name()).c_str(), BM_BaselineBFS, c);
  }
  for (const Config& c : configs) {
    benchmark::RegisterBenchmark(("PairSearch/" + c.name()).c_str(), BM_PairSearch, c)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ResolvableCheck/" + c.name()).c_str(), BM_ResolvableCheck, c)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const Config& c : configs)
    benchmark::RegisterBenchmark(("Shuffle/" + c.name()).c_str(), BM_Shuffle, c)->Unit(benchmark::kMicrosecond);
  for (const Shape& s : kShapes)
    for (int fill : {100, 50})
      benchmark::RegisterBenchmark(("ShuffleWorstCase/" + std::to_string(s.cols) + "x" + std::to_string(s.rows) +
                                    "/fill" + std::to_string(fill))
                                       .c_str(),
                                   BM_ShuffleWorstCase, s, fill)
          ->Unit(benchmark::kMicrosecond);
  for (const Config& c : configs)
    if (c.density != 100)
      benchmark::RegisterBenchmark(("DeepSearch/" + c.name()).c_str(), BM_DeepSearch, c)->Unit(benchmark::kMicrosecond);
  for (const Config& c : configs)
    if (c.faces == 20) {
      benchmark::RegisterBenchmark(("BotLevel/" + c.name()).c_str(), BM_BotLevel, c, false)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BotLevelTools/" + c.name()).c_str(), BM_BotLevel, c, true)
          ->Unit(benchmark::kMillisecond);
    }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
