#pragma once
// The play state of one memory flip game. It keeps the level play state's clock, score, tiles
// left and counters, but its board comes from the flip rules instead of the puzzle's record: a
// size and difficulty chosen once per puzzle (kept in the settings, so a restart keeps them) and
// a fresh deal of faces for every new state. The layout is written once and never changed by
// play; matched tiles leave the scene, not the layout.
#include <vector>

#include "game/modes/flip_rules.h"
#include "game/play/game_state.h"

class Puzzle;

class FlipGameState : public GameState {
 public:
  // Chooses the board for the puzzle through the stored choice in the settings and deals it.
  // rng must outlive the state. A puzzle without a record gets an empty one (the flip board does
  // not read it).
  FlipGameState(Puzzle* puzzle, RandomSource& rng);
  // The same with the stored choice given and updated in place (no settings): what tests, the
  // benchmark and game-sim use.
  FlipGameState(Puzzle* puzzle, RandomSource& rng, FlipStoredChoice& stored);

  int getCols() const override { return cols; }
  int getRows() const override { return rows; }
  int getTime() const override { return time; }
  int getTotalTileCount() const override { return totalTileCount; }
  int getMaxTileType() const override { return 0; }
  // The full game length again when refilled; the revive is counted either way.
  void revive(bool refill) override;
  float getScorePercent() const override;
  float getScoreSlot(int i) const override;
  int getProgress() const override;
  virtual int getGameDifficult() const { return difficulty; }
  virtual int getStars(float percent) const { return flipStars(percent); }

  Puzzle* getPuzzle() const { return puzzle_.get(); }

  int totalTileCount = 0;
  int difficulty = 0;
  std::vector<int> tiles;
  int cols = 0;
  int rows = 0;
  int time = 0;
  int targetScore = 0;

 private:
  void build(int worldIndex, int globalIndex, FlipStoredChoice& stored, RandomSource& rng);

  engine::RefPtr<Puzzle> puzzle_;
};
