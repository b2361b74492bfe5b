#include "tools/sim/launch_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/launch/splash_scene.h"
#include "engine/engine.h"
#include "engine/jni/jni_types.h"
#include "engine/platform/device.h"
#include "engine/platform/file_system.h"
#include "framework/ui/dialog/dialog_base.h"
#include "framework/ui/layout/placement.h"
#include "game/play/game_scene.h"
#include "game/progression/coin_manager.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"
#include "tools/sim/board_run.h"
#include "tools/sim/offline_api.h"

namespace {

// Without a scene change, a tap or a level for this long, nothing is going to happen any more.
constexpr double kIdleEnd = 20;
// The home content's opening runs before the player's finger comes.
constexpr double kHomeSettle = 1.0;
// The buttons the bot taps to go on through a popup, in order of preference.
const char* const kForwardButtons[] = {"btn_accept", "btn_agree", "btn_continue", "btn_next", "btn_claim", "btn_ok"};

std::string sceneName(engine::Scene* s) { return s->typeName() == "Scene" ? s->getName() : s->typeName(); }

class LaunchRun {
 public:
  explicit LaunchRun(const LaunchRunOptions& o) : opt_(o), bot_(boardOptions(o)) {}

  int run() {
    const auto wallStart = std::chrono::steady_clock::now();
    engine::glue::GlueConfig config;
    config.frameSize = opt_.frame;
    config.entryPoint = [] { engine_android_main(nullptr); };
    if (!engine::glue::start(config)) {
      std::printf("game-sim: the game did not launch\n");
      return 1;
    }
    std::printf("game-sim: launched from the entry point on a %gx%g frame\n", opt_.frame.width, opt_.frame.height);
    bool stuck = false;
    lastEvent_ = now();
    while (bot_.played() < opt_.levels) {
      bot_.frame();
      if (observe()) lastEvent_ = now();
      // A board goes on after its result only through a popup or another scene.
      GameScene* board = GameScene::getCurrent();
      if (board && board != played_) {
        played_ = board;
        if (!bot_.playRunningLevel()) {
          stuck = true;
          break;
        }
        lastEvent_ = now();
        continue;
      }
      if (goOn()) lastEvent_ = now();
      if (now() - lastEvent_ > kIdleEnd) {
        std::printf("game-sim: nothing goes on after %.0f s on %s; the run ends here\n", kIdleEnd,
                    lastScene_ ? lastSceneName_.c_str() : "no scene");
        break;
      }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    CoinManager* items = CoinManager::shared();
    std::printf("game-sim: %d levels played, %d won, %d stars; coins %d, change %d, hints %d, refresh %d\n",
                bot_.played(), bot_.won(), bot_.stars(), items->getCoins(), items->getCount(kChange),
                items->getCount(kHints), items->getCount(kRefresh));
    std::printf("game-sim: virtual time %.1f s, wall time %.2f s\n", now(), wall);
    return stuck ? 1 : 0;
  }

  // After every frame, also those inside a level.
  void afterFrame() {
    socialbot::afterFrame(now());
    if (opt_.killAt >= 0 && now() >= opt_.killAt) {
      std::printf("game-sim: killed at %.2f s\n", now());
      std::fflush(stdout);
      // As the system kills an app: no destructor, no flush, no shutdown step.
      std::_Exit(0);
    }
  }

 private:
  BoardRunOptions boardOptions(const LaunchRunOptions& o) {
    BoardRunOptions b;
    b.afterFrame = [this] { afterFrame(); };
    b.seed = o.seed;
    b.journal = o.journal;
    b.secondsPerPair = o.secondsPerPair;
    return b;
  }
  static double now() { return engine::Director::getInstance()->getTotalTime(); }

  // Prints what is new on stage: a scene, a popup. Answers whether anything was.
  bool observe() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running || running->isTransition()) return false;
    bool changed = false;
    if (running != lastScene_) {
      lastScene_ = running;
      lastSceneName_ = sceneName(running);
      std::printf("scene %s\n", lastSceneName_.c_str());
      sceneSince_ = now();
      tappedPlay_ = false;
      if (running != played_) played_ = nullptr;
      dialogs_.clear();
      changed = true;
    }
    std::set<engine::Node*> present;
    for (engine::Node* child : running->getChildren()) {
      auto* dialog = dynamic_cast<zorva::DialogBase*>(child);
      if (!dialog) continue;
      present.insert(dialog);
      if (dialogs_.insert(dialog).second) {
        std::printf("dialog %s\n", dialog->typeName().c_str());
        changed = true;
      }
    }
    for (auto it = dialogs_.begin(); it != dialogs_.end();) it = present.count(*it) ? std::next(it) : dialogs_.erase(it);
    return changed;
  }

  // The player's next tap: a popup's way forward, else the home scene's play button.
  bool goOn() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running || running->isTransition()) return false;
    for (auto it = running->getChildren().rbegin(); it != running->getChildren().rend(); ++it) {
      auto* dialog = dynamic_cast<zorva::DialogBase*>(*it);
      if (!dialog) continue;
      if (now() - sceneSince_ < kHomeSettle) return false;
      for (const char* id : kForwardButtons) {
        if (engine::Node* button = zorva::findChildById(dialog, id)) return tap(button);
      }
      return false;
    }
    auto* home = dynamic_cast<SplashScene*>(running);
    if (!home || !home->getContentNode() || tappedPlay_) return false;
    if (now() - sceneSince_ < kHomeSettle) return false;
    engine::Node* play = zorva::findChildById(home->getContentNode(), "btn_play");
    if (!play) return false;
    tappedPlay_ = true;
    return tap(play);
  }

  bool tap(engine::Node* node) {
    const engine::Vec2 p = node->convertToWorldSpaceAR({0, 0});
    bot_.tapWorld(p.x, p.y);
    sceneSince_ = now();
    return true;
  }

  const LaunchRunOptions& opt_;
  BoardBot bot_;
  engine::Scene* lastScene_ = nullptr;
  std::string lastSceneName_;
  std::set<engine::Node*> dialogs_;
  double sceneSince_ = 0;
  double lastEvent_ = 0;
  bool tappedPlay_ = false;
  GameScene* played_ = nullptr;  // the board whose level was played, while it is on stage
};

}  // namespace

int runFromLaunch(const LaunchRunOptions& opt) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool keep = !opt.dataDir.empty();
  const fs::path folder = keep ? fs::path(opt.dataDir)
                               : fs::temp_directory_path(ec) / ("game-sim-launch-" + std::to_string(::getpid()));
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "game-sim: cannot use %s as the writable folder\n", folder.string().c_str());
    return 2;
  }
  engine::FileSystem::getInstance()->setSearchPaths({opt.assets});
  engine::FileSystem::getInstance()->setWritableFolder(fs::absolute(folder).string() + "/");
  pointApiAt(kClosedApiPort);
  // Wall time goes on between runs on the same folder, as it does between two starts of an app.
  engine::clock::setWallBase(static_cast<int64_t>(std::time(nullptr)));
  engine::random::seed(opt.seed);
  if (!opt.lang.empty()) engine::Device::setLocale(opt.lang, opt.lang);
  // The game's calls into the Java side get the desktop's answers, as a phone's Java side answers.
  engine::java::installDesktopEnv();
  engine::java::DesktopJavaSide().install();
  socialbot::beforeLaunch(opt.social);

  LaunchRun run(opt);
  const int status = run.run();
  socialbot::end();
  if (!keep) fs::remove_all(folder, ec);
  return status;
}
