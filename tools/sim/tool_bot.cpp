#include "tools/sim/tool_bot.h"

#include "engine/scene/director.h"
#include "framework/ui/dialog/dialog_base.h"
#include "framework/ui/layout/placement.h"
#include "game/dialogs/buy_virtual_item_dialog.h"
#include "game/play/game_scene.h"
#include "game/play/game_tool_button.h"
#include "game/progression/coin_manager.h"

namespace {

// One turn in this many starts a long pause, after which the bot asks for a hint.
constexpr int kPauseOdds = 12;
constexpr double kPauseSeconds = 6;

const char* toolName(VirtualItemType type) {
  switch (type) {
    case kChange: return "change";
    case kHints: return "hints";
    case kRefresh: return "refresh";
    case kWand: return "wand";
    default: return "";
  }
}

int usesOf(GameScene* g, VirtualItemType type) {
  const GameState& s = *g->gameState();
  switch (type) {
    case kHints: return s.hintCount;
    case kRefresh: return s.refreshCount;
    case kWand: return s.wandCount;
    case kChange: return s.changeCount;
    default: return 0;
  }
}

BuyVirtualItemDialog* openOffer() {
  engine::Scene* s = engine::Director::getInstance()->getRunningScene();
  if (!s) return nullptr;
  for (engine::Node* c : s->getChildren())
    if (auto* d = dynamic_cast<BuyVirtualItemDialog*>(c); d && !d->isDismissing()) return d;
  return nullptr;
}

void tapCentre(const ToolBot::Tap& tap, engine::Node* n) {
  const engine::Size s = n->getContentSize();
  tap(n->convertToWorldSpace({s.width / 2, s.height / 2}));
}

}  // namespace

void ToolBot::levelStarted() {
  pauseUntil_ = -1;
  pending_ = kCoins;
  buying_ = kCoins;
  changed_ = false;
}

bool ToolBot::press(GameScene* g, VirtualItemType type) {
  GameToolButton* b = g->getToolButton(type);
  // A lesson locks some buttons; a locked one is not pressed.
  if (!b || !b->isVisible() || !b->isEnabled()) return false;
  if (CoinManager::shared()->getCount(type) < 1) {
    // None held: the button opens the offer, bought only when the coins suffice (too few would
    // leave a shaking dialog in front).
    if (CoinManager::shared()->getCoins() < BuyVirtualItemDialog::price(type)) return false;
    buying_ = type;
    buyTapped_ = false;
  } else {
    pending_ = type;
    usesBefore_ = usesOf(g, type);
  }
  tapCentre(tap_, b);
  return true;
}

bool ToolBot::buying() {
  if (buying_ == kCoins) return false;
  BuyVirtualItemDialog* d = openOffer();
  if (!d) {
    // Closed after the buy, or never opened (the press came while the board refused tools).
    if (buyTapped_) {
      write_({{"tool", toolName(buying_)}, {"bought", BuyVirtualItemDialog::kToolsForCoins},
              {"count", CoinManager::shared()->getCount(buying_)}});
      if (buying_ == kChange) changed_ = false;  // bought to be used: its turn comes again
    }
    buying_ = kCoins;
    return false;
  }
  if (buyTapped_) return true;
  auto* buy = zorva::findChildById<engine::Node>(d, "btn_buy");
  // The dialog pops in first; its button takes touches once it is fully shown.
  if (!buy || d->getOpacity() < 100 || d->getScale() < 1) return true;
  buyTapped_ = true;
  tapCentre(tap_, buy);
  return true;
}

bool ToolBot::takeTurn(GameScene* g, double now) {
  if (pending_ != kCoins || buying_ != kCoins) return true;  // the last use has not shown yet
  LevelPlay* p = g->play();
  for (int id : p->bombs())
    if (p->board().tile(id).bomb.critical && press(g, kWand)) return true;
  if (!changed_) {
    changed_ = true;
    if (press(g, kChange)) return true;
  }
  if (pauseUntil_ >= 0) {
    if (now < pauseUntil_) return true;
    pauseUntil_ = -1;
    press(g, kHints);
    return true;
  }
  if (rng_.between(1, kPauseOdds) == 1) {
    pauseUntil_ = now + kPauseSeconds;
    return true;
  }
  return false;
}

void ToolBot::refresh(GameScene* g) { press(g, kRefresh); }

bool ToolBot::hintedPair(GameScene* g, TilePair& out) const {
  const TilePair h = g->play()->hint();
  const Board& b = g->play()->board();
  if (h.first < 0 || !b.tile(h.first).onBoard || !b.tile(h.second).onBoard) return false;
  out = h;
  return true;
}

void ToolBot::frame(GameScene* g) {
  if (buying()) return;
  if (pending_ == kCoins) return;
  LevelPlay* p = g->play();
  // The refresh shuffles on the next tick and the wand's pairs leave after their wait.
  if (p->touchesBlocked() || p->isWandActive() || p->steps().isPending("change_tile_type")) return;
  const VirtualItemType type = pending_;
  pending_ = kCoins;
  write_({{"tool", toolName(type)}, {"used", usesOf(g, type) > usesBefore_}, {"count", CoinManager::shared()->getCount(type)}});
}
