#pragma once
// Developer checks of the game's levels. The data check walks every world and puzzle of the
// world list: world sizes against the sizes the chapter map is made for, and each board record
// for an odd tile count or more faces than a tile skin has. The bot plays one level through the
// rules model at a steady human pace: it looks for pairs with the hint's search, defuses bombs
// first, and spends a fixed time on every pair, so a level's time limit and stars can be judged
// at that pace.
#include <cstdint>
#include <string>
#include <vector>

#include "game/play/board.h"
#include "game/play/puzzle_data.h"
#include "game/play/random_source.h"

class WorldData;

struct PuzzleCheckReport {
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
  // "Check Over, Data Currect" without errors, else "Puzzle Data Error".
  std::string result() const;
};

// The puzzle count the world at this position should have: 24 for the first two, 54 for the
// next four, then 96, and 150 from position 53 on.
int expectedPuzzleCount(int worldIndex);
// Loads every world and every board record (they stay loaded) and lists what is wrong.
PuzzleCheckReport checkWorlds();
void checkPuzzles(WorldData* world, PuzzleCheckReport& report);

struct BotOptions {
  // Seconds the player spends on each pair: looking, then tapping both tiles.
  float secondsPerPair = 1.5f;
  uint32_t seed = 1;
  // The remote value "play_question_switch": 2 places every kind of tile tool.
  int questionSwitch = 2;
};

struct BotResult {
  bool won = false;
  int failMode = -1;  // LevelPlay::kFailModeTimeUp or kFailModeBomb when lost; -1 otherwise
  int stars = 0;
  int score = 0;
  float timeUsed = 0;  // seconds on the level clock
  int pairs = 0;       // pairs the bot tapped
  int shuffles = 0;    // automatic shuffles and refreshes
  int moves = 0;       // board moves
};

// Faces in pairs over the record's tile cells (face 1, 1, 2, 2, ... cycling through typeCnt),
// dealt at random; index x + cols x y, 0 for cells without a tile.
std::vector<int> dealPairedFaces(const PuzzleData& data, RandomSource& rng);
// The pair the bot taps among the matchable pairs (not empty): the bomb closest to going off
// first, otherwise one drawn at random.
TilePair chooseBotPair(const Board& board, const std::vector<TilePair>& pairs, RandomSource& rng);
// Plays the level once. The record is shared with the play state and left as it was.
BotResult playLevelByBot(PuzzleData* data, const BotOptions& options);
