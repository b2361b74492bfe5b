#pragma once
// Tile faces of the active tile skin: the frame names a tile sprite shows, and the choice of
// which faces of a skin a level uses. Every draw comes from the random source the caller hands
// in, so a seed gives the same choice everywhere.
#include <string>
#include <vector>

#include "game/play/random_source.h"

class TileSkin;

class TileDecorManager {
 public:
  static TileDecorManager* shared();

  // A face's frame in the active tile skin; a negative type is the barrier picture.
  std::string getTileRes(int type) const;
  std::string getTileBg() const;

  // n faces of a skin (the active one when none is given): the first n or the last n, with
  // even chance, in ascending order. n is held to 1 .. the skin's face count; a skin without
  // faces gives none.
  std::vector<int> randomDecors(int n, RandomSource& rng) const;
  std::vector<int> randomDecors(const TileSkin* skin, int n, RandomSource& rng) const;
  // n faces spread over the skin's look-alike groups: one of every group before any group
  // gives a second one. A face outside every group is a group of its own.
  std::vector<int> randomDecorsWithGroup(const TileSkin* skin, int n, RandomSource& rng) const;
  // The face belongs to a look-alike group of the active tile skin.
  bool isInGroup(int face) const;
};
