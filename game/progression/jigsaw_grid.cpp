#include "game/progression/jigsaw_grid.h"

#include <algorithm>
#include <cmath>

int jigsawSide(int puzzleCount) {
  const int groups = std::max(0, puzzleCount) / kLevelsPerJigsawPiece;
  return std::max(1, static_cast<int>(std::sqrt(static_cast<double>(groups))));
}

int findPlaceInJigsaw(int index, int cols, int rows) {
  if (cols <= 0 || rows <= 0 || index < 0 || index >= cols * rows) return 9;
  const int col = index % cols, row = index / cols;
  if (row == 0 && col == 0) return 0;
  if (row == 0 && col == cols - 1) return 2;
  if (col == 0 && row == rows - 1) return 1;
  if (row == rows - 1 && col == cols - 1) return 3;
  if (row == 0) return 4;
  if (row == rows - 1) return 5;
  if (col == 0) return 6;
  if (col == cols - 1) return 7;
  return 8;
}

std::string PieceLook::shapeName() const {
  return shape < 0 ? std::string() : "puzzle_piece_" + std::to_string(shape + 1);
}

PieceLook researchAttris(int index, int cols, int rows) {
  PieceLook look;
  look.place = findPlaceInJigsaw(index, cols, rows);
  if (look.place == 9) return look;
  const int col = index % cols, row = index / cols;
  const auto odd = [](int v) { return v % 2 != 0; };
  constexpr int kS1 = 1, kS2 = 2;  // "puzzle_piece_2" and "puzzle_piece_3"
  auto set = [&look](int shape, float rotation, char letter) {
    look.shape = shape;
    look.rotation = rotation;
    look.letter = letter;
  };
  switch (look.place) {
    case 0:
      set(0, 0, '1');
      break;
    case 1:
      if (odd(rows)) {
        set(0, 0, '3');
        look.flipY = true;
      } else {
        set(0, -90, '2');
      }
      break;
    case 2:
      if (odd(cols)) {
        set(0, 0, '1');
        look.flipX = true;
      } else {
        set(0, 90, '4');
      }
      break;
    case 3:
      if (odd(cols) != odd(rows)) {
        set(0, 90, '4');
        look.flipX = true;
      } else {
        set(0, 180, '3');
      }
      break;
    case 4:
      set(odd(col) ? kS1 : kS2, 0, '1');
      break;
    case 5:
      set(odd(rows) == odd(col) ? kS1 : kS2, 180, '3');
      break;
    case 6:
      set(odd(row) ? kS2 : kS1, -90, '2');
      break;
    case 7:
      set(odd(cols) == odd(row) ? kS2 : kS1, 90, '4');
      break;
    default:
      if (odd(row) == odd(col))
        set(3, -90, '2');
      else
        set(3, 0, '1');
      break;
  }
  return look;
}

int jigsawShownCount(int finishedInWorld, int pendingCount, int side) {
  const int shown = std::max(0, finishedInWorld) / kLevelsPerJigsawPiece - pendingCount;
  return std::clamp(shown, 0, side * side);
}

float jigsawDelayTime(int shownCount, int pendingCount, int side) {
  const int n = std::max(1, side);
  const int c = shownCount + pendingCount, q = c / n;
  return 0.25f * static_cast<float>(pendingCount) + 1.2f +
         (1.3f / static_cast<float>(n)) * static_cast<float>((q == 0 ? c : n) + q) * 0.5f;
}

CellCentre jigsawCellCentre(int index, int side, float width, float height) {
  const int n = std::max(1, side);
  const float c = width / static_cast<float>(n);
  const int col = index % n, row = index / n;
  return {c / 2 + c * static_cast<float>(col), height - (c / 2 + c * static_cast<float>(row))};
}
