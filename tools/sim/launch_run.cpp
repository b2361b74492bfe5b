#include "tools/sim/launch_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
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
#include "game/modes/tutorial_scene.h"
#include "game/play/game_scene.h"
#include "game/play/user_data.h"
#include "game/progression/jigsaw_scene.h"
#include "tools/sim/board_run.h"
#include "tools/sim/event_bot.h"
#include "tools/sim/offline_api.h"
#include "tools/sim/sim_host.h"

namespace {

// Without a scene change, a tap or a level for this long, nothing is going to happen any more.
constexpr double kIdleEnd = 20;
// The home content's opening runs before the player's finger comes.
constexpr double kHomeSettle = 1.0;
// After the last level: its result answered and the way it leads taken, well within this.
constexpr double kWayHome = 60;

double now() { return engine::Director::getInstance()->getTotalTime(); }

bool onStage(engine::Scene* s) { return s && !s->isTransition(); }

class LaunchRun {
 public:
  explicit LaunchRun(const LaunchRunOptions& o) : opt_(o) {}

  int run() {
    const auto wallStart = std::chrono::steady_clock::now();
    engine::glue::GlueConfig config;
    config.frameSize = opt_.frame;
    config.entryPoint = [] { engine_android_main(nullptr); };
    // The event's server is up before the launch: the home scene asks for its list while it
    // loads. Its lines reach the journal once the bot below is there.
    if (!opt_.event.empty() &&
        !eventbot::begin(opt_.event, opt_.assets, [this](const char* ev, nlohmann::json body) {
          if (bot_) bot_->journal(ev, std::move(body));
        }))
      return 1;
    if (!engine::glue::start(config)) {
      std::printf("game-sim: the game did not launch\n");
      return 1;
    }
    std::printf("game-sim: launched from the entry point on a %gx%g frame\n", opt_.frame.width, opt_.frame.height);
    // The bots hear the item store and the analytics of the game the launch made.
    bot_ = std::make_unique<BoardBot>(boardOptions(opt_));
    const Puzzle* current = UserData::shared()->getCurrentPuzzle();
    std::printf("game-sim: at start level %d; %s\n", current ? current->getLevel() : 0, heldItems().c_str());
    bool stuck = false;
    lastEvent_ = now();
    while (bot_->played() < opt_.levels) {
      if (!step(stuck)) break;
    }
    if (!stuck) goHome();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("game-sim: %d levels played, %d won, %d stars; %s\n", bot_->played(), bot_->won(), bot_->stars(),
                heldItems().c_str());
    std::printf("game-sim: virtual time %.1f s, wall time %.2f s\n", now(), wall);
    eventbot::end();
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
    // Also inside a level, so a popup that leaves there is forgotten before the next comes.
    if (observe()) seen_ = true;
  }

 private:
  BoardRunOptions boardOptions(const LaunchRunOptions& o) {
    BoardRunOptions b;
    b.afterFrame = [this] { afterFrame(); };
    b.seed = o.seed;
    b.journal = o.journal;
    b.secondsPerPair = o.secondsPerPair;
    b.dialogs = o.dialogs;
    b.dialogs.forwardOthers = true;
    return b;
  }

  // One frame and the player's answer to it: a new board is played to its end, the home
  // content's play button is tapped. False when the run ends here.
  bool step(bool& stuck) {
    seen_ = false;
    bot_->frame();
    if (seen_) lastEvent_ = now();
    // A board goes on after its result only through a popup or another scene.
    GameScene* board = GameScene::getCurrent();
    if (board && board != played_) {
      played_ = board;
      if (!bot_->playRunningLevel()) {
        stuck = true;
        return false;
      }
      lastEvent_ = now();
      return true;
    }
    if (tapPlay()) lastEvent_ = now();
    if (now() - lastEvent_ > kIdleEnd) {
      std::printf("game-sim: nothing goes on after %.0f s on %s; the run ends here\n", kIdleEnd,
                  lastScene_ ? lastSceneName_.c_str() : "no scene");
      return false;
    }
    return true;
  }

