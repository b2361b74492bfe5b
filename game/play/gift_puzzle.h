#pragma once
// The hidden level: once every world is finished, each start replays a puzzle drawn at random
// from a world after the first four. It is played and recorded like its puzzle (same record,
// same package, numbered as the first puzzle of that world) but answers as a level of its own:
// no name, no world, world index 99, stat key "99-999".
#include <string>

#include "game/play/puzzle.h"

class GiftPuzzle : public Puzzle {
 public:
  // A new draw, autoreleased; null when there is no world or no puzzle to draw from.
  static GiftPuzzle* create();

  int getIndex() const override { return 0; }
  std::string getName() const override { return std::string(); }
  std::string getStatKey() const override { return "99-999"; }
  WorldData* getWorld() const override { return nullptr; }
  int getWorldIndex() const override { return 99; }

  // "%d-%d": the drawn world's number and the number of the first of its puzzles with this id.
  std::string getRealName() const;
};
