#pragma once
// game-sim's player for the dialogs around a level: it answers each dialog as a player would,
// by taps at its buttons after a human pause. It takes the level-complete result and continues
// (watching the double-coins video first with --videos yes), leaves the reward dialogs to the
// reward bot (tools/sim/reward_bot.h), plays
// on from the chapter map, takes or declines a revive (--revive video|coins|no) and, with
// --pause, pauses each level once and resumes it; from the launch it also goes on through the
// start's popups. It writes the journal's "dialog", "coins",
// "item" and "ad" lines.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/desktop_ads.h"

#include "engine/math/geometry.h"

class GameScene;
namespace engine {
class Node;
}

struct DialogBotOptions {
  enum class Revive { kNo, kVideo, kCoins };
  bool videos = false;
  Revive revive = Revive::kNo;
  bool pause = false;
  // How the desktop's ad layer answers every rewarded video of the run.
  engine::java::AdScript ads;
  // The popups a start shows (the consent, the update offer, messages) are answered by their
  // way forward; the runs that open boards directly meet none.
  bool forwardOthers = false;
};

// Reads "completed", "closed" (closed before the end), "failed", "none" (never answers) or
// "unready" (no video to show); false for anything else.
bool parseAdAnswer(const std::string& text, engine::java::AdScript& out);

// Reads "video", "coins" or "no"; false for anything else.
bool parseRevive(const std::string& text, DialogBotOptions::Revive& out);

class DialogBot {
 public:
  using Journal = std::function<void(const char* ev, nlohmann::json body)>;
  using Tap = std::function<void(const engine::Vec2& world)>;

  DialogBot(const DialogBotOptions& options, Journal journal, Tap tap);
  ~DialogBot();
  DialogBot(const DialogBot&) = delete;
  DialogBot& operator=(const DialogBot&) = delete;

  // After every frame: writes dialogs opening and closing, and answers the one in front.
  void onFrame(double now);
  // A dialog is open: the board waits.
  bool dialogOpen() const;
  // How many level-complete dialogs have opened so far.
  int resultsShown() const;
  // During play: the pause menu opened once per level, a few seconds in.
  void maybePause(GameScene* board, double now, double levelStart);
  // From now on the chapter map is left to the player: the bot no longer plays on from it.
  void stopAtMap();
  // The player leaves `board` for home: the back key opens its pause menu, whose exit and the
  // give-up question lead home. Called every frame while the board is in front; the key is
  // pressed once the board has been on stage a moment (`since`), and again now and then. True on
  // the first press for this board.
  bool leaveBoard(GameScene* board, double now, double since);

 private:
  struct State;
  std::unique_ptr<State> s_;
};
