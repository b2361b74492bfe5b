#include "tools/sim/dialog_bot.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/dialog_base.h"
#include "framework/ui/layout/placement.h"
#include "game/dialogs/done_dialog.h"
#include "game/modes/how_to_play_dialog.h"
#include "game/modes/tutorial_scene.h"
#include "game/play/game_scene.h"
#include "game/play/gift_puzzle.h"
#include "game/play/user_data.h"
#include "game/progression/coin_manager.h"
#include "game/progression/jigsaw_scene.h"
#include "game/social/ad_manager.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"
#include "tools/sim/event_bot.h"
#include "tools/sim/reward_bot.h"
#include "tools/sim/map_bot.h"

namespace {

// A player reads a dialog before tapping it.
constexpr double kReadSeconds = 0.8;

// The buttons that go on through a popup of the start, in order of preference.
const char* const kForwardButtons[] = {"btn_accept", "btn_agree", "btn_continue", "btn_next", "btn_claim", "btn_ok"};

const char* wayName(const std::string& way) { return way.empty() ? "none" : way.c_str(); }

// In both scenes of a transition: a dialog that stays across it moves from one to the other.
// The name a lesson's how-to-play page is kept under.
constexpr const char* kLessonPage = "HowToPlayDialog (lesson)";

std::vector<zorva::DialogBase*> openDialogs() {
  std::vector<zorva::DialogBase*> out;
  engine::Scene* s = engine::Director::getInstance()->getRunningScene();
  if (!s) return out;
  std::vector<engine::Node*> stack;
  if (auto* t = dynamic_cast<engine::SceneTransition*>(s)) {
    for (engine::Scene* side : {t->getInScene(), t->getOutScene()})
      if (side) stack.push_back(side);
  } else {
    stack.push_back(s);
  }
  while (!stack.empty()) {
    engine::Node* n = stack.back();
    stack.pop_back();
    if (auto* d = dynamic_cast<zorva::DialogBase*>(n)) out.push_back(d);
    for (engine::Node* c : n->getChildren()) stack.push_back(c);
  }
  return out;
}

// Ready for a finger: shown, enabled and not faded out.
bool tappable(engine::Node* n) {
  if (!n || !n->isVisible() || n->getOpacity() < 250) return false;
  for (engine::Node* p = n->getParent(); p; p = p->getParent())
    if (!p->isVisible()) return false;
  auto* w = dynamic_cast<engine::ui::Widget*>(n);
  return !w || w->isTouchEnabled();
}

}  // namespace

bool parseAdAnswer(const std::string& text, engine::java::AdScript& out) {
  using engine::java::AdAnswer;
  static const std::pair<const char*, engine::java::AdScript> kAnswers[] = {
      {"completed", {true, AdAnswer::kCompleted}}, {"closed", {true, AdAnswer::kClosedEarly}},
      {"failed", {true, AdAnswer::kFailed}},       {"none", {true, AdAnswer::kNoAnswer}},
      {"unready", {false, AdAnswer::kFailed}},
  };
  for (const auto& [name, script] : kAnswers)
    if (text == name) {
      out = script;
      return true;
    }
  return false;
}

bool parseRevive(const std::string& text, DialogBotOptions::Revive& out) {
  if (text == "video")
    out = DialogBotOptions::Revive::kVideo;
  else if (text == "coins")
    out = DialogBotOptions::Revive::kCoins;
  else if (text == "no")
    out = DialogBotOptions::Revive::kNo;
  else
    return false;
  return true;
}

// Hears the item store, the analytics that name how an item moved, and every video's outcome.
struct DialogBot::State : public CoinListener, public StatsSink, public AdListener {
  DialogBotOptions opt;
  Journal journal;
  Tap tap;
  std::vector<std::pair<zorva::DialogBase*, std::string>> seen;  // open dialogs and their names
  int results = 0;
  zorva::DialogBase* front = nullptr;
  double frontSince = 0;
  // Buttons tapped on the front dialog and when: a tap a transition swallowed is tried again.
  std::vector<std::pair<std::string, double>> tappedHere;
  double now = 0;
  std::string lastWay;
  int adRequests = 0;
  GameScene* pausedBoard = nullptr;
  JigsawScene* mapPlayed = nullptr;
  zorva::DialogBase* watched = nullptr;  // the result dialog whose video the bot asked for
  double mapSince = -1;
  bool mapStops = false;
  bool leaving = false;
  GameScene* leftBoard = nullptr;
  double nextLeave = 0;
  std::unique_ptr<MapBot> map;

