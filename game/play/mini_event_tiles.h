#pragma once
// Which tiles of a board carry the running mini event's icon. The board scene marks them at the
// board's entry and sends an icon to the event counter when a marked tile is matched.
#include <vector>

#include "game/play/board.h"
#include "game/play/random_source.h"

namespace minievent {

// The event tile's icon: on a marked tile, flying to the board's counter, on the level result
// and on the chapter map.
inline constexpr const char* kTileIcon = "mini_event/img_event_tile.png";

// Marks up to n tiles as event tiles and returns them in marking order: the tiles on the board
// that carry no bomb, in grid order, shuffled uniformly; every candidate when n exceeds them.
std::vector<int> markEventTiles(Board& board, int n, RandomSource& rng);

}  // namespace minievent
