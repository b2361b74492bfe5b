#pragma once
// The first level's path lesson without its pictures: nine guided steps on a fixed board, each a
// pair of cells the player must tap. Seven steps are matches; two (4 and 5) are pairs the path
// rule refuses, which the scene explains before the lesson moves on, and which come back as
// matches at steps 7 and 8 once the tiles in their way are gone. Three pairs are then left for
// free play. The lesson is only played on a board it fits (facesFor), so its tables are never
// read past a board they were not written for.
#include <array>
#include <utility>
#include <vector>

#include "game/play/board.h"
#include "game/play/puzzle_data.h"

class PathLesson {
 public:
  static constexpr int kSteps = 9;
  // The two refused pairs, in the order they are asked for.
  static constexpr int kFirstWrongStep = 4;
  static constexpr int kSecondWrongStep = 5;
  // The step from which the skip button is offered.
  static constexpr int kSkipStep = 6;
  // Tile faces laid in ascending cell order on the tiles of the lesson's board.
  static constexpr std::array<int, 20> kTutorialPathTiles = {3, 14, 5, 4, 1, 9, 4, 31, 8, 7,
                                                             7, 3,  5, 8, 10, 1, 10, 14, 31, 9};
  // The cells (index x + cols * y) of each step's two tiles.
  static constexpr std::array<std::pair<int, int>, kSteps> kTutorialPathSteps = {
      {{13, 14}, {12, 17}, {4, 15}, {8, 19}, {11, 22}, {5, 21}, {9, 23}, {5, 21}, {11, 22}}};

  // The faces, one per cell, that the lesson lays on the record's board; empty when the board
  // does not fit: its tile cells are not exactly cells 4 to 23 of a 24-cell board, or on it a
  // step would not play as written (a match refused, a wrong pair joined), or free play after
  // the last step could get stuck in some order of matches (the lesson never shuffles).
  static std::vector<int> facesFor(const PuzzleData& data);

  enum class Tap {
    Ignored,     // not one of the step's tiles, a tile already gone, or an explanation runs
    Selected,    // the first tile of the pair (or the other one, when the faces differ)
    Reselected,  // the selected tile again: it stays selected
    Refused,     // same face, no path: the step's explanation follows
    Matched,     // the pair is joined; path() is its path
  };

  // On the board the scene plays; the board must outlive the lesson.
  explicit PathLesson(Board& board) : board_(board) {}

  int step() const { return step_; }
  bool guided() const { return step_ < kSteps; }
  // While an explanation runs the step's taps are ignored.
  bool blocked() const { return blocked_; }
  void setBlocked(bool on) { blocked_ = on; }
  // The step's two tiles (board tile ids); -1 where no tile lies (never on a fitting board).
  std::pair<int, int> stepTiles() const;
  bool isCurrentTile(int tile) const;
  int selected() const { return selected_; }
  const ConnectPath& path() const { return path_; }

  // A tap on a tile during the guided steps; the scene removes a matched pair from play.
  Tap tap(int tile);
  // The step is done (its pair matched, or its explanation shown): on to the next one.
  void next();

 private:
  Board& board_;
  int step_ = 0;
  int selected_ = -1;
  bool blocked_ = false;
  ConnectPath path_;
};
