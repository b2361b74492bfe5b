/*
 * Sets up the numbers of a flip game and turns its score and tile count into percentages. Both
 * constructors hand the base a record and then run build, which chooses a board, copies its row of
 * the size table and deals the faces. They differ in where the earlier choice comes from: the
 * caller's struct, or the settings, which are written back after build.
 */
#include "game/modes/flip_game_state.h"

#include <algorithm>

#include "app/settings.h"
#include "engine/base/log.h"
#include "game/play/puzzle.h"

namespace {

// The base state needs a record; a flip board reads none, so a puzzle without one gets an empty
// record of its own (released again once the base holds it).
PuzzleData* recordFor(Puzzle* puzzle) {
  if (puzzle && puzzle->getData()) return puzzle->getData();
  return new PuzzleData();
}

}  // namespace

FlipGameState::FlipGameState(Puzzle* puzzle, RandomSource& rng, FlipStoredChoice& stored)
    : GameState(recordFor(puzzle), &rng), puzzle_(puzzle) {
  // A record that is not the puzzle's own was made by recordFor, and its creation reference is
  // dropped here. The null test comes first because the comparison reads the puzzle.
  if (!puzzle || puzzle->getData() != data.get()) data->release();
  if (!puzzle) engine::log("[Flip] a flip game without a puzzle plays world 0's board");
  build(puzzle ? puzzle->getWorldIndex() : 0, puzzle ? puzzle->getGlobalIndex() : 0, stored, rng);
}

FlipGameState::FlipGameState(Puzzle* puzzle, RandomSource& rng)
    : GameState(recordFor(puzzle), &rng), puzzle_(puzzle) {
  if (!puzzle || puzzle->getData() != data.get()) data->release();
  FlipStoredChoice stored;
  stored.puzzleIndex = Settings::getInt(Settings::kLastFlipPuzzleIndex, 0);
  stored.choice.difficulty = Settings::getInt(Settings::kLastFlipDiffIndex, 0);
  stored.choice.row = Settings::getInt(Settings::kLastFlipSizeIndex, 0);
  // build updates stored in place, so a copy is needed to see what changed.
  const FlipStoredChoice before = stored;
  build(puzzle ? puzzle->getWorldIndex() : 0, puzzle ? puzzle->getGlobalIndex() : 0, stored, rng);
  if (stored.puzzleIndex != before.puzzleIndex) Settings::set(Settings::kLastFlipPuzzleIndex, stored.puzzleIndex);
  // A new puzzle index writes the choice too, even when its numbers are equal, so the saved values
  // belong together.
  if (stored.choice.difficulty != before.choice.difficulty || stored.choice.row != before.choice.row ||
      stored.puzzleIndex != before.puzzleIndex) {
    Settings::set(Settings::kLastFlipDiffIndex, stored.choice.difficulty);
    Settings::set(Settings::kLastFlipSizeIndex, stored.choice.row);
  }
}

// The choice and the deal draw from the same rng in this order; swapping them would change the
// board a seed gives.
void FlipGameState::build(int worldIndex, int globalIndex, FlipStoredChoice& stored, RandomSource& rng) {
  const FlipChoice c = chooseFlipBoard(worldIndex, globalIndex, stored, rng);
  const FlipBoardRow& row = kFlipSizeTable[c.row];
  difficulty = c.difficulty;
  cols = row.cols;
  rows = row.rows;
  time = row.seconds;
  targetScore = row.targetScore;
  totalTileCount = cols * rows;
  timeLeft = static_cast<float>(time);
  tilesLeft = totalTileCount;
  tiles = dealFlipTiles(cols, rows, difficulty, rng);
}

// The refill is done here with the flip board's own time, so the base is told not to refill.
void FlipGameState::revive(bool refill) {
  if (refill) timeLeft = static_cast<float>(time);
  GameState::revive(false);
}

// A score of 150 against a target of 200 gives 75. Points beyond the target stay at 100, and a
// target of zero gives 0 instead of a division.
float FlipGameState::getScorePercent() const {
  if (targetScore <= 0) return 0.f;
  return std::min(static_cast<float>(score) * 100.f / static_cast<float>(targetScore), 100.f);
}

float FlipGameState::getScoreSlot(int i) const { return kFlipStarPercents[std::clamp(i, 0, 2)]; }

// The fraction is cut off, not rounded: 16 of 24 tiles left gives 33.
int FlipGameState::getProgress() const {
  if (totalTileCount <= 0) return 0;
  return static_cast<int>((1.0 - static_cast<double>(tilesLeft) / static_cast<double>(totalTileCount)) * 100.0);
}
