#pragma once
// game-sim --tools yes: the bot uses the board's tools as a stuck player would, through the
// tool buttons: a hint after a long pause, a refresh when it sees no pair, the wand on a bomb
// about to go off, the change tool once a level. A tool with none left is bought with coins
// through the board's buy-tool dialog (its buy button), when the coins suffice, and used on a
// later turn. Each use is journalled as a "tool" line once its effect has shown (the tool, the
// count held after, and the board's grid), and each purchase as a "tool" line with "bought".
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/math/geometry.h"

#include "game/play/random_source.h"
#include "game/progression/virtual_item.h"

class GameScene;
struct TilePair;

class ToolBot {
 public:
  // Writes a "tool" line with the board's grid added; taps the world at a point.
  using Write = std::function<void(nlohmann::json body)>;
  using Tap = std::function<void(const engine::Vec2& world)>;
  ToolBot(uint32_t seed, Write write, Tap tap) : rng_(seed), write_(std::move(write)), tap_(std::move(tap)) {}

  // The bot's turn on a board that takes input: true when it spent the turn on a tool or on
  // its pause, so it taps no pair now.
  bool takeTurn(GameScene* g, double now);
  // It sees no pair: the refresh button.
  void refresh(GameScene* g);
  // The pair the shown hint points at, when there is one.
  bool hintedPair(GameScene* g, TilePair& out) const;
  // Every frame: writes the line of a use whose effect has shown.
  void frame(GameScene* g);
  void levelStarted();

 private:
  bool press(GameScene* g, VirtualItemType type);
  // While the bot buys: taps the open buy-tool dialog's buy button once; true until it closed.
  bool buying();

  RandomSource rng_;
  Write write_;
  Tap tap_;
  double pauseUntil_ = -1;
  VirtualItemType pending_ = kCoins;  // kCoins: none
  int usesBefore_ = 0;
  VirtualItemType buying_ = kCoins;  // kCoins: nothing being bought
  bool buyTapped_ = false;
  bool changed_ = false;  // the change tool's turn of this level came
};
