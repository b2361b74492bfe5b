#include "tools/sim/board_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/platform/file_system.h"
#include "engine/render/texture_cache.h"
#include "engine/test/background.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/pool/node_pool.h"
#include "app/launch/game_hooks.h"
#include "framework/ui/dialog/dialog_base.h"
#include "game/play/game_scene.h"
#include "game/play/level_check.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "tools/sim/sim_host.h"
#include "tools/sim/flip_bot.h"
#include "tools/sim/tool_bot.h"
#include "tools/sim/tutorial_bot.h"
#include "tools/sim/reward_bot.h"
#include "tools/sim/event_bot.h"

namespace {

using nlohmann::json;

constexpr engine::Size kFrame = {1080, 2400};
// A level not over after this much virtual time beyond its limit is stuck.
constexpr double kStuckAfter = 900;
// A result dialog, its spin wheel and the chapter map take far less than this.
constexpr double kResultBudget = 120;

class Journal {
 public:
  explicit Journal(const std::string& path) {
    if (!path.empty()) out_ = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (out_ && !*out_) std::fprintf(stderr, "game-sim: cannot write the journal %s\n", path.c_str());
  }
  bool on() const { return out_ && *out_; }
  void write(const char* ev, json body) {
    if (!on()) return;
    json line = {{"t", engine::Director::getInstance()->getTotalTime()}, {"ev", ev}};
    for (auto& [k, v] : body.items()) line[k] = v;
    // Line by line: a run killed as a phone kills an app keeps its journal up to the kill.
    *out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
  }

 private:
  std::unique_ptr<std::ofstream> out_;
};

json cellJson(const IVec2& c) { return json::array({c.x, c.y}); }

// Every cell row by row from the bottom: the face, 0 for empty, -1 for a barrier.
json gridJson(const Board& b) {
  json rows = json::array();
  for (int y = 0; y < b.rows(); ++y) {
    json row = json::array();
    for (int x = 0; x < b.cols(); ++x) {
      const int id = b.tileAt({x, y});
      row.push_back(b.isBarrier({x, y}) ? -1 : (id >= 0 ? b.tile(id).type : 0));
    }
    rows.push_back(row);
  }
  return rows;
}

// Hears what the scene's model tells the scene and writes the journal's play events.
class Recorder : public PlayListener {
 public:
  Recorder(Journal& j, GameScene* scene) : journal_(j), scene_(scene) {}

  void onPairAccepted(int tapped, int selected, const ConnectPath& path, float) override {
    pending_ = {tapped, selected, path, 0, 0, true};
  }
  void onRocketFired(int, const TilePair&) override { by_ = "rocket"; }
  void onWandPair(const TilePair&, float) override { by_ = "wand"; }
  void onScore(int points, float) override {
    pending_.points = points;
    pending_.score = scene_->gameState()->score;
  }
  void onPairMatched(int first, int second, int) override {
    const Board& b = scene_->play()->board();
    json lines = json::array();
    int points = 0, score = scene_->gameState()->score;
    const char* by = by_;
    by_ = "tap";
    if (std::string(by) == "tap" && pending_.open && (pending_.tapped == first || pending_.tapped == second)) {
      for (const ConnectLine& l : pending_.path) lines.push_back({l.start.x, l.start.y, l.end.x, l.end.y});
      points = pending_.points;
      score = pending_.score;
    }
    pending_.open = false;
    ++matches;
    journal_.write("match", {{"cells", {cellJson(b.tile(second).cell), cellJson(b.tile(first).cell)}},
                             {"by", by},
                             {"path", lines},
                             {"points", points},
                             {"score", score},
                             {"grid", gridJson(b)}});
  }
  void onTilesShuffled() override {
    ++shuffles;
    journal_.write("shuffle", {{"grid", gridJson(scene_->play()->board())}});
  }
  void onTilesMoved(const std::vector<TileMove>&) override {
    journal_.write("move", {{"grid", gridJson(scene_->play()->board())}});
  }
  void onLevelFailed(int mode) override { failMode = mode; }
  void onRevived(bool) override { failMode = -1; }

  int failMode = -1;
  int shuffles = 0;
  int matches = 0;

