// Cold start: from the native entry point to the home scene ready for the player (the three
// shared sheets in, the node pools filled, the consent answered and the start on its way), in
// wall time and frames; on the empty folder the consent is accepted as soon as it takes a tap.
// Each iteration is a fresh process (forked before anything of the engine exists), as a phone
// starts the app: on an empty writable folder, and again on a folder whose databases exist. The
// sheets load on the loader thread as on a device; the API is offline.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/launch/splash_scene.h"
#include "engine/base/log.h"
#include "engine/jni/jni_types.h"
#include "engine/scene/director.h"
#include "engine/test/harness.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"
#include "tools/sim/offline_api.h"

namespace {

// A start that takes longer than this many frames is broken, not slow.
constexpr int kFrameLimit = 6000;

struct StartFigures {
  double seconds = -1;
  int frames = 0;
};

// In the child: one start on the folder, measured.
StartFigures startOnce(const std::string& folder) {
  engine::logcap::setEcho(false);
  engine::test::HarnessConfig c;
  c.frameSize = {1080, 2400};
  c.writableDir = folder;
  c.assetRoots = {TM_ASSETS_DIR};
  c.threadedTextureLoads = true;
  engine::test::Harness h(c);
  engine::java::installDesktopEnv();
  engine::java::DesktopJavaSide().install();
  pointApiAt(kClosedApiPort);

  StartFigures f;
  const auto t0 = std::chrono::steady_clock::now();
  if (!h.launch([] { engine_android_main(nullptr); })) return f;
  for (; f.frames < kFrameLimit; ++f.frames) {
    auto* home = dynamic_cast<SplashScene*>(engine::Director::getInstance()->getRunningScene());
    if (home && SplashScene::isResourceLoaded() && home->isScheduled("start")) break;
    // The player taps accept every frame from the one the consent shows on, until it takes.
    if (h.find("btn_accept")) h.tapByName("btn_accept");
    h.step();
  }
  if (f.frames < kFrameLimit) f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return f;
}

// One start in a fresh process; the figures come back through a pipe.
StartFigures startInChild(const std::string& folder) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const StartFigures f = startOnce(folder);
    const ssize_t n = write(fds[1], &f, sizeof f);
    _exit(n == sizeof f ? 0 : 1);
  }
  close(fds[1]);
  StartFigures f;
  if (pid < 0 || read(fds[0], &f, sizeof f) != sizeof f) f = {};
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return f;
}

std::string freshFolder(const char* tag) {
  namespace fs = std::filesystem;
  const fs::path p = fs::temp_directory_path() / ("cold-start-" + std::string(tag) + "-" + std::to_string(getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string() + "/";
}

void report(benchmark::State& state, const StartFigures& f, int& frames) {
  if (f.seconds < 0) {
    state.SkipWithError("the home scene did not get ready");
    return;
  }
  state.SetIterationTime(f.seconds);
  frames = f.frames;
}

void BM_ColdStartEmptyFolder(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    const std::string folder = freshFolder("empty");
    report(state, startInChild(folder), frames);
    std::filesystem::remove_all(folder);
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_ColdStartEmptyFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ColdStartExistingFolder(benchmark::State& state) {
  const std::string folder = freshFolder("again");
  startInChild(folder);  // the first start makes the databases
  int frames = 0;
  for (auto _ : state) report(state, startInChild(folder), frames);
  state.counters["frames"] = frames;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ColdStartExistingFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
