// The memory flip mode's cost: the model's board choice and deal on every board size, and one
// frame of the flip scene on its largest board (5 x 8), idle (the clock running, no card
// turning) and busy (two cards turning at every measured frame, with the mismatch and match
// steps that follow). The scene runs under the engine harness on the virtual clock, with the
// shipped assets.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/test/harness.h"
#include "game/modes/flip_game_scene.h"
#include "game/modes/flip_rules.h"

namespace {

constexpr float kDt = 1.f / 60;

std::unique_ptr<engine::test::Harness> g_harness;

engine::test::Harness& harness() {
  if (!g_harness) {
    engine::logcap::setEcho(false);
    engine::test::HarnessConfig c;
    c.frameSize = {1080, 2400};
    g_harness = std::make_unique<engine::test::Harness>(c);
    g_harness->files().setSearchPaths({TM_ASSETS_DIR});
    g_harness->runScene(engine::Scene::create());
  }
  return *g_harness;
}

void BM_ChooseAndDeal(benchmark::State& state) {
  RandomSource rng(1);
  FlipStoredChoice stored;
  int index = 0;
  for (auto _ : state) {
    const FlipChoice c = chooseFlipBoard(10, ++index, stored, rng);
    const FlipBoardRow& row = kFlipSizeTable[c.row];
    benchmark::DoNotOptimize(dealFlipTiles(row.cols, row.rows, c.difficulty, rng));
  }
  state.SetLabel("world 10: boards 4x5 to 5x8");
}

// A flip scene on the 5 x 8 board, past its memorise phase, with a clock that does not run out.
FlipGameScene* playing(RandomSource& rng, engine::RefPtr<Puzzle>& puzzle) {
  auto& h = harness();
  puzzle = new Puzzle();
  puzzle->release();
  FlipStoredChoice stored{1 << 20, {0, 6}};
  engine::RefPtr<FlipGameState> s(new FlipGameState(puzzle.get(), rng, stored));
  s->release();
  s->timeLeft = 1e6f;
  auto* f = new FlipGameScene();
  if (!f->init(puzzle.get(), true, s.get())) {
    delete f;
    return nullptr;
  }
  f->autorelease();
  h.runScene(f);
  h.runUntil([&] { return f->tileAt(0) != nullptr; }, 10);
  f->play()->tap(-1);
  h.advance(1);
  return f;
}

void BM_FlipIdleFrame(benchmark::State& state) {
  RandomSource rng(2);
  engine::RefPtr<Puzzle> puzzle;
  FlipGameScene* f = playing(rng, puzzle);
  if (!f) return state.SkipWithError("the flip scene did not build");
  auto* director = engine::Director::getInstance();
  for (auto _ : state) director->runFrame(kDt);
  state.SetLabel("5x8");
}

void BM_FlipBusyFrame(benchmark::State& state) {
  RandomSource rng(3);
  engine::RefPtr<Puzzle> puzzle;
  FlipGameScene* f = playing(rng, puzzle);
  if (!f) return state.SkipWithError("the flip scene did not build");
  auto* director = engine::Director::getInstance();
  int frame = 0, next = 0;
  for (auto _ : state) {
    // Two cards turned every ten frames (a turn takes ten): some pairs mismatch, some match.
    if (frame++ % 10 == 0) {
      state.PauseTiming();
      if (f->gameState()->tilesLeft < 10) f = playing(rng, puzzle);
      for (int k = 0; k < 2; ++k) {
        next = (next + 7) % 40;
        f->play()->tap(next);
      }
      state.ResumeTiming();
    }
    director->runFrame(kDt);
  }
  state.SetLabel("5x8, two cards turning");
}

}  // namespace

BENCHMARK(BM_ChooseAndDeal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlipIdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlipBusyFrame)->Unit(benchmark::kMicrosecond);
// The harness goes before the engine's own statics do.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_harness.reset();
  return 0;
}