  State() {
    CoinManager::shared()->addListener(this);
    Stats::setSink(this);
    AdManager::shared()->addListener(this);
  }
  ~State() {
    CoinManager::shared()->removeListener(this);
    Stats::setSink(nullptr);
    AdManager::shared()->removeListener(this);
  }

  void onVirtualItemChanged(VirtualItemType type) override {
    const int count = CoinManager::shared()->getCount(type);
    if (type == kCoins)
      journal("coins", {{"count", count}, {"way", wayName(lastWay)}});
    else
      journal("item", {{"type", static_cast<int>(type)}, {"count", count}, {"way", wayName(lastWay)}});
    lastWay.clear();
  }
  void platformEvent(const std::string& name, const nlohmann::json* params) override {
    if (name == "Coin_get" || name == "Coin_used" || name == "Prop_get" || name == "Prop_used")
      lastWay = params && params->contains("way") && (*params)["way"].is_string() ? (*params)["way"].get<std::string>()
                                                                                 : std::string();
  }
  void platformUserProperty(const std::string&, const std::string&) override {}
  void ownServiceEvent(const std::string&, const nlohmann::json*) override {}
  void ownServiceAppLaunch() override {}
  void ownServiceEnterBackground() override {}
  void ownServiceEnterForeground() override {}
  void attributionEvent(const std::string&) override {}
  void onRewardReceived(kAdUnit unit) override {
    journal("ad", {{"unit", static_cast<int>(unit)}, {"request", ++adRequests}, {"outcome", "rewarded"}});
  }
  void onRewardFailed(kAdUnit unit) override {
    journal("ad", {{"unit", static_cast<int>(unit)}, {"request", ++adRequests}, {"outcome", "not rewarded"}});
  }

  bool tapOnce(zorva::DialogBase* d, const char* id, engine::Node* root = nullptr) {
    for (const auto& [name, at] : tappedHere)
      if (name == id && now - at < 2) return false;
    engine::Node* b = zorva::findChildById<engine::Node>(root ? root : d, id);
    if (!tappable(b)) return false;
    tappedHere.emplace_back(id, now);
    journal("dialog_tap", {{"name", d->typeName()}, {"button", id}});
    const engine::Size size = b->getContentSize();
    tap(b->convertToWorldSpace({size.width / 2, size.height / 2}));
    return true;
  }

  // The double-coins video, once a dialog: tapped when its button has popped in, then waited
  // for, so the continue does not cut it short. True while the dialog is left to it.
  bool watchVideo(DoneDialog* done) {
    auto* rv = zorva::findChildById<engine::Node>(done, "rv_button");
    if (AdManager::shared()->isWaiting()) return true;
    if (!rv || watched == done) return false;
    if (rv->getScale() < 1) return true;
    if (!tapOnce(done, "rv_button")) return false;
    watched = done;
    return true;
  }

  void answer(zorva::DialogBase* d, double now) {
    if (now - frontSince < kReadSeconds || d->isDismissing()) return;
    const std::string type = d->typeName();
    if (map && map->answer(d, now - frontSince, [this](zorva::DialogBase* dialog, const char* id, engine::Node* root) {
          return tapOnce(dialog, id, root);
        }))
      return;
    if (auto* done = dynamic_cast<DoneDialog*>(d)) {
      if (opt.videos && watchVideo(done)) return;
      if (!done->isTouchBlocked()) tapOnce(d, "btn_continue", done->getContent());
    } else if (rewardbot::answer(d, opt.videos, [&](const char* id) { return tapOnce(d, id); })) {
    } else if (eventbot::answer(d, [&](const char* id) { return tapOnce(d, id); })) {
    } else if (type == "CollectCoinDialog") {
      tapOnce(d, "btn_claim");
    } else if (type == "MenuDialog") {
      tapOnce(d, leaving ? "btn_home" : "btn_continue");
    } else if (type == "GiveUpDialog" && leaving) {
      tapOnce(d, "btn_yes");
    } else if (type == "CountDownDialog") {
      if (opt.revive == DialogBotOptions::Revive::kVideo)
        tapOnce(d, "btn_continue");
      else
        tapOnce(d, "btn_close");
    } else if (type == "FailDialog") {
      if (opt.revive == DialogBotOptions::Revive::kCoins && tapOnce(d, "btn_revive_coin")) return;
      if (opt.revive != DialogBotOptions::Revive::kCoins || now - frontSince > 3 * kReadSeconds) tapOnce(d, "btn_close");
    } else if (opt.forwardOthers) {
      for (const char* id : kForwardButtons)
        if (tapOnce(d, id)) return;
    }
  }
};

