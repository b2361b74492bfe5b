// The desktop host of the game. It drives the engine through the desktop glue on the virtual
// clock, the way the platform's glue drives it on a device. The game's entry point is not part
// of the build yet, so it runs an empty scene for a few frames and reports what happened.
#include <cstdio>
#include <ctime>

#include "engine/engine.h"

namespace {
constexpr int kFrames = 10;
constexpr float kDt = 1.f / 60;
constexpr engine::Size kFrame = {1080, 2400};
}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // keep our lines in order with the engine log on stderr
  engine::clock::setWallBase(static_cast<int64_t>(std::time(nullptr)));
  engine::random::seedFromSystem();

  engine::glue::GlueConfig config;
  config.frameSize = kFrame;
  bool launched = engine::glue::start(config);  // no entry point: there is no application object yet
  std::printf("game-sim: the game's entry point is not built yet; launched=%s\n", launched ? "yes" : "no");
  std::printf("game-sim: running an empty scene instead on a %gx%g frame\n", kFrame.width, kFrame.height);

  engine::Director* director = engine::Director::getInstance();
  engine::GLView* view = engine::GLView::create("game-sim");
  view->setDesignResolution(kFrame.width, kFrame.height, engine::ResolutionPolicy::ShowAll);
  director->setView(view);
  engine::Scene* scene = engine::Scene::create();
  scene->setName("empty");
  director->runWithScene(scene);

  int frames = 0;
  for (int i = 0; i < kFrames && engine::glue::step(kDt); ++i) ++frames;

  std::printf("game-sim: frames run: %d (director counts %llu)\n", frames,
              static_cast<unsigned long long>(director->getTotalFrames()));
  std::printf("game-sim: virtual time: %.4f s\n", director->getTotalTime());
  std::printf("game-sim: scene tree:\n%s", engine::dumpTree(director->getRunningScene()).c_str());
  engine::Director::destroyInstance();
  engine::AutoreleasePool::current().drain();
  std::printf("game-sim: done\n");
  return 0;
}