 private:
  struct Pending {
    int tapped = -1, selected = -1;
    ConnectPath path;
    int points = 0, score = 0;
    bool open = false;
  };
  Journal& journal_;
  GameScene* scene_;
  Pending pending_;
  const char* by_ = "tap";
};

class Sim {
 public:
  Sim(const BoardRunOptions& o, Journal& j) : opt_(o), journal_(j), botRng_(o.seed ^ 0x5bd1e995u) {
    if (o.tools)
      tools_ = std::make_unique<ToolBot>(
          o.seed ^ 0x27d4eb2fu,
          [this](json body) {
            GameScene* g = GameScene::getCurrent();
            if (g) body["grid"] = gridJson(g->play()->board());
            journal_.write("tool", body);
          },
          [this](const engine::Vec2& p) { tapWorld(p); });
    if (o.flip)
      flip_ = std::make_unique<FlipBot>(
          o.seed ^ 0x165667b1u, [this](const char* ev, json body) { journal_.write(ev, std::move(body)); },
          [this](const engine::Vec2& p) { tapWorld(p); });
  }

  void setDialogBot(DialogBot* bot) { dialogs_ = bot; }

  // One frame, then the journal's scene changes and the dialogs' answers. Answers the scene newly
  // on stage, or null.
  engine::Scene* frame() {
    // Virtual time runs hundreds of times faster than wall time here: a reply from the loopback
    // server that a loaded machine holds up for 50 ms would otherwise cost 20 s of frames. The
    // frame waits until the engine's threads are done or have handed the GL thread their result.
    if (!engine::test::waitForEngineThreads()) {
      const char* busy = engine::test::busyEngineThread();
      std::printf("game-sim: %s still busy after 60 s; the frame runs without it\n", busy ? busy : "background work");
    }
    engine::glue::step(opt_.frameTime);
    if (opt_.afterFrame) opt_.afterFrame();
    eventbot::afterFrame();
    if (dialogs_) dialogs_->onFrame(now());
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running && running != lastScene_ && !running->isTransition()) {
      lastScene_ = running;
      journal_.write("scene", {{"name", simSceneName(running)}});
      return running;
    }
    return nullptr;
  }

  double now() const { return engine::Director::getInstance()->getTotalTime(); }

  void tapWorld(const engine::Vec2& p) {
    engine::GLView* view = engine::Director::getInstance()->getView();
    const intptr_t id = 0;
    // The inverse of the view's framePixelsToWorld: frame pixels have y down.
    const engine::Rect vp = view->getViewport();
    const float x = vp.origin.x + p.x * view->getScaleX();
    const float y = vp.origin.y + (view->getDesignResolution().height - p.y) * view->getScaleY();
    view->handleTouchesBegin(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);
  }

  void tapTile(GameScene* g, int tile) {
    const IVec2 c = g->play()->board().tile(tile).cell;
    journal_.write("tap", {{"cell", cellJson(c)}});
    tapWorld(g->cellCenter(c));
  }

  // Plays one level from its start to its end; false when it could not start or got stuck.
  bool playLevel(Puzzle* puzzle) {
    puzzle->startPlay();
    return playBoard(puzzle);
  }

