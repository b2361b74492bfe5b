#pragma once
// game-sim --level N / --levels A-B: the board scene played headless through its scenes, fed
// only frames and touches at the tiles' and buttons' screen positions, by a bot at a human pace,
// through the dialogs of each level's end to the next level's board; one result line per level
// and, on request, a journal of everything that happened. Tutorial levels come with their
// lessons, played as a new player would (tutorial_bot.h).
#include <cstdint>
#include <string>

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
};

// Answers 0 when every level was played to its end, 1 when one could not be started or stuck.
int runBoardLevels(const std::string& assets, const BoardRunOptions& options);
