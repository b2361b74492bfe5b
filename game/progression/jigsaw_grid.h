#pragma once
// The rules of a world's jigsaw, apart from any node: how many pieces a side the world's picture
// is cut into, where each piece sits and which of the four base outlines (rotated and mirrored)
// it takes, how many pieces a page draws, and how long the map waits for a piece to land.
// A piece is earned for every six finished levels; a world of fewer than six puzzles still gets
// a one-piece grid, so nothing divides by zero.
#include <string>

inline constexpr int kLevelsPerJigsawPiece = 6;

// n: the pieces per row and column, ⌊√⌊puzzles / 6⌋⌋, at least 1.
int jigsawSide(int puzzleCount);

// The piece's place: 0 top-left, 2 top-right, 1 bottom-left, 3 bottom-right corner; 4 top,
// 5 bottom, 6 left, 7 right edge; 8 inside; 9 not a piece of the cols x rows grid.
int findPlaceInJigsaw(int index, int cols, int rows);

struct PieceLook {
  int place = 9;
  int shape = -1;         // 0..3: "puzzle_piece_1".."puzzle_piece_4"; -1 for no piece
  float rotation = 0;     // degrees, clockwise
  bool flipX = false;
  bool flipY = false;
  char letter = '0';      // the lighting variant of the finished look, '1'..'4'
  // "puzzle_piece_N", or "" for no piece.
  std::string shapeName() const;
};

// The outline of piece `index` of a cols x rows grid: the corners, edges and inside pieces
// alternate their knobs with the grid position so that neighbours interlock.
PieceLook researchAttris(int index, int cols, int rows);

// The pieces a page draws at once: ⌊finished / 6⌋ less the one that is still to fly in, never
// below 0 nor beyond the n x n grid.
int jigsawShownCount(int finishedInWorld, int pendingCount, int side);

// The map's wait after a piece starts to fly before its settle step, in seconds.
float jigsawDelayTime(int shownCount, int pendingCount, int side);

struct CellCentre {
  float x = 0, y = 0;
};
// The centre of cell i in a picture of width x height cut n x n; row 0 is the top row.
CellCentre jigsawCellCentre(int index, int side, float width, float height);
