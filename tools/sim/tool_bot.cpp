#include "tools/sim/tool_bot.h"

#include "framework/ui/layout/placement.h"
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
    default: return 0;
  }
}

}  // namespace

void ToolBot::levelStarted() {
  pauseUntil_ = -1;
  pending_ = kCoins;
}

bool ToolBot::press(GameScene* g, VirtualItemType type) {
  GameToolButton* b = g->getToolButton(type);
  // None held: the bot does not buy (the offer is not in this build).
  if (!b || !b->isVisible() || CoinManager::shared()->getCount(type) < 1) return false;
  pending_ = type;
  usesBefore_ = usesOf(g, type);
  const engine::Size s = b->getContentSize();
  tap_(b->convertToWorldSpace({s.width / 2, s.height / 2}));
  return true;
}

bool ToolBot::takeTurn(GameScene* g, double now) {
  if (pending_ != kCoins) return true;  // the last use has not shown yet
  LevelPlay* p = g->play();
  for (int id : p->bombs())
    if (p->board().tile(id).bomb.critical && press(g, kWand)) return true;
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
  if (pending_ == kCoins) return;
  LevelPlay* p = g->play();
  // The refresh shuffles on the next tick and the wand's pairs leave after their wait.
  if (p->touchesBlocked() || p->isWandActive() || p->steps().isPending("change_tile_type")) return;
  const VirtualItemType type = pending_;
  pending_ = kCoins;
  write_({{"tool", toolName(type)}, {"used", usesOf(g, type) > usesBefore_}, {"count", CoinManager::shared()->getCount(type)}});
}
