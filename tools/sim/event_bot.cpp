/*
 * Runs a mini event's package through the game: a server owned here offers the package, and each
 * frame the game's own objects are polled and compared with the last reading, so output comes only
 * from changes. begin() must succeed first, as it creates the single State that the other entry
 * points need; askForList() then has the asset manager look for updates, and waitUntilReady()
 * steps frames until the event is active. Progress flows from read() to report(), while answer()
 * handles the event's dialogs. end() prints the totals and drops the State.
 */
#include "tools/sim/event_bot.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "engine/engine.h"
#include "framework/services/events/event_assets.h"
#include "framework/ui/dialog/dialog_base.h"
#include "game/play/game_scene.h"
#include "game/play/game_state.h"
#include "game/play/puzzle.h"
#include "game/progression/mini_event.h"
#include "tools/sim/event_server.h"

namespace eventbot {

namespace {

using nlohmann::json;

// What the run reports on: a new line whenever one of these changes.
struct Progress {
  bool active = false;
  // -1 while no event is active; otherwise 0 is not started, 1 ongoing and 2 ended, as end() words
  // them.
  int state = -1;
  int stage = 0, collected = 0, target = 0;
  bool allDone = false;
  // Compares every field, so a field added here also makes afterFrame() report when it changes.
  bool operator==(const Progress&) const = default;
};

struct State {
  std::unique_ptr<eventsim::EventServer> server;
  Journal journal;
  std::string package;
  // Either flag, once set, stops watchPackage() for the rest of the run.
  bool ready = false, failed = false;
  Progress last;
  std::set<std::string> dialogsSeen;
  int paid = 0;
  // The board on stage and the event tiles its counter showed.
  GameScene* board = nullptr;
  int boardTiles = 0;
  std::set<int> levelsWithTiles;
  int tilesLanded = 0;
};

// An empty pointer means no run: the entry points other than begin() then do nothing or answer
// false.
std::unique_ptr<State>& state() {
  static std::unique_ptr<State> s;
  return s;
}

// Matches by stage number, not by position in the list. Null for no event or an unknown stage,
// which rewardJson() turns into an empty list.
const StageReward* stageRecord(MiniEvent* e, int stage) {
  if (!e) return nullptr;
  for (const StageReward& s : e->stages())
    if (s.stage == stage) return &s;
  return nullptr;
}

json rewardJson(const StageReward* s) {
  json items = json::array();
  if (s)
    for (const RewardItem& item : s->reward) items.push_back(item);
  return items;
}

// Hands the event back through `e`. Without one the defaults stay, so two idle readings compare
// equal and nothing is reported.
Progress read(MiniEvent*& e) {
  MiniEventManager* m = MiniEventManager::shared();
  e = m->getActiveEvent();
  Progress p;
  p.active = e != nullptr;
  if (!e) return p;
  p.state = e->getState();
  p.stage = m->getCurStage();
  p.collected = m->getCurCollectCount();
  p.target = m->getCurTargetCount();
  p.allDone = m->isFinishAllStage();
  return p;
}

void watchPackage(State& s) {
  if (s.ready || s.failed) return;
  zorva::EventAsset* a = zorva::EventAssetManager::shared()->findAssetById(eventsim::kEventId);
  if (!a) return;
  if (a->st == zorva::EventAsset::kReady) {
    s.ready = true;
    std::printf("event: package %d ready in %s\n", a->id, a->getPath("").c_str());
  } else if (a->st == zorva::EventAsset::kFailed) {
    s.failed = true;
    std::printf("event: package %d failed to download or unpack\n", a->id);
  }
}

// A board of the running event carries event tiles; each one matched flies to the board's
// counter, which counts it as it lands.
void watchBoard(State& s) {
  GameScene* board = GameScene::getCurrent();
  const GameState* g = board && board->isOnMiniEvent() ? board->gameState() : nullptr;
  // A count that went down is a new board at the old one's address.
  if (board != s.board || !g || g->miniEventTiles < s.boardTiles) {
    // Only a new baseline: tiles already counted when a board is first seen are not added to the
    // totals.
    s.board = board;
    s.boardTiles = g ? g->miniEventTiles : 0;
    return;
  }
  if (g->miniEventTiles == s.boardTiles) return;
  const int level = board->getPuzzle() ? board->getPuzzle()->getLevel() : 0;
  s.levelsWithTiles.insert(level);
  // Adds the difference, as several tiles may land between two readings: a counter going from 2 to
  // 5 adds 3.
  s.tilesLanded += g->miniEventTiles - s.boardTiles;
  s.boardTiles = g->miniEventTiles;
  std::printf("event: level %d counter %d/%d\n", level, g->miniEventTiles, g->totalEventTiles);
}

void report(State& s, MiniEvent* e, const Progress& now) {
  // The old reading is copied before it is overwritten, so every early return below still leaves
  // `last` up to date.
  const Progress was = s.last;
  s.last = now;
  if (!now.active) {
    if (was.active) std::printf("event: no longer active\n");
    return;
  }
  if (!was.active) std::printf("event: active, %d stages\n", e->getLastStage());
  if (was.active && was.state == 0 && now.state == 1)
    std::printf("event: started at stage %d, target %d\n", now.stage, now.target);
  // A stage closes as it pays; the last one stays open and counts as done.
  if (was.active && now.stage > was.stage) {
    // One reading may pass several stages: from stage 2 to 4, this pays 2 and 3.
    for (int paid = was.stage; paid < now.stage; ++paid) {
      ++s.paid;
      std::printf("event: stage %d paid %s\n", paid, rewardJson(stageRecord(e, paid)).dump().c_str());
    }
  }
  if (now.allDone && !was.allDone) {
    // The last stage never raises the stage number, so the loop above misses it. With stages 1 to
    // 3, the loop counts two and this the third.
    ++s.paid;
    std::printf("event: stage %d paid %s; every stage is done\n", now.stage,
                rewardJson(stageRecord(e, now.stage)).dump().c_str());
  }
  if (now.collected != was.collected || now.stage != was.stage)
    std::printf("event: stage %d collected %d/%d\n", now.stage, now.collected, now.target);
  if (was.active && now.state == 2 && was.state != 2) std::printf("event: ended\n");
  if (s.journal)
    s.journal("event", {{"stage", now.stage},
                        {"collected", now.collected},
                        {"target", now.target},
                        {"reward", rewardJson(stageRecord(e, now.stage))},
                        {"state", now.state}});
}

}  // namespace

bool begin(const std::string& package, const std::string& assets, Journal journal) {
  auto s = std::make_unique<State>();
  // The path is joined without a separator, so `assets` must end in a slash: "res/" gives
  // "res/events/sample_event.zip".
  s->package = package == "sample" ? assets + "events/sample_event.zip" : package;
  s->server = std::make_unique<eventsim::EventServer>(s->package);
  if (!s->server->ok()) {
    std::printf("event: cannot read the package %s\n", s->package.c_str());
    return false;
  }
  s->journal = std::move(journal);
  std::printf("event: the activity list names event %d at %s (%s)\n", eventsim::kEventId,
              s->server->packageUrl().c_str(), s->package.c_str());
  // Stored only once the package was readable; a failed begin() leaves any earlier state as it
  // was.
  state() = std::move(s);
  return true;
}

bool askForList() {
  if (!state()) return false;
  zorva::EventAssetManager::shared()->checkUpdate();
  return true;
}

// `frame` must lead to afterFrame(), since only that sets the flags and the progress read here,
// and it must not call end(), which would free `s` under the loop.
bool waitUntilReady(const std::function<void()>& frame, double seconds) {
  State* s = state().get();
  if (!s) return false;
  engine::Director* director = engine::Director::getInstance();
  // The deadline is on the director's clock, so the loop can time out only if `frame` advances it.
  const double budget = director->getTotalTime() + seconds;
  while (director->getTotalTime() < budget) {
    frame();
    if (s->failed) return false;
    // The event is made once its package is ready; the frames meanwhile wait on the download's
    // and the unpacking's threads.
    if (s->ready && s->last.active) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::printf("event: the package was not ready within %.0f s\n", seconds);
  return false;
}

void afterFrame() {
  State* s = state().get();
  if (!s) return;
  watchPackage(*s);
  watchBoard(*s);
  MiniEvent* e = nullptr;
  const Progress now = read(e);
  if (!(now == s->last)) report(*s, e, now);
}

// True means the dialog belongs to this bot, even when the tap was refused, so the caller tries no
// other answer. DialogBot asks again each frame, and its tapOnce refuses the same button for 2 s:
// after a tap at 0.8 s, the next can come at 2.8 s.
bool answer(zorva::DialogBase* front, const std::function<bool(const char*)>& tapOnce) {
  if (!state()) return false;
  const std::string type = front->typeName();
  const char* button = type == "MiniEventOpenDialog" || type == "MiniEventDoneDialog" ? "btn_open"
                       : type == "MiniEventAdDialog"                                 ? "btn_close"
                                                                                     : nullptr;
  if (!button) return false;
  // insert() reports a type as new only once, so the repeated calls for an open dialog print a
  // single line.
  if (state()->dialogsSeen.insert(type).second) std::printf("event: %s opened\n", type.c_str());
  tapOnce(button);
  return true;
}

void end() {
  State* s = state().get();
  if (!s) return;
  const Progress& p = s->last;
  std::string dialogs;
  for (const std::string& d : s->dialogsSeen) dialogs += (dialogs.empty() ? "" : ", ") + d;
  std::printf("event: at the end %s, stage %d, collected %d/%d, %d stages paid; event tiles landed on the counters of %zu "
              "levels, %d in all; dialogs: %s; package fetched %zu time(s)\n",
              p.active ? (p.state == 2 ? "ended" : p.state == 1 ? "ongoing" : "not started") : "not active", p.stage,
              p.collected, p.target, s->paid, s->levelsWithTiles.size(), s->tilesLanded, dialogs.empty() ? "none" : dialogs.c_str(),
              s->server->packageRequests());
  // Destroys the server too and leaves `s` and `p` dangling, so it has to come after the summary.
  state().reset();
}

}  // namespace eventbot