  // Plays the board scene of the puzzle (any board scene's for null) from its start to its end.
  bool playBoard(Puzzle* puzzle) {
    int level = puzzle ? puzzle->getLevel() : 0;
    GameScene* g = nullptr;
    std::unique_ptr<Recorder> rec;
    double startedAt = -1, nextTap = 0, secondAt = 0;
    int second = -1;
    const double budget = now() + (puzzle && puzzle->getData() ? puzzle->getData()->time : 0) * 4.0 + kStuckAfter;
    json failed;  // the level as it stood when it failed, while a revive is open
    while (now() < budget) {
      frame();
      if (flip_ && flip_->frame(now())) continue;
      if (FlipBot::Result r; flip_ && flip_->takeResult(r)) {
        finishFlip(r);
        return true;
      }
      GameScene* current = GameScene::getCurrent();
      if (!g) {
        if (!current || (puzzle && current->getPuzzle() != puzzle) || !current->play() ||
            current->play()->board().cols() == 0)
          continue;
        g = current;
        if (!puzzle) {
          puzzle = g->getPuzzle();
          level = puzzle->getLevel();
        }
        rec = std::make_unique<Recorder>(journal_, g);
        g->setObserver(rec.get());
        const PuzzleData* d = puzzle->getData();
        journal_.write("level_start", {{"level", level},
                                       {"cols", d->cols},
                                       {"rows", d->rows},
                                       {"time", d->time},
                                       {"grid", gridJson(g->play()->board())}});
        tutorial_.reset();
        startedAt = now();
        nextTap = startedAt + opt_.secondsPerPair;
        if (tools_) tools_->levelStarted();
      }
      if (current != g) {
        // Left after a failure that was not revived: the fail dialog restarted or left the level.
        if (!failed.is_null()) {
          finishLost(level, failed);
          // Let the scene it left for come up, so the level ends with nothing in between.
          while (now() < budget && !(GameScene::getCurrent() && !dialogs_->dialogOpen())) frame();
          return true;
        }
        // A level may leave for the next one by itself (the first tutorial level does); its scene
        // lives on in the transition for this frame.
        if (g->play()->isLevelComplete()) {
          finish(level, g, *rec, true);
          return true;
        }
        break;  // left the level some other way
      }
      LevelPlay* p = g->play();
      if (p->isLevelComplete() || (rec->failMode >= 0 && !dialogs_)) {
        finish(level, g, *rec, true);
        return true;
      }
      if (tools_) tools_->frame(g);
      if (rec->failMode >= 0 && failed.is_null()) {
        failed = {{"score", g->gameState()->score}, {"time_left", std::max(0.f, g->gameState()->timeLeft)},
                  {"matches", g->gameState()->matches}, {"shuffles", rec->shuffles}, {"fail_mode", rec->failMode}};
      } else if (rec->failMode < 0) {
        failed = json();
      }
      const bool ready = !p->touchesBlocked() && !g->isInitAnimating() && !p->isGameOver() && !g->touchShield() &&
                         !(dialogs_ && dialogs_->dialogOpen());
      if (dialogs_ && ready) dialogs_->maybePause(g, now(), startedAt);
      if (!ready) continue;
      if (tutorial_.step(g, now(), opt_.secondsPerPair, [this](const engine::Vec2& at) { tapWorld(at); })) continue;
      if (second >= 0) {
        if (now() >= secondAt) {
          if (p->board().tile(second).onBoard) tapTile(g, second);
          second = -1;
        }
        continue;
      }
      if (now() < nextTap) continue;
      const std::vector<TilePair> pairs = p->board().autoFindMatchs();
      nextTap = now() + opt_.secondsPerPair;
      if (pairs.empty()) {
        if (tools_)
          tools_->refresh(g);
        else if (auto* b = zorva::findChildById<engine::Node>(g, "btn_refresh"))
          tapWorld(b->convertToWorldSpaceAR({0, 0}));
        continue;
      }
      if (tools_ && tools_->takeTurn(g, now())) continue;
      if (p->selected() >= 0) tapTile(g, p->selected());  // start the pair from nothing selected
      TilePair pair;
      if (!tools_ || !tools_->hintedPair(g, pair)) pair = chooseBotPair(p->board(), pairs, botRng_);
      tapTile(g, pair.first);
      second = pair.second;
      secondAt = now() + std::min(0.4, opt_.secondsPerPair * 0.5);
    }
    std::printf("game-sim: level %d did not come to an end\n", level);
    if (g && rec) finish(level, g, *rec, false);
    return false;
  }

  void finish(int level, GameScene* g, Recorder& rec, bool ended) {
    LevelPlay* p = g->play();
    const bool won = p->isLevelComplete();
    const int stars = won ? p->finalStars() : 0;
    const float left = std::max(0.f, g->gameState()->timeLeft);
    journal_.write("level_end", {{"level", level},
                                 {"won", won},
                                 {"score", g->gameState()->score},
                                 {"stars", stars},
                                 {"time_left", left},
                                 {"fail_mode", rec.failMode}});
    std::printf("level %d won=%s score=%d stars=%d time_left=%.1f matches=%d shuffles=%d%s\n", level,
                won ? "yes" : "no", g->gameState()->score, stars, left, g->gameState()->matches, rec.shuffles,
                ended ? "" : " (stuck)");
    g->setObserver(nullptr);
    ++played_;
    if (won) {
      ++won_;
      stars_ += stars;
    }
  }

  // A flip game played for the level: it counts as the level's play.
  void finishFlip(const FlipBot::Result& r) {
    std::printf("level %d flip won=%s score=%d stars=%d time_left=%.1f\n", r.level, r.won ? "yes" : "no", r.score,
                r.stars, r.timeLeft);
    ++played_;
    if (r.won) ++won_;
  }

  void finishLost(int level, const json& at) {
    journal_.write("level_end", {{"level", level},
                                 {"won", false},
                                 {"score", at["score"]},
                                 {"stars", 0},
                                 {"time_left", at["time_left"]},
                                 {"fail_mode", at["fail_mode"]}});
    std::printf("level %d won=no score=%d stars=0 time_left=%.1f matches=%d shuffles=%d\n", level,
                at["score"].get<int>(), at["time_left"].get<double>(), at["matches"].get<int>(),
                at["shuffles"].get<int>());
    ++played_;
  }

