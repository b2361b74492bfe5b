#include "game/play/mini_event_tiles.h"

#include <algorithm>

namespace minievent {

std::vector<int> markEventTiles(Board& board, int n, RandomSource& rng) {
  std::vector<int> candidates;
  for (int id : board.tilesInGridOrder())
    if (board.tile(id).tool != ToolKind::Bomb) candidates.push_back(id);
  rng.shuffle(candidates);
  candidates.resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(candidates.size()))));
  for (int id : candidates) board.tile(id).miniEventTile = true;
  return candidates;
}

}  // namespace minievent
