#pragma once
// The fixed rules of the memory flip mode that need no play: the board sizes and their clocks
// and targets, the choice of size and difficulty from the puzzle's world, the draw of faces from
// the ten face groups and the deal of two tiles per face (a share of them side by side), and the
// star thresholds. Every draw comes from the injected source, so a board repeats from its seed.
#include <vector>

#include "game/play/random_source.h"

struct FlipBoardRow {
  int cols;
  int rows;
  int seconds;
  int targetScore;
};

// Four seconds and five target points per tile on every row.
inline constexpr FlipBoardRow kFlipSizeTable[7] = {
    {2, 4, 32, 40},   {3, 4, 48, 60},   {4, 4, 64, 80},   {4, 5, 80, 100},
    {4, 6, 96, 120},  {5, 6, 120, 150}, {5, 8, 160, 200},
};
inline constexpr int kFlipSizeRows = 7;
inline constexpr int kFlipDifficulties = 3;

// Score fractions of the target for the first, second and third star.
inline constexpr float kFlipStarPercents[3] = {0.5f, 0.7f, 1.0f};

// Share of the board's tiles laid as side-by-side pairs, by difficulty 0..2.
float flipLinkRatio(int difficulty);

// The size and difficulty of one puzzle's board, and the choice stored for the last puzzle that
// got one (the persistent settings hold it between games).
struct FlipChoice {
  int difficulty = 0;
  int row = 0;
};
struct FlipStoredChoice {
  int puzzleIndex = 0;
  FlipChoice choice;
};

// The board "total" for a world index: 2 for world 0, up to 8 for the late worlds.
int flipBoardTotal(int worldIndex, RandomSource& rng);
// A puzzle after the stored one gets a fresh choice, which is stored; the same or an earlier
// puzzle reuses the stored choice (a restart keeps its board). A stored choice out of range is
// replaced by a fresh one.
FlipChoice chooseFlipBoard(int worldIndex, int globalIndex, FlipStoredChoice& stored, RandomSource& rng);

// n distinct faces (n at most 60), taken from the groups in turn after a random one.
std::vector<int> drawFlipPool(int n, RandomSource& rng);
// cols x rows faces, cell (x, y) at x + y x cols: every drawn face exactly twice.
std::vector<int> dealFlipTiles(int cols, int rows, int difficulty, RandomSource& rng);

// Stars for a score percentage (0..100) of the target.
int flipStars(float percent);
