#pragma once
// Boards for tests and benchmarks: records drawn as text, dealt faces, and the textbook
// breadth-first search that answers the same yes or no as the path rule.
#include <deque>
#include <string>
#include <vector>

#include "game/play/board.h"
#include "game/play/path_finder.h"
#include "game/play/puzzle_data.h"
#include "game/play/random_source.h"

namespace fixtures {

// A record from rows of text, TOP row first: '.' empty, '#' barrier, anything else a tile cell.
inline engine::RefPtr<PuzzleData> record(const std::vector<std::string>& rowsTopFirst, int typeCnt = 8) {
  engine::RefPtr<PuzzleData> d(new PuzzleData(typeCnt));
  d->release();
  d->rows = static_cast<int>(rowsTopFirst.size());
  d->cols = d->rows ? static_cast<int>(rowsTopFirst[0].size()) : 0;
  d->layerData.assign(static_cast<size_t>(d->cols * d->rows), 0);
  for (int y = 0; y < d->rows; ++y)
    for (int x = 0; x < d->cols; ++x) {
      const char c = rowsTopFirst[static_cast<size_t>(d->rows - 1 - y)][static_cast<size_t>(x)];
      d->layerData[static_cast<size_t>(x + d->cols * y)] =
          c == '.' ? 0 : c == '#' ? PuzzleData::kBarrierCell : PuzzleData::kTileCell;
    }
  d->originTypeCnt = typeCnt;
  return d;
}

// Faces read from the same text: digits and letters are faces ('1'..'9' = 1..9, 'a'.. = 10..).
inline std::vector<int> facesOf(const std::vector<std::string>& rowsTopFirst) {
  const int rows = static_cast<int>(rowsTopFirst.size());
  const int cols = rows ? static_cast<int>(rowsTopFirst[0].size()) : 0;
  std::vector<int> faces(static_cast<size_t>(cols * rows), 0);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const char c = rowsTopFirst[static_cast<size_t>(rows - 1 - y)][static_cast<size_t>(x)];
      int f = 0;
      if (c >= '1' && c <= '9') f = c - '0';
      if (c >= 'a' && c <= 'z') f = 10 + (c - 'a');
      faces[static_cast<size_t>(x + cols * y)] = f;
    }
  return faces;
}

inline Board board(const std::vector<std::string>& rowsTopFirst) {
  Board b;
  b.build(*record(rowsTopFirst), facesOf(rowsTopFirst));
  return b;
}

// A random record: each cell a tile with the given chance, a barrier with barrierChance.
inline engine::RefPtr<PuzzleData> randomRecord(int cols, int rows, double density, double barrierChance,
                                               int typeCnt, RandomSource& rng) {
  engine::RefPtr<PuzzleData> d(new PuzzleData(typeCnt));
  d->release();
  d->cols = cols;
  d->rows = rows;
  d->layerData.assign(static_cast<size_t>(cols * rows), 0);
  for (auto& b : d->layerData) {
    const float r = rng.between(0.f, 1.f);
    if (r < barrierChance)
      b = PuzzleData::kBarrierCell;
    else if (r < barrierChance + density)
      b = PuzzleData::kTileCell;
  }
  // An even number of tile cells, as a validated record has.
  if (d->getTileCount() % 2 != 0)
    for (auto it = d->layerData.rbegin(); it != d->layerData.rend(); ++it)
      if (*it == PuzzleData::kTileCell) {
        *it = 0;
        break;
      }
  d->originTypeCnt = typeCnt;
  return d;
}

// Faces in pairs, cycling through typeCnt faces, dealt at random over the tile cells.
inline std::vector<int> dealFaces(const PuzzleData& d, RandomSource& rng) {
  std::vector<size_t> cells;
  for (size_t i = 0; i < d.layerData.size(); ++i)
    if (d.layerData[i] == PuzzleData::kTileCell) cells.push_back(i);
  std::vector<int> pool;
  const int n = d.typeCnt > 0 ? d.typeCnt : 1;
  for (size_t k = 0; k < cells.size(); ++k) pool.push_back(1 + static_cast<int>((k / 2) % static_cast<size_t>(n)));
  rng.shuffle(pool);
  std::vector<int> faces(d.layerData.size(), 0);
  for (size_t k = 0; k < cells.size(); ++k) faces[cells[k]] = pool[k];
  return faces;
}

// Textbook breadth-first search over (cell, direction, turns) on the board and its ring: is
// there a path of at most three straight lines (two turns) from a to b through free cells?
inline bool baselineCanJoin(TileHolder* holder, const IVec2& a, const IVec2& b) {
  if (a == b) return false;
  const int cols = holder->getCols();
  const int rows = holder->getRows();
  const int w = cols + 2, h = rows + 2;
  auto idx = [&](int x, int y) { return (x + 1) + w * (y + 1); };
  // best[cell][dir] = fewest turns seen arriving in that direction.
  std::vector<int> best(static_cast<size_t>(w * h * 4), 3);
  struct State {
    int x, y, dir, turns;
  };
  std::deque<State> queue;
  static constexpr int dx[4] = {-1, 1, 0, 0};
  static constexpr int dy[4] = {0, 0, 1, -1};
  for (int d = 0; d < 4; ++d) queue.push_back({a.x, a.y, d, 0});
  while (!queue.empty()) {
    const State s = queue.front();
    queue.pop_front();
    for (int d = 0; d < 4; ++d) {
      const int turns = s.turns + (d == s.dir ? 0 : 1);
      if ((s.x == a.x && s.y == a.y) && d != s.dir) continue;  // the first line takes any direction
      if (turns > 2) continue;
      const int nx = s.x + dx[d], ny = s.y + dy[d];
      if (nx < -1 || ny < -1 || nx > cols || ny > rows) continue;
      if (nx == b.x && ny == b.y) return true;
      if (holder->hasTile({nx, ny})) continue;
      int& seen = best[static_cast<size_t>(idx(nx, ny) * 4 + d)];
      if (seen <= turns) continue;
      seen = turns;
      if (d == s.dir)
        queue.push_front({nx, ny, d, turns});
      else
        queue.push_back({nx, ny, d, turns});
    }
  }
  return false;
}

}  // namespace fixtures
