#pragma once
// game-sim --level N / --levels A-B: the board scene played headless through its scenes, fed
// only frames and touches at the tiles' and buttons' screen positions, by a bot at a human pace,
// through the dialogs of each level's end to the next level's board; one result line per level
// and, on request, a journal of everything that happened. Tutorial levels come with their
// lessons, played as a new player would (tutorial_bot.h).
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/sim/dialog_bot.h"

struct BoardRunOptions {
  int first = 1;  // level numbers as the player sees them (global index + 1)
  int last = 1;
  uint32_t seed = 1;
  // Seconds from the first tap of one pair to the first tap of the next.
  float secondsPerPair = 1.5f;
  float frameTime = 1.f / 60;
  std::string journal;  // empty: none
  bool tools = false;   // the bot uses the tools (tool_bot.h)
  bool flip = false;    // the flip offer is made and taken (flip_bot.h)
  // How the dialogs around each level are answered; a won level goes on through its result
  // dialog to the next level's board.
  DialogBotOptions dialogs;
  // Runs after every frame when set.
  std::function<void()> afterFrame;
  // A redeem link opened before the first level (empty: none).
  std::string redeem;
  // The mini event's package served before the first level (event_bot.h; empty: none).
  std::string event;
};

// Answers 0 when every level was played to its end, 1 when one could not be started or stuck.
int runBoardLevels(const std::string& assets, const BoardRunOptions& options);

class Puzzle;

// The bot of the board runs for a game that reached its board scene by itself: it steps the
// frames, writes the journal and plays whatever level the board scene has.
class BoardBot {
 public:
  explicit BoardBot(const BoardRunOptions& options);
  ~BoardBot();
  BoardBot(const BoardBot&) = delete;
  BoardBot& operator=(const BoardBot&) = delete;

  // One frame; the journal hears the scene changes.
  void frame();
  // A tap at a world position (design units, y up), through the view as a finger's would come.
  void tapWorld(float x, float y);
  // Plays the running (or incoming) board scene's level to its end and prints its result line;
  // false when it got stuck or the board never came.
  bool playRunningLevel();

  // The player of the dialogs around each level, answering as the options say.
  DialogBot& dialogs();
  // A line of the run's journal.
  void journal(const char* ev, nlohmann::json body);

  int played() const;
  int won() const;
  int stars() const;

 private:
  struct Impl;
  Impl* impl_;
};
