// The board scene's cost on a 12x16 board at full density and on the largest shipped board:
// init to a playable board (the entry animation excluded), one idle frame, one frame while a
// match shows (path, stars, lights, score count), a tap-to-match round (two taps and the frame
// whose step removes the pair), and one shuffle with its animation set-up. The scene runs under
// the engine harness on the virtual clock, with the shipped assets.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/resource_manager.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/test/harness.h"
#include "game/play/game_scene.h"
#include "game/play/tests/board_fixtures.h"
#include "game/play/world_data.h"

namespace {

constexpr float kDt = 1.f / 60;

struct Stage {
  std::unique_ptr<engine::test::Harness> h;
  engine::RefPtr<Puzzle> own;  // the 12x16 level
  Puzzle* largest = nullptr;
};

std::unique_ptr<Stage> g_stage;

Stage& stage() {
  if (!g_stage) g_stage = std::make_unique<Stage>([] {
    engine::logcap::setEcho(false);
    Stage st;
    engine::test::HarnessConfig c;
    c.frameSize = {1080, 2400};
    st.h = std::make_unique<engine::test::Harness>(c);
    st.h->files().setSearchPaths({TM_ASSETS_DIR});
    std::vector<std::string> rows(16, std::string(12, 'x'));
    engine::RefPtr<PuzzleData> d = fixtures::record(rows, 24);
    d->time = 100000;
    d->maxScore = 400;
    st.own = new Puzzle();
    st.own->release();
    st.own->setData(d.get());
    int best = 0;
    for (WorldData* w : WorldManager::shared()->getWorlds())
      for (Puzzle* p : w->getPuzzles()) {
        if (!p->getData() && !p->loadBuiltinData()) continue;
        const int area = p->getData()->cols * p->getData()->rows;
        if (area > best) {
          best = area;
          st.largest = p;
        }
      }
    st.largest->getData()->time = 100000;  // the benchmark never runs out of time
    st.h->runScene(engine::Scene::create());
    return st;
  }());
  return *g_stage;
}

Puzzle* puzzleFor(int which) { return which == 0 ? stage().own.get() : stage().largest; }

// A fresh scene run to a playable board.
GameScene* playable(int which) {
  Stage& s = stage();
  auto* g = new GameScene();
  if (!g->init(puzzleFor(which), false, nullptr)) {
    delete g;
    return nullptr;
  }
  g->autorelease();
  s.h->runScene(g);
  s.h->runUntil([&] { return !g->isInitAnimating() && !g->play()->touchesBlocked(); }, 30);
  return g;
}

void label(benchmark::State& state, int which, const std::string& more = "") {
  const PuzzleData* d = puzzleFor(which)->getData();
  state.SetLabel(std::to_string(d->cols) + "x" + std::to_string(d->rows) + (which == 0 ? " full" : " largest shipped") +
                 more);
}

bool tapPair(GameScene* g) {
  const std::vector<TilePair> pairs = g->play()->board().autoFindMatchs();
  if (pairs.empty()) return false;
  auto& h = *stage().h;
  h.tap(g->cellCenter(g->play()->board().tile(pairs.front().first).cell));
  h.tap(g->cellCenter(g->play()->board().tile(pairs.front().second).cell));
  return true;
}

// range(1) 1: the "res/game" sheet is held already, as it is when one board follows another
// (both scenes hold it); 0: it is decoded from its file inside init, as after the chapter map.
void BM_SceneInit(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Stage& s = stage();
  const bool warm = state.range(1) == 1;
  if (warm) ResourceManager::shared()->requestResource("res/game");
  for (auto _ : state) {
    auto* g = new GameScene();
    g->init(puzzleFor(which), true, nullptr);
    g->onEnter();
    g->onEnterTransitionDidFinish();
    benchmark::DoNotOptimize(g->play()->board().tilesOnBoard());
    state.PauseTiming();
    g->onExit();
    delete g;
    s.h->step();
    state.ResumeTiming();
  }
  if (warm) ResourceManager::shared()->releaseResource("res/game");
  label(state, which, warm ? ", sheet held" : ", sheet decoded");
}

void BM_IdleFrame(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  GameScene* g = playable(which);
  tapPair(g);  // the clock runs
  stage().h->advance(3);
  auto* director = engine::Director::getInstance();
  for (auto _ : state) director->runFrame(kDt);
  label(state, which);
}

void BM_MatchFrame(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  GameScene* g = playable(which);
  auto* director = engine::Director::getInstance();
  int frame = 0;
  for (auto _ : state) {
    // Every 30th frame taps a pair, so every measured frame has a match's effects under way.
    if (frame++ % 30 == 0) {
      state.PauseTiming();
      if (g->play()->board().tilesOnBoard() < 20 || !tapPair(g)) {
        g = playable(which);
        tapPair(g);
      }
      state.ResumeTiming();
    }
    director->runFrame(kDt);
  }
  label(state, which);
}

void BM_TapToMatch(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  GameScene* g = playable(which);
  auto& h = *stage().h;
  for (auto _ : state) {
    state.PauseTiming();
    h.advance(1.5f);
    if (g->play()->board().tilesOnBoard() < 20) g = playable(which);
    const std::vector<TilePair> pairs = g->play()->board().autoFindMatchs();
    if (pairs.empty()) {
      state.ResumeTiming();
      continue;
    }
    const engine::Vec2 a = g->cellCenter(g->play()->board().tile(pairs.front().first).cell);
    const engine::Vec2 b = g->cellCenter(g->play()->board().tile(pairs.front().second).cell);
    state.ResumeTiming();
    h.tap(a);
    h.tap(b);
    engine::Director::getInstance()->runFrame(kDt);  // the match step runs
  }
  label(state, which);
}

void BM_Shuffle(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  GameScene* g = playable(which);
  for (auto _ : state) {
    g->play()->changeTileTypes();
    state.PauseTiming();
    stage().h->advance(1);
    state.ResumeTiming();
  }
  label(state, which);
}

}  // namespace

BENCHMARK(BM_SceneInit)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TapToMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shuffle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// The harness goes before the engine's own statics do.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_stage.reset();
  return 0;
}
