/*
 * Turns a puzzle's world index into a difficulty and a row of the size table, and fills a board of
 * a given size with pairs of faces. chooseFlipBoard makes random draws just when it needs a fresh
 * choice; otherwise it hands back the one in the caller's FlipStoredChoice. dealFlipTiles asks
 * drawFlipPool for one face per two cells, lays some pairs side by side and shuffles the others
 * into the cells left over. The number and order of calls on the random source are part of the
 * result, so adding, dropping or moving a draw changes the boards that a given seed yields.
 */
#include "game/modes/flip_rules.h"

#include <algorithm>

#include "engine/base/log.h"

namespace {

// Together every face 1..60 once; the order inside and across groups is the draw order.
const std::vector<std::vector<int>> kFlipTileGroups = {
    {1, 2, 3, 4, 5, 7},
    {8, 9, 10, 11},
    {12, 13, 14, 15, 16, 17},
    {18, 19, 20, 21, 22, 23, 24, 25, 26},
    {27, 28, 29, 43, 44, 46, 47},
    {30, 31, 32, 33, 34, 35},
    {6, 36, 37, 38, 45, 58},
    {39, 40, 41, 42},
    {48, 49, 50, 54, 55, 56, 57},
    {51, 52, 53, 59, 60},
};
constexpr int kFlipFaceCount = 60;

constexpr float kFlipLinkRatio[kFlipDifficulties] = {0.6f, 0.3f, 0.1f};

bool validChoice(const FlipChoice& c) {
  return c.difficulty >= 0 && c.difficulty < kFlipDifficulties && c.row >= 0 && c.row < kFlipSizeRows;
}

FlipChoice freshChoice(int worldIndex, RandomSource& rng) {
  const int total = flipBoardTotal(worldIndex, rng);
  FlipChoice c;
  if (total <= 2) {
    c.difficulty = 1;
    c.row = 0;
    return c;
  }
  if (total == 3) c.difficulty = 0;
  else if (total == 4) c.difficulty = rng.between(0, 1);
  else c.difficulty = rng.between(0, 2);
  // Difficulty, row and 2 add up to the total, so an easier board is a larger one: total 5 gives
  // row 3 at difficulty 0 and row 1 at difficulty 2.
  c.row = std::clamp(total - c.difficulty - 2, 0, kFlipSizeRows - 1);
  return c;
}

// A free cell beside cell, the four directions tried in a random order; -1 when none.
int findNeighbor(const std::vector<int>& tiles, int cols, int rows, int cell, RandomSource& rng) {
  static constexpr int kDx[4] = {0, 0, 1, -1};
  static constexpr int kDy[4] = {1, -1, 0, 0};
  std::vector<int> dirs = {0, 1, 2, 3};
  rng.shuffle(dirs);
  const int x = cell % cols;
  const int y = cell / cols;
  for (int d : dirs) {
    const int nx = x + kDx[d];
    const int ny = y + kDy[d];
    // The column test keeps a step from wrapping: with 4 columns, one step right of cell 3 would
    // otherwise be cell 4, the start of the next row.
    if (nx < 0 || nx >= cols || ny < 0 || ny >= rows) continue;
    const int n = nx + ny * cols;
    if (tiles[static_cast<size_t>(n)] < 0) return n;
  }
  return -1;
}

// Two free side-by-side cells, searched from a random start; false when there are none.
bool findLinkTwoPos(const std::vector<int>& tiles, int cols, int rows, RandomSource& rng, int& a, int& b) {
  const int cells = static_cast<int>(tiles.size());
  if (cells == 0) return false;
  const int start = rng.between(0, cells - 1);
  // Visits each cell once, wrapping past the end: with 8 cells and start 5 the order is 5, 6, 7, 0
  // and on to 4.
  for (int k = 0; k < cells; ++k) {
    const int cell = (start + k) % cells;
    if (tiles[static_cast<size_t>(cell)] >= 0) continue;
    const int n = findNeighbor(tiles, cols, rows, cell, rng);
    if (n >= 0) {
      a = cell;
      b = n;
      return true;
    }
  }
  return false;
}

}  // namespace

float flipLinkRatio(int difficulty) { return kFlipLinkRatio[std::clamp(difficulty, 0, kFlipDifficulties - 1)]; }

int flipBoardTotal(int worldIndex, RandomSource& rng) {
  if (worldIndex == 0) return 2;
  if (worldIndex <= 1) return rng.between(3, 4);
  if (worldIndex == 2) return rng.between(3, 5);
  if (worldIndex <= 4) return rng.between(4, 5);
  if (worldIndex <= 7) return rng.between(5, 6);
  if (worldIndex <= 9) return rng.between(6, 7);
  return rng.between(6, 8);
}