  // After a win: the result dialog answered to its end, until the board of another level than
  // `finished` is up (through the continue, or the chapter map's play); answers that level, or
  // null when none came up in time.
  Puzzle* throughResult(Puzzle* finished) {
    const double budget = now() + kResultBudget;
    while (now() < budget) {
      frame();
      // The next level's flip offer: the level is played from its start, offer and all.
      if (flip_ && FlipBot::offerOpen()) return UserData::shared()->getCurrentPuzzle();
      if (dialogs_->dialogOpen()) continue;
      engine::Scene* running = engine::Director::getInstance()->getRunningScene();
      if (!running || running->isTransition()) continue;
      GameScene* next = GameScene::getCurrent();
      if (next && next->getPuzzle() != finished && next->play() && next->play()->board().cols() > 0)
        return next->getPuzzle();
    }
    std::printf("game-sim: the result of level %d did not lead on to another level\n", finished->getLevel());
    return nullptr;
  }

  // Between levels: a plain scene, until the board scene and its transition are gone.
  void betweenLevels() {
    // A level that went on to the next one by itself (the first tutorial level) lets its
    // transition end first, so the next level's scene it made goes with the plain scene.
    for (int i = 0; i < 600 && isSwitching(); ++i) frame();
    engine::Scene* idle = engine::Scene::create();
    idle->setName("between_levels");
    engine::Director::getInstance()->replaceScene(idle);
    for (int i = 0; i < 3; ++i) frame();
    // The effect pools keep as many nodes as were ever in use at once: two quick matches whose
    // bursts overlap leave two more particle systems pooled for good. They go between levels
    // with the pictures, so only objects that outlive their level count.
    zorva::ZorvaCache::clearAllCachedObjects();
    // Pictures loaded from their own files (a popup's frame) stay cached after their last user;
    // they go between levels, as on a memory warning, so a first popup does not count as growth.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
  }

  static bool isSwitching() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    return running && running->isTransition();
  }

  int played_ = 0, won_ = 0, stars_ = 0;

 private:
  const BoardRunOptions& opt_;
  Journal& journal_;
  RandomSource botRng_;
  std::unique_ptr<ToolBot> tools_;
  std::unique_ptr<FlipBot> flip_;
  engine::Scene* lastScene_ = nullptr;
  DialogBot* dialogs_ = nullptr;
  TutorialBot tutorial_;
};

Puzzle* puzzleAtLevel(int level) {
  int index = level - 1;
  for (WorldData* w : WorldManager::shared()->getWorlds()) {
    const int n = static_cast<int>(w->getPuzzles().size());
    if (index < n) return index >= 0 ? w->getPuzzles().at(static_cast<size_t>(index)) : nullptr;
    index -= n;
  }
  return nullptr;
}

}  // namespace

struct BoardBot::Impl {
  explicit Impl(const BoardRunOptions& o)
      : options(o),
        journal(o.journal),
        sim(options, journal),
        dialogs(
            o.dialogs, [this](const char* ev, json body) { journal.write(ev, std::move(body)); },
            [this](const engine::Vec2& p) { sim.tapWorld(p); }) {
    sim.setDialogBot(&dialogs);
  }
  BoardRunOptions options;
  Journal journal;
  Sim sim;
  DialogBot dialogs;
};

BoardBot::BoardBot(const BoardRunOptions& options) : impl_(new Impl(options)) {}
BoardBot::~BoardBot() { delete impl_; }
void BoardBot::frame() { impl_->sim.frame(); }
void BoardBot::tapWorld(float x, float y) { impl_->sim.tapWorld({x, y}); }
bool BoardBot::playRunningLevel() { return impl_->sim.playBoard(nullptr); }
int BoardBot::played() const { return impl_->sim.played_; }
int BoardBot::won() const { return impl_->sim.won_; }
int BoardBot::stars() const { return impl_->sim.stars_; }
DialogBot& BoardBot::dialogs() { return impl_->dialogs; }
void BoardBot::journal(const char* ev, json body) { impl_->journal.write(ev, std::move(body)); }