DialogBot::DialogBot(const DialogBotOptions& options, Journal journal, Tap tap) : s_(std::make_unique<State>()) {
  s_->opt = options;
  s_->journal = std::move(journal);
  s_->tap = std::move(tap);
  s_->map = std::make_unique<MapBot>(options.videos, s_->journal);
}

DialogBot::~DialogBot() = default;

int DialogBot::resultsShown() const { return s_->results; }

bool DialogBot::dialogOpen() const {
  // A lesson's page of the how-to-play dialog belongs to the lesson: the tutorial bot reads it.
  return std::any_of(s_->seen.begin(), s_->seen.end(), [](const auto& e) { return e.second != kLessonPage; });
}

void DialogBot::onFrame(double now) {
  State& s = *s_;
  s.now = now;
  s.map->onFrame();
  const std::vector<zorva::DialogBase*> open = openDialogs();
  for (auto it = s.seen.begin(); it != s.seen.end();) {
    if (std::find(open.begin(), open.end(), it->first) == open.end()) {
      s.journal("dialog", {{"name", it->second}, {"state", "close"}});
      it = s.seen.erase(it);
    } else {
      ++it;
    }
  }
  for (zorva::DialogBase* d : open)
    if (std::none_of(s.seen.begin(), s.seen.end(), [d](const auto& e) { return e.first == d; })) {
      const bool lessonPage = dynamic_cast<HowToPlayDialog*>(d) && dynamic_cast<TutorialScene*>(d->getParent());
      s.seen.emplace_back(d, lessonPage ? kLessonPage : d->typeName());
      if (dynamic_cast<DoneDialog*>(d)) ++s.results;
      s.journal("dialog", {{"name", d->typeName()}, {"state", "open"}});
    }
  // The newest dialog is in front.
  zorva::DialogBase* front = s.seen.empty() || s.seen.back().second == kLessonPage ? nullptr : s.seen.back().first;
  if (front != s.front) {
    s.front = front;
    s.frontSince = now;
    s.tappedHere.clear();
  }
  if (front) {
    s.answer(front, now);
    return;
  }
  // On the chapter map with nothing in front: play on from it.
  JigsawScene* map = JigsawScene::getCurrent();
  if (!map) s.mapPlayed = nullptr;  // a later map may come at the same address
  if (!map || map == s.mapPlayed || s.mapStops || s.map->mapBusy()) return;
  if (s.mapSince < 0) s.mapSince = now;
  if (now - s.mapSince < kReadSeconds) return;
  s.mapPlayed = map;
  s.mapSince = -1;
  // As the map's play button: the current level, or a hidden level once every world is done.
  Puzzle* next = UserData::shared()->isAllWorldsDone() ? GiftPuzzle::create() : UserData::shared()->getCurrentPuzzle();
  s.journal("map_play", {{"level", next ? next->getLevel() : 0}});
  if (next) next->startPlay();
}

void DialogBot::maybePause(GameScene* board, double now, double levelStart) {
  if (!s_->opt.pause || board == s_->pausedBoard || now - levelStart < 3) return;
  auto* back = zorva::findChildById<engine::Node>(board, "btn_back");
  if (!tappable(back)) return;
  s_->pausedBoard = board;
  s_->journal("pause", {});
  const engine::Size size = back->getContentSize();
  s_->tap(back->convertToWorldSpace({size.width / 2, size.height / 2}));
}

void DialogBot::stopAtMap() { s_->mapStops = true; }

bool DialogBot::leaveBoard(GameScene* board, double now, double since) {
  State& s = *s_;
  s.leaving = true;
  if (now - since < kReadSeconds || now < s.nextLeave) return false;
  // A board that blocks its touches (its entry, a lesson's hand) does not take the key yet; the
  // player presses it again a while later.
  s.nextLeave = now + 2 * kReadSeconds;
  const bool first = board != s.leftBoard;
  s.leftBoard = board;
  engine::Director::getInstance()->getView()->dispatchKey(engine::KeyCode::Back, true);
  engine::Director::getInstance()->getView()->dispatchKey(engine::KeyCode::Back, false);
  return first;
}