  // The last level's result is answered and followed where it leads; from the chapter map the
  // back key goes home. A board the result opens is the next level, which this run leaves through
  // its pause menu and keeps for the next run.
  void goHome() {
    bot_->dialogs().stopAtMap();
    double nextBack = 0;
    const double budget = now() + kWayHome;
    while (now() < budget) {
      bot_->frame();
      engine::Scene* running = engine::Director::getInstance()->getRunningScene();
      if (!onStage(running) || bot_->dialogs().dialogOpen()) continue;
      if (dynamic_cast<SplashScene*>(running)) return;
      // The result opened the next level: the player leaves it, unplayed, for home.
      if (GameScene* next = GameScene::getCurrent(); next && next != played_) {
        if (dynamic_cast<TutorialScene*>(next)) {
          // A lesson has no pause menu: it keeps the player until it is done.
          std::printf("game-sim: the run ends at level %d's lesson, which has no way out\n",
                      next->getPuzzle()->getLevel());
          return;
        }
        if (bot_->dialogs().leaveBoard(next, now(), sceneSince_))
          std::printf("game-sim: leaves level %d's board for home\n", next->getPuzzle()->getLevel());
        continue;
      }
      // The map takes the key once its piece sequence is over; a key it did not take is pressed
      // again a while later, as a player would.
      JigsawScene* map = JigsawScene::getCurrent();
      if (map && !map->sequenceRunning() && now() - sceneSince_ > kHomeSettle && now() >= nextBack) {
        nextBack = now() + kHomeSettle;
        engine::Director::getInstance()->getView()->dispatchKey(engine::KeyCode::Back, true);
        engine::Director::getInstance()->getView()->dispatchKey(engine::KeyCode::Back, false);
      }
    }
    std::printf("game-sim: the way home from %s did not come in %.0f s\n", lastSceneName_.c_str(), kWayHome);
  }

  // Prints what is new on stage: a scene, a popup (once, also while it moves with a transition
  // into the next scene). Answers whether anything was.
  bool observe() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return false;
    bool changed = false;
    if (onStage(running) && running != lastScene_) {
      lastScene_ = running;
      lastSceneName_ = simSceneName(running);
      std::printf("scene %s\n", lastSceneName_.c_str());
      sceneSince_ = now();
      tappedPlay_ = false;
      if (running != played_) played_ = nullptr;
      changed = true;
    }
    std::vector<engine::Scene*> sides = {running};
    if (auto* t = dynamic_cast<engine::SceneTransition*>(running)) sides = {t->getOutScene(), t->getInScene()};
    std::set<engine::Node*> present;
    for (engine::Scene* side : sides) {
      if (!side) continue;
      for (engine::Node* child : side->getChildren()) {
        auto* dialog = dynamic_cast<zorva::DialogBase*>(child);
        if (!dialog) continue;
        present.insert(dialog);
        if (dialogs_.insert(dialog).second) {
          std::printf("dialog %s\n", dialog->typeName().c_str());
          changed = true;
        }
      }
    }
    for (auto it = dialogs_.begin(); it != dialogs_.end();) it = present.count(*it) ? std::next(it) : dialogs_.erase(it);
    return changed;
  }

  // The home content's play button, once its opening ran and no popup is in front.
  bool tapPlay() {
    auto* home = dynamic_cast<SplashScene*>(engine::Director::getInstance()->getRunningScene());
    if (!home || !home->getContentNode() || tappedPlay_ || !dialogs_.empty()) return false;
    if (now() - sceneSince_ < kHomeSettle) return false;
    engine::Node* play = zorva::findChildById(home->getContentNode(), "btn_play");
    if (!play) return false;
    tappedPlay_ = true;
    const engine::Vec2 p = play->convertToWorldSpaceAR({0, 0});
    bot_->tapWorld(p.x, p.y);
    sceneSince_ = now();
    return true;
  }

  const LaunchRunOptions& opt_;
  std::unique_ptr<BoardBot> bot_;
  engine::Scene* lastScene_ = nullptr;
  std::string lastSceneName_;
  std::set<engine::Node*> dialogs_;
  double sceneSince_ = 0;
  double lastEvent_ = 0;
  bool tappedPlay_ = false;
  bool seen_ = false;  // something new came on stage in the last frame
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
  const SimHost host(opt.dialogs.ads);
  socialbot::beforeLaunch(opt.social);

  LaunchRun run(opt);
  const int status = run.run();
  socialbot::end();
  if (!keep) fs::remove_all(folder, ec);
  return status;
}