int runBoardLevels(const std::string& assets, const BoardRunOptions& opt) {
  std::error_code ec;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path(ec) / ("game-sim-" + std::to_string(opt.seed) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder, ec);
  engine::FileSystem::getInstance()->setSearchPaths({assets});
  engine::FileSystem::getInstance()->setWritableFolder(folder.string() + "/");
  zorva::BaseDbHelper::setFolder(folder.string() + "/");
  engine::clock::setWallBase(1700000000);
  engine::random::seed(opt.seed);
  const SimHost host(opt.dialogs.ads);
  // The game's seams and element types (the board's tool buttons), as the launch installs them.
  installGameHooks();
  if (opt.flip) FlipBot::enable();

  engine::glue::GlueConfig config;
  config.frameSize = kFrame;
  engine::glue::start(config);
  engine::Director* director = engine::Director::getInstance();
  engine::GLView* view = engine::GLView::create("game-sim");
  view->setDesignResolution(kFrame.width, kFrame.height, engine::ResolutionPolicy::ShowAll);
  director->setView(view);

  Journal journal(opt.journal);
  Sim sim(opt, journal);
  DialogBot dialogs(
      opt.dialogs, [&journal](const char* ev, json body) { journal.write(ev, std::move(body)); },
      [&sim](const engine::Vec2& p) { sim.tapWorld(p); });
  sim.setDialogBot(&dialogs);
  engine::Scene* first = engine::Scene::create();
  first->setName("between_levels");
  director->runWithScene(first);
  sim.frame();
  std::unique_ptr<rewardbot::RedeemRun> redeem;
  if (!opt.redeem.empty())
    redeem = std::make_unique<rewardbot::RedeemRun>(opt.redeem, [&journal](const char* ev, json body) {
      journal.write(ev, std::move(body));
    });
  // The event's package is downloaded and the event made before the first level, as a start
  // meets it, so the objects it keeps are there before the first count. No home scene asks for
  // the list here, so the run does.
  if (!opt.event.empty() &&
      !(eventbot::begin(opt.event, assets, [&journal](const char* ev, json body) { journal.write(ev, std::move(body)); }) &&
        eventbot::askForList() && eventbot::waitUntilReady([&sim] { sim.frame(); }, 60))) {
    eventbot::end();
    engine::Director::destroyInstance();
    std::filesystem::remove_all(folder, ec);
    return 1;
  }

  // Every world's puzzle list is read up front: a list read on the way would count as growth.
  for (WorldData* w : WorldManager::shared()->getWorlds()) w->getPuzzles();
  bool ok = true;
  size_t baseline = 0;
  bool baselineSet = false;
  int leaks = 0;
  for (int level = opt.first; level <= opt.last; ++level) {
    Puzzle* puzzle = puzzleAtLevel(level);
    if (!puzzle) {
      std::printf("game-sim: there is no level %d\n", level);
      ok = false;
      break;
    }
    const int won = sim.won_;
    ok = sim.playLevel(puzzle) && ok;
    engine::RefPtr<Puzzle> next;  // a hidden level lives only as long as its board
    if (sim.won_ > won) {
      // Through the result to the next level's board, which must be the next level.
      next = sim.throughResult(puzzle);
      if (!next || (level < opt.last && next.get() != puzzleAtLevel(level + 1))) {
        std::printf("game-sim: after level %d the result led to %s\n", level,
                    next ? ("level " + std::to_string(next->getLevel())).c_str() : "no level");
        ok = false;
      }
    }
    sim.betweenLevels();
    puzzle->releaseData();
    if (next) next->releaseData();  // loaded by the board the result opened; its level loads it again
    next = nullptr;
    // A level that went on by itself loaded the next one's record; the next run reads it again.
    if (Puzzle* following = puzzleAtLevel(level + 1)) following->releaseData();
    engine::AutoreleasePool::current().drain();
    // Textures are a cache that fills as pictures are first shown (the spin wheel's at the first
    // full bar, say); every other object must come back to the same count.
    const size_t live = engine::Ref::liveCount() - director->getTextureCache()->count();
    // The count to keep is the one after the first level-complete dialog: the first level may be a
    // lesson that goes on without one, and the dialog's first showing loads what every later one
    // reuses.
    if (!baselineSet && (dialogs.resultsShown() > 0 || level == opt.last)) {
      baseline = live;
      baselineSet = true;
    }
    if (baselineSet && live != baseline) {
      ++leaks;
      std::printf("game-sim: after level %d %zu objects live, %zu after the first result\n", level, live, baseline);
    }
  }
  std::printf("game-sim: %d levels played, %d won; live objects after each level: %s (%zu)\n", sim.played_, sim.won_,
              leaks == 0 ? "the same" : "CHANGED", baseline);
  eventbot::end();
  engine::Director::destroyInstance();
  engine::AutoreleasePool::current().drain();
  std::filesystem::remove_all(folder, ec);
  return ok && leaks == 0 ? 0 : 1;
}
