#pragma once
// What the two level scenes (the board and the memory flip mode) keep alike around their boards:
// the room their layout leaves the board between its bars, the header with the score and its star
// bar, the star markers lighting as they are reached, and the level that follows a won one. GL
// thread.
#include <array>

namespace engine {
class Label;
class Node;
class ProgressTimer;
class Sprite;
}  // namespace engine
namespace zorva {
class ScoreController;
}  // namespace zorva
class GameState;
class Puzzle;

namespace levelscene {

// Scene heights between which the board is fitted.
struct BoardRoom {
  int top = 0;
  int bottom = 0;
};

// From the lower edge of the top bar down to the upper edge of the bottom bar, as the layout
// placed them (a node that ignores its anchor for positioning counts as anchored at its corner).
// Without a top bar the room reaches 0; without a bottom bar it ends at the top of the safe area.
BoardRoom boardRoom(engine::Node* top, engine::Node* bottom);

// The header's nodes, found by their layout ids; each may be null.
struct ScoreBar {
  engine::Label* score = nullptr;                  // "label_score"
  zorva::ScoreController* controller = nullptr;  // counts the score label
  engine::ProgressTimer* bar = nullptr;          // "progress_star"
  std::array<engine::Sprite*, 3> stars{};         // "star1" to "star3"
};
// The level's number in "level_name" (hidden once every world is done), the score label set to
// the state's score, and the star markers placed along the bar at the state's score slots.
ScoreBar initScoreBar(engine::Node* scene, Puzzle* puzzle, GameState* state);

// The markers from `from` to `to` - 1 (0-based, clamped to the three) were reached: each shows
// the lit star, above the bar, and bumps from half size to 1.5 and back.
void lightStars(const std::array<engine::Sprite*, 3>& markers, int from, int to);

// The next puzzle of its world, else the first puzzle of the next world; null after the last
// world and for a puzzle of no world.
Puzzle* nextPuzzle(Puzzle* puzzle);

}  // namespace levelscene
