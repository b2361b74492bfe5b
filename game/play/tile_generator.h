#pragma once
// Deals a level's tile faces: a pool of paired faces from the active tile skin, dealt over the
// cells of the board record that hold a tile. Every face lands on the board an even number of
// times; with an odd number of tile cells the last one (highest cell index) stays empty. Every
// draw comes from the random source handed in, so a seed deals the same board everywhere.
#include <map>
#include <vector>

#include "game/play/puzzle_data.h"
#include "game/play/random_source.h"

class TileGenerator {
 public:
  // One face per board cell, index x + cols x y; 0 where no tile lies. None for a record whose
  // sides the level loader would refuse.
  static std::vector<int> generate(PuzzleData* data, RandomSource& rng);

  // An empty generator on the record, which must outlive it.
  TileGenerator(PuzzleData* data, RandomSource& rng);

  void randomTiles() {
    randomTilePool();
    generateLayer();
  }
  // Fills the pool: the level's face count of faces from the active skin, shuffled, then one
  // pair per two tile cells, cycling through the shuffled faces from the second one on.
  void randomTilePool();
  // Draws every tile from the pool and lays the shuffled draw on the tile cells, column by
  // column, bottom to top.
  void generateLayer();
  // A face drawn from the pool, weighted by how many tiles of it are left.
  int randomType();
  // Takes one tile of the face (another, weighted, when the face is not in the pool); 0 when
  // the pool is empty.
  int fetchTypeFromPool(int type);

  const std::vector<int>& getCells() const { return cells_; }
  const std::map<int, int>& getPool() const { return pool_; }

 private:
  // The tile cells, ascending by index, without the last one of an odd count.
  std::vector<IVec2> dealtCells(bool* trimmed = nullptr) const;
  // Sides of 1 .. PuzzleData::kMaxSide, as the level loader admits them.
  bool boardFits() const;

  std::vector<int> cells_;
  std::map<int, int> pool_;
  PuzzleData* data_;
  RandomSource& rng_;
};
