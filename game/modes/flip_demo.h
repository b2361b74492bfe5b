#pragma once
// The demo board of the flip offer and the flip how-to-play dialog: twelve cards in a 4 x 3
// grid centred in a tile area, playing an endless 8-second cycle: all cards turn down, an unequal
// pair is turned and goes back, an equal pair is turned and leaves, and the cards that moved come
// back face down.
#include <vector>

namespace engine {
class Node;
}
class FlipTile;

inline constexpr int kFlipDemoCols = 4, kFlipDemoRows = 3;
inline constexpr float kFlipDemoPitchX = 95, kFlipDemoPitchY = 97.2f;
inline constexpr float kFlipDemoCycleSeconds = 8.0f;

// Builds the cards in the area and starts the cycle on it; the cards by index (column + 4 x row,
// row 0 at the bottom), null where a card could not be made. The area holds everything.
std::vector<FlipTile*> startFlipDemo(engine::Node* tileArea);