FlipChoice chooseFlipBoard(int worldIndex, int globalIndex, FlipStoredChoice& stored, RandomSource& rng) {
  if (stored.puzzleIndex < globalIndex) {
    stored.puzzleIndex = globalIndex;
    stored.choice = freshChoice(worldIndex, rng);
    return stored.choice;
  }
  if (!validChoice(stored.choice)) {
    engine::log("[Flip] stored board choice %d/%d is out of range; choosing afresh", stored.choice.difficulty,
                stored.choice.row);
    // puzzleIndex stays as it was, so repairing the choice does not move the marker back when an
    // earlier puzzle is replayed.
    stored.choice = freshChoice(worldIndex, rng);
  }
  return stored.choice;
}

std::vector<int> drawFlipPool(int n, RandomSource& rng) {
  n = std::clamp(n, 0, kFlipFaceCount);
  const int groups = static_cast<int>(kFlipTileGroups.size());
  int g = rng.between(0, groups - 1);
  std::vector<int> cursor(kFlipTileGroups.size());
  for (size_t i = 0; i < cursor.size(); ++i) cursor[i] = rng.between(0, static_cast<int>(kFlipTileGroups[i].size()) - 1);
  std::vector<int> pool;
  pool.reserve(static_cast<size_t>(n));
  // Both indexes step before use, so a cursor of 2 in the group 8, 9, 10, 11 yields 11 first, then
  // 8. A small group comes round again before the larger ones are used up, hence the duplicate
  // test. The clamp to 60 is what lets the loop end, since no new face exists beyond that.
  while (static_cast<int>(pool.size()) < n) {
    g = (g + 1) % groups;
    const auto& group = kFlipTileGroups[static_cast<size_t>(g)];
    int& c = cursor[static_cast<size_t>(g)];
    c = (c + 1) % static_cast<int>(group.size());
    const int face = group[static_cast<size_t>(c)];
    if (std::find(pool.begin(), pool.end(), face) == pool.end()) pool.push_back(face);
  }
  return pool;
}

std::vector<int> dealFlipTiles(int cols, int rows, int difficulty, RandomSource& rng) {
  // An odd cell count cannot be split into pairs, and more than 120 cells would need more than the
  // 60 faces.
  if (cols <= 0 || rows <= 0 || (cols * rows) % 2 != 0 || cols * rows > 2 * kFlipFaceCount) {
    engine::log("[Flip] no deal for a %d x %d board", cols, rows);
    return {};
  }
  const int cells = cols * rows;
  std::vector<int> tiles(static_cast<size_t>(cells), -1);
  std::vector<int> pool = drawFlipPool(cells / 2, rng);
  // The pool comes out group by group; without this shuffle the linked pairs would favour the
  // groups drawn first.
  rng.shuffle(pool);
  const int n = static_cast<int>(pool.size());

  // Single precision, truncated: 0.3 x 8 gives 2, one attempt at a side-by-side pair.
  const int linked = static_cast<int>(flipLinkRatio(difficulty) * static_cast<float>(cells));
  int i = 0;
  if (linked >= 2) {
    for (int attempt = 0; attempt < linked / 2 && i < n; ++attempt) {
      int a = -1, b = -1;
      // A failed search leaves i alone, so the face is not lost and goes into rest below.
      if (!findLinkTwoPos(tiles, cols, rows, rng, a, b)) continue;
      tiles[static_cast<size_t>(a)] = pool[static_cast<size_t>(i)];
      tiles[static_cast<size_t>(b)] = pool[static_cast<size_t>(i)];
      ++i;
    }
  }
  std::vector<int> rest;
  rest.reserve(static_cast<size_t>(2 * (n - i)));
  for (int k = i; k < n; ++k) {
    rest.push_back(pool[static_cast<size_t>(k)]);
    rest.push_back(pool[static_cast<size_t>(k)]);
  }
  rng.shuffle(rest);
  // rest holds exactly as many entries as there are free cells (2n cells less 2i laid), so next
  // cannot run past its end.
  size_t next = 0;
  for (int& t : tiles)
    if (t < 0) t = rest[next++];
  return tiles;
}

int flipStars(float percent) {
  const float q = percent / 100.f;
  // Each threshold belongs to the higher rating: 49 percent gives no star, 50 gives one, 99 gives
  // two and 100 gives three.
  if (q < kFlipStarPercents[0]) return 0;
  if (q < kFlipStarPercents[1]) return 1;
  if (q < kFlipStarPercents[2]) return 2;
  return 3;
}
