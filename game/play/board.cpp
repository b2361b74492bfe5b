#include "game/play/board.h"

#include <algorithm>
#include <cstdlib>

BombClock::Tick BombClock::elapsed(float seconds) {
  if (triggered) return Tick::Ignored;
  remaining -= seconds;
  if (remaining <= 0) {
    triggered = true;
    return Tick::Fired;
  }
  const float p = passedPercent();
  Tick t = Tick::Counting;
  if (p >= 80.f && !warning) {
    warning = true;
    t = Tick::Warning;
  }
  if (p >= 90.f) critical = true;
  return t;
}

float BombClock::passedPercent() const {
  if (total <= 0) return 100.f;
  return (total - remaining) / total * 100.f;
}

void Board::build(const PuzzleData& data, const std::vector<int>& faces) {
  cols_ = std::clamp(data.getCols(), 0, PuzzleData::kMaxSide);
  rows_ = std::clamp(data.getRows(), 0, PuzzleData::kMaxSide);
  boxW_ = cols_ + 2;
  boxH_ = rows_ + 2;
  const size_t cells = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
  tiles_.clear();
  pairs_.clear();
  grid_.assign(cells, -1);
  barrier_.assign(cells, 0);
  blocked_.assign(static_cast<size_t>(boxW_) * static_cast<size_t>(boxH_), 0);
  for (int y = 0; y < rows_; ++y)
    for (int x = 0; x < cols_; ++x)
      if (data.isBarrier({x, y})) {
        barrier_[index({x, y})] = 1;
        blocked_[boxIndex({x, y})] = 1;
      }
  for (int x = 0; x < cols_; ++x) {
    for (int y = 0; y < rows_; ++y) {
      const size_t i = index({x, y});
      if (i >= faces.size() || faces[i] < 1 || barrier_[i]) continue;
      BoardTile t;
      t.id = static_cast<int>(tiles_.size());
      t.type = faces[i];
      t.cell = {x, y};
      t.onBoard = true;
      tiles_.push_back(t);
      setSlot(i, t.id);
    }
  }
}

void Board::setSlot(size_t idx, int id) {
  grid_[idx] = id;
  const int x = static_cast<int>(idx % static_cast<size_t>(cols_));
  const int y = static_cast<int>(idx / static_cast<size_t>(cols_));
  blocked_[boxIndex({x, y})] = (id >= 0 || barrier_[idx]) ? 1 : 0;
}

std::vector<int> Board::tilesInGridOrder() const {
  std::vector<int> out;
  out.reserve(tiles_.size());
  for (int id : grid_)
    if (id >= 0) out.push_back(id);
  return out;
}

int Board::tilesOnBoard() const {
  return static_cast<int>(std::count_if(grid_.begin(), grid_.end(), [](int id) { return id >= 0; }));
}

void Board::removeFromGrid(int id) {
  BoardTile& t = tile(id);
  if (t.onBoard && onBoard(t.cell) && grid_[index(t.cell)] == id) setSlot(index(t.cell), -1);
  t.onBoard = false;
}

void Board::placeTile(int id, const IVec2& cell) {
  if (!onBoard(cell)) return;
  BoardTile& t = tile(id);
  if (t.onBoard && onBoard(t.cell) && grid_[index(t.cell)] == id) setSlot(index(t.cell), -1);
  t.cell = cell;
  t.onBoard = true;
  setSlot(index(cell), id);
}

ConnectPath Board::canMatch(int tapped, int selected) {
  if (tile(tapped).face() != tile(selected).face()) return {};
  return PathFinder::canMatch(this, tile(tapped).cell, tile(selected).cell);
}

// ---- Reach index ----

void Board::buildReach() {
  ReachIndex& r = reach_;
  r.w = boxW_;
  r.h = boxH_;
  const size_t n = static_cast<size_t>(r.w) * static_cast<size_t>(r.h);
  r.free.resize(n);
  for (int by = 0; by < r.h; ++by)
    for (int bx = 0; bx < r.w; ++bx) r.free[static_cast<size_t>(bx + r.w * by)] = hasTile({bx - 1, by - 1}) ? 0 : 1;
  r.hRun.assign(n, -1);
  r.vRun.assign(n, -1);
  r.hStart.clear();
  r.hLen.clear();
  r.vStart.clear();
  r.vLen.clear();
  for (int by = 0; by < r.h; ++by) {
    int run = -1;
    for (int bx = 0; bx < r.w; ++bx) {
      const int q = bx + r.w * by;
      if (!r.free[static_cast<size_t>(q)]) {
        run = -1;
        continue;
      }
      if (run < 0) {
        run = static_cast<int>(r.hStart.size());
        r.hStart.push_back(q);
        r.hLen.push_back(0);
      }
      r.hRun[static_cast<size_t>(q)] = run;
      ++r.hLen[static_cast<size_t>(run)];
    }
  }
  for (int bx = 0; bx < r.w; ++bx) {
    int run = -1;
    for (int by = 0; by < r.h; ++by) {
      const int q = bx + r.w * by;
      if (!r.free[static_cast<size_t>(q)]) {
        run = -1;
        continue;
      }
      if (run < 0) {
        run = static_cast<int>(r.vStart.size());
        r.vStart.push_back(q);
        r.vLen.push_back(0);
      }
      r.vRun[static_cast<size_t>(q)] = run;
      ++r.vLen[static_cast<size_t>(run)];
    }
  }
  r.hMark.assign(r.hStart.size(), 0);
  r.vMark.assign(r.vStart.size(), 0);
  r.hCapped.assign(r.hStart.size(), 0);
  r.vCapped.assign(r.vStart.size(), 0);
  r.cap.assign(n, 0);
  r.stamp = 0;
}

void Board::markReach(const IVec2& a) {
  ReachIndex& r = reach_;
  ++r.stamp;
  r.hMarked.clear();
  r.vMarked.clear();
  const int ai = (a.x + 1) + r.w * (a.y + 1);
  auto setH = [&](int run) {
    uint32_t& m = r.hMark[static_cast<size_t>(run)];
    if (m != r.stamp) {
      m = r.stamp;
      r.hMarked.push_back(run);
    }
  };
  auto setV = [&](int run) {
    uint32_t& m = r.vMark[static_cast<size_t>(run)];
    if (m != r.stamp) {
      m = r.stamp;
      r.vMarked.push_back(run);
    }
  };
  auto markH = [&](int run) {
    setH(run);
    const int s = r.hStart[static_cast<size_t>(run)];
    for (int k = 0, n = r.hLen[static_cast<size_t>(run)]; k < n; ++k) setV(r.vRun[static_cast<size_t>(s + k)]);
  };
  auto markV = [&](int run) {
    setV(run);
    const int s = r.vStart[static_cast<size_t>(run)];
    for (int k = 0, n = r.vLen[static_cast<size_t>(run)]; k < n; ++k) setH(r.hRun[static_cast<size_t>(s + k * r.w)]);
  };
  if (r.free[static_cast<size_t>(ai - 1)]) markH(r.hRun[static_cast<size_t>(ai - 1)]);
  if (r.free[static_cast<size_t>(ai + 1)]) markH(r.hRun[static_cast<size_t>(ai + 1)]);
  if (r.free[static_cast<size_t>(ai + r.w)]) markV(r.vRun[static_cast<size_t>(ai + r.w)]);
  if (r.free[static_cast<size_t>(ai - r.w)]) markV(r.vRun[static_cast<size_t>(ai - r.w)]);
}

void Board::markCaps() {
  ReachIndex& r = reach_;
  const int cells = r.w * r.h;
  auto capH = [&](int run) {
    uint32_t& c = r.hCapped[static_cast<size_t>(run)];
    if (c == r.stamp) return;
    c = r.stamp;
    const int s = r.hStart[static_cast<size_t>(run)];
    const int e = s + r.hLen[static_cast<size_t>(run)] - 1;
    if (s % r.w != 0) r.cap[static_cast<size_t>(s - 1)] = r.stamp;
    if (e % r.w != r.w - 1) r.cap[static_cast<size_t>(e + 1)] = r.stamp;
  };
  auto capV = [&](int run) {
    uint32_t& c = r.vCapped[static_cast<size_t>(run)];
    if (c == r.stamp) return;
    c = r.stamp;
    const int s = r.vStart[static_cast<size_t>(run)];
    const int e = s + (r.vLen[static_cast<size_t>(run)] - 1) * r.w;
    if (s - r.w >= 0) r.cap[static_cast<size_t>(s - r.w)] = r.stamp;
    if (e + r.w < cells) r.cap[static_cast<size_t>(e + r.w)] = r.stamp;
  };
  // Every cell of a marked run is within two lines; the runs through those cells lead on.
  for (size_t i = 0; i < r.hMarked.size(); ++i) {
    const int run = r.hMarked[i];
    capH(run);
    const int s = r.hStart[static_cast<size_t>(run)];
    for (int k = 0, n = r.hLen[static_cast<size_t>(run)]; k < n; ++k) capV(r.vRun[static_cast<size_t>(s + k)]);
  }
  for (size_t i = 0; i < r.vMarked.size(); ++i) {
    const int run = r.vMarked[i];
    capV(run);
    const int s = r.vStart[static_cast<size_t>(run)];
    for (int k = 0, n = r.vLen[static_cast<size_t>(run)]; k < n; ++k)
      capH(r.hRun[static_cast<size_t>(s + k * r.w)]);
  }
}

bool Board::inReach(int q) const {
  const ReachIndex& r = reach_;
  const size_t uq = static_cast<size_t>(q);
  return r.free[uq] && (r.hMark[static_cast<size_t>(r.hRun[uq])] == r.stamp ||
                        r.vMark[static_cast<size_t>(r.vRun[uq])] == r.stamp);
}

bool Board::reachesBlocked(const IVec2& b) const {
  const ReachIndex& r = reach_;
  const int bi = (b.x + 1) + r.w * (b.y + 1);
  for (int n : {bi - 1, bi + 1}) {
    if (!r.free[static_cast<size_t>(n)]) continue;
    const int run = r.hRun[static_cast<size_t>(n)];
    if (r.hMark[static_cast<size_t>(run)] == r.stamp) return true;
    const int s = r.hStart[static_cast<size_t>(run)];
    for (int k = 0, len = r.hLen[static_cast<size_t>(run)]; k < len; ++k)
      if (r.vMark[static_cast<size_t>(r.vRun[static_cast<size_t>(s + k)])] == r.stamp) return true;
  }
  for (int n : {bi + r.w, bi - r.w}) {
    if (!r.free[static_cast<size_t>(n)]) continue;
    const int run = r.vRun[static_cast<size_t>(n)];
    if (r.vMark[static_cast<size_t>(run)] == r.stamp) return true;
    const int s = r.vStart[static_cast<size_t>(run)];
    for (int k = 0, len = r.vLen[static_cast<size_t>(run)]; k < len; ++k)
      if (r.hMark[static_cast<size_t>(r.hRun[static_cast<size_t>(s + k * r.w)])] == r.stamp) return true;
  }
  return false;
}

bool Board::reachesFree(const IVec2& d) const {
  const ReachIndex& r = reach_;
  const int di = (d.x + 1) + r.w * (d.y + 1);
  if (!r.free[static_cast<size_t>(di)]) return false;
  const int hr = r.hRun[static_cast<size_t>(di)];
  for (int k = 0, s = r.hStart[static_cast<size_t>(hr)], n = r.hLen[static_cast<size_t>(hr)]; k < n; ++k)
    if (inReach(s + k)) return true;
  const int vr = r.vRun[static_cast<size_t>(di)];
  for (int k = 0, s = r.vStart[static_cast<size_t>(vr)], n = r.vLen[static_cast<size_t>(vr)]; k < n; ++k)
    if (inReach(s + k * r.w)) return true;
  return false;
}

namespace {

bool adjacent(const IVec2& a, const IVec2& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; }

}  // namespace

template <class F>
void Board::pairSearch(F&& found) {
  buildReach();
  // Tiles of each face in grid order; pairs come out ordered by the first tile's grid index,
  // then the second's.
  std::vector<int> order = tilesInGridOrder();
  std::vector<int> rank(tiles_.size(), -1);
  for (size_t k = 0; k < order.size(); ++k) rank[static_cast<size_t>(order[k])] = static_cast<int>(k);
  std::vector<int> byFace = order;
  std::stable_sort(byFace.begin(), byFace.end(), [&](int a, int b) { return tile(a).face() < tile(b).face(); });
  std::vector<int> posInFace(tiles_.size(), 0);
  for (size_t k = 0; k < byFace.size(); ++k) posInFace[static_cast<size_t>(byFace[k])] = static_cast<int>(k);
  for (int a : order) {
    const BoardTile& ta = tile(a);
    size_t k = static_cast<size_t>(posInFace[static_cast<size_t>(a)]) + 1;
    if (k >= byFace.size() || tile(byFace[k]).face() != ta.face()) continue;
    markReach(ta.cell);
    markCaps();
    for (; k < byFace.size() && tile(byFace[k]).face() == ta.face(); ++k) {
      const int b = byFace[k];
      const BoardTile& tb = tile(b);
      if (adjacent(ta.cell, tb.cell) || capped(tb.cell)) {
        if (!found(a, b)) return;
      }
    }
  }
}

const std::vector<TilePair>& Board::autoFindMatchs() {
  pairs_.clear();
  pairSearch([&](int a, int b) {
    pairs_.push_back({a, b});
    return true;
  });
  return pairs_;
}

int Board::countPairs(int limit) {
  int n = 0;
  if (limit <= 0) return 0;
  pairSearch([&](int, int) { return ++n < limit; });
  return n;
}

bool Board::canJoin(int a, int b) {
  if (a == b) return !PathFinder::canMatch(this, tile(a).cell, tile(b).cell).empty();
  if (adjacent(tile(a).cell, tile(b).cell)) return true;
  buildReach();
  markReach(tile(a).cell);
  return reachesBlocked(tile(b).cell);
}

// ---- Shuffles ----

void Board::changeTileTypes(int tilesLeft, RandomSource& rng) {
  int tries = 0;
  refreshTiles(tries, tilesLeft, rng);
  if (!checkResolvable()) {
    tries = 0;
    changeTilesPosition(tries, rng);
  }
  for (int id : grid_) {
    if (id < 0) continue;
    tile(id).shaking = false;
    tile(id).hinting = false;
  }
}

void Board::refreshTiles(int& tries, int tilesLeft, RandomSource& rng) {
  for (;;) {
    const std::vector<int> list = tilesInGridOrder();
    std::vector<IVec2> cells;
    cells.reserve(list.size());
    for (int id : list) cells.push_back(tile(id).cell);
    rng.shuffle(cells);
    for (int id : list) setSlot(index(tile(id).cell), -1);
    for (int id : list) {
      tile(id).cell = cells.back();
      cells.pop_back();
      setSlot(index(tile(id).cell), id);
    }
    const int need = tilesLeft > 4 ? 2 : 1;
    if (countPairs(need) >= need || tries > 19) return;
    ++tries;
  }
}

void Board::changeTilesPosition(int& tries, RandomSource& rng) {
  for (;;) {
    std::vector<IVec2> candidates;
    std::vector<int> list;
    for (size_t i = 0; i < grid_.size(); ++i) {
      const IVec2 c{static_cast<int>(i % static_cast<size_t>(cols_)), static_cast<int>(i / static_cast<size_t>(cols_))};
      if (barrier_[i]) continue;
      candidates.push_back(c);
      if (grid_[i] >= 0) {
        list.push_back(grid_[i]);
        setSlot(i, -1);
      }
    }
    rng.shuffle(candidates);
    for (int id : list) {
      tile(id).cell = candidates.back();
      candidates.pop_back();
      setSlot(index(tile(id).cell), id);
    }
    if (checkResolvable()) return;
    if (tries <= 19) {
      ++tries;
      continue;
    }
    if (!forcedFix(candidates, list, tries, rng)) return;
    // Every tile was walled in: scatter again, a bounded number of times.
    if (tries > 20 + kWalledInRounds) return;
  }
}

bool Board::forcedFix(std::vector<IVec2>& candidates, const std::vector<int>& list, int& tries, RandomSource& rng) {
  // The candidates are the empty non-barrier cells left over by the scatter; cell (0, 0) joins
  // them once more when it is empty.
  if (cols_ > 0 && rows_ > 0 && !hasTile({0, 0})) candidates.push_back({0, 0});
  if (list.empty()) return false;
  int t = -1;
  for (int id : list)
    if (!isEncircled(id)) {
      t = id;
      break;
    }
  if (t < 0) {
    ++tries;
    return true;
  }
  rng.shuffle(candidates);
  const int partner = findSameTypeTile(t);
  if (partner < 0) return false;
  buildReach();
  markReach(tile(t).cell);
  for (const IVec2& d : candidates) {
    if (tileAt(d) >= 0) continue;
    if (!reachesFree(d)) continue;
    // One move makes the board resolvable: t reaches its partner's new cell.
    placeTile(partner, d);
    return false;
  }
  return false;
}

bool Board::isEncircled(int id) {
  const IVec2 c = tile(id).cell;
  return hasTile({c.x, c.y + 1}) && hasTile({c.x, c.y - 1}) && hasTile({c.x - 1, c.y}) && hasTile({c.x + 1, c.y});
}

int Board::findSameTypeTile(int id) const {
  const int f = tile(id).face();
  for (int other : grid_)
    if (other >= 0 && other != id && tile(other).face() == f) return other;
  return -1;
}

// ---- Board moves ----

void Board::compact(bool column, int at, int first, int last, bool towardsHigh, std::vector<TileMove>& out) {
  if (first >= last) return;
  auto cellAt = [&](int p) { return column ? IVec2{at, p} : IVec2{p, at}; };
  std::vector<int> collected;
  if (towardsHigh) {
    for (int p = first; p <= last; ++p) {
      const int id = tileAt(cellAt(p));
      if (id >= 0) {
        collected.push_back(id);
        setSlot(index(cellAt(p)), -1);
      }
    }
  } else {
    for (int p = last; p >= first; --p) {
      const int id = tileAt(cellAt(p));
      if (id >= 0) {
        collected.push_back(id);
        setSlot(index(cellAt(p)), -1);
      }
    }
  }
  int p = towardsHigh ? last : first;
  const int step = towardsHigh ? -1 : 1;
  while (!collected.empty()) {
    // A stretch handed in with a barrier inside never puts a tile on it.
    while (isBarrier(cellAt(p))) p += step;
    const int id = collected.back();
    collected.pop_back();
    const IVec2 from = tile(id).cell;
    tile(id).cell = cellAt(p);
    setSlot(index(cellAt(p)), id);
    out.push_back({id, from, cellAt(p), true});
    p += step;
  }
}

void Board::moveTilesUp(int col, int first, int last, std::vector<TileMove>& out) {
  if (col < 0 || col >= cols_) return;
  compact(true, col, std::max(first, 0), std::min(last, rows_ - 1), true, out);
}

void Board::moveTilesDown(int col, int first, int last, std::vector<TileMove>& out) {
  if (col < 0 || col >= cols_) return;
  compact(true, col, std::max(first, 0), std::min(last, rows_ - 1), false, out);
}

void Board::moveTilesLeft(int first, int last, int row, std::vector<TileMove>& out) {
  if (row < 0 || row >= rows_) return;
  compact(false, row, std::max(first, 0), std::min(last, cols_ - 1), false, out);
}

void Board::moveTilesRight(int first, int last, int row, std::vector<TileMove>& out) {
  if (row < 0 || row >= rows_) return;
  compact(false, row, std::max(first, 0), std::min(last, cols_ - 1), true, out);
}

void Board::segmented(bool column, int at, int lo, int hi, MoveDir towards, std::vector<TileMove>& out) {
  auto work = [&](int first, int last) {
    switch (towards) {
      case MoveDir::Up: moveTilesUp(at, first, last, out); break;
      case MoveDir::Down: moveTilesDown(at, first, last, out); break;
      case MoveDir::Left: moveTilesLeft(first, last, at, out); break;
      case MoveDir::Right: moveTilesRight(first, last, at, out); break;
      default: break;
    }
  };
  int start = lo;
  for (int j = lo; j <= hi; ++j) {
    const IVec2 c = column ? IVec2{at, j} : IVec2{j, at};
    if (isBarrier(c)) {
      work(start, j - 1);
      start = j + 1;
    }
  }
  if (start < hi) work(start, hi);
}

void Board::oneCell(MoveDir dir, std::vector<TileMove>& out) {
  auto shift = [&](const IVec2& from, const IVec2& to) {
    const int id = tileAt(from);
    if (id < 0 || hasTile(to)) return;
    setSlot(index(from), -1);
    tile(id).cell = to;
    setSlot(index(to), id);
    out.push_back({id, from, to, false});
  };
  switch (dir) {
    case MoveDir::Up:
      for (int x = 0; x < cols_; ++x)
        for (int k = rows_ - 2; k >= 0; --k) shift({x, k}, {x, k + 1});
      break;
    case MoveDir::Down:
      for (int x = 0; x < cols_; ++x)
        for (int k = 1; k < rows_; ++k) shift({x, k}, {x, k - 1});
      break;
    case MoveDir::Left:
      for (int y = 0; y < rows_; ++y)
        for (int k = 1; k < cols_; ++k) shift({k, y}, {k - 1, y});
      break;
    case MoveDir::Right:
      for (int y = 0; y < rows_; ++y)
        for (int k = cols_ - 2; k >= 0; --k) shift({k, y}, {k + 1, y});
      break;
    default: break;
  }
}

namespace {

MoveDir opposite(MoveDir d) {
  switch (d) {
    case MoveDir::Left: return MoveDir::Right;
    case MoveDir::Right: return MoveDir::Left;
    case MoveDir::Up: return MoveDir::Down;
    case MoveDir::Down: return MoveDir::Up;
    default: return MoveDir::None;
  }
}

}  // namespace

void Board::halves(int moveSet, MoveDir dir, std::vector<TileMove>& out) {
  // The first half named moves in the given sense, the second half in its mirror: set 3 halves
  // the rows (upper, lower), set 4 the columns (left, right); an odd middle line never moves.
  const bool horizontal = dir == MoveDir::Left || dir == MoveDir::Right;
  if (moveSet == 3) {
    const int lowerHi = rows_ / 2 - 1;
    const int upperLo = rows_ / 2 + rows_ % 2;
    if (horizontal) {
      for (int y = upperLo; y < rows_; ++y) segmented(false, y, 0, cols_ - 1, dir, out);
      for (int y = 0; y <= lowerHi; ++y) segmented(false, y, 0, cols_ - 1, opposite(dir), out);
    } else {
      for (int x = 0; x < cols_; ++x) segmented(true, x, upperLo, rows_ - 1, dir, out);
      for (int x = 0; x < cols_; ++x) segmented(true, x, 0, lowerHi, opposite(dir), out);
    }
  } else {
    const int leftHi = cols_ / 2 - 1;
    const int rightLo = cols_ / 2 + cols_ % 2;
    if (horizontal) {
      for (int y = 0; y < rows_; ++y) segmented(false, y, 0, leftHi, dir, out);
      for (int y = 0; y < rows_; ++y) segmented(false, y, rightLo, cols_ - 1, opposite(dir), out);
    } else {
      for (int x = 0; x <= leftHi; ++x) segmented(true, x, 0, rows_ - 1, dir, out);
      for (int x = rightLo; x < cols_; ++x) segmented(true, x, 0, rows_ - 1, opposite(dir), out);
    }
  }
}

std::vector<TileMove> Board::doMove(int moveSet, MoveDir dir, const IVec2& m1, const IVec2& m2) {
  std::vector<TileMove> out;
  const int d = static_cast<int>(dir);
  if (d < 1 || d > 4) return out;
  const bool horizontal = dir == MoveDir::Left || dir == MoveDir::Right;
  switch (moveSet) {
    case 0:
      if (horizontal)
        for (int y = 0; y < rows_; ++y) segmented(false, y, 0, cols_ - 1, dir, out);
      else
        for (int x = 0; x < cols_; ++x) segmented(true, x, 0, rows_ - 1, dir, out);
      break;
    case 1:
      if (horizontal) {
        segmented(false, m1.y, 0, cols_ - 1, dir, out);
        if (m2.y != m1.y) segmented(false, m2.y, 0, cols_ - 1, dir, out);
      } else {
        segmented(true, m1.x, 0, rows_ - 1, dir, out);
        if (m2.x != m1.x) segmented(true, m2.x, 0, rows_ - 1, dir, out);
      }
      break;
    case 2: oneCell(dir, out); break;
    case 3:
    case 4: halves(moveSet, dir, out); break;
    default: break;
  }
  return out;
}

// ---- Tile tools ----

bool Board::sameTypeTileHasTool(int id) const {
  const int f = tile(id).face();
  for (int other : grid_)
    if (other >= 0 && tile(other).face() == f && tile(other).tool != ToolKind::None) return true;
  return false;
}

int Board::randomTileWithNoTool(bool skipEventTiles, RandomSource& rng) const {
  std::vector<int> facesWithTool;
  for (int id : grid_)
    if (id >= 0 && tile(id).tool != ToolKind::None) facesWithTool.push_back(tile(id).face());
  std::vector<int> candidates;
  for (int id : grid_) {
    if (id < 0) continue;
    const BoardTile& t = tile(id);
    if (t.tool != ToolKind::None || t.matched || t.dismissed) continue;
    if (skipEventTiles && t.miniEventTile) continue;
    if (std::find(facesWithTool.begin(), facesWithTool.end(), t.face()) != facesWithTool.end()) continue;
    candidates.push_back(id);
  }
  if (candidates.empty()) return -1;
  return candidates[static_cast<size_t>(rng.between(0, static_cast<int>(candidates.size()) - 1))];
}

void Board::attachTool(int id, ToolKind kind, int bombSeconds) {
  BoardTile& t = tile(id);
  t.tool = kind;
  if (kind == ToolKind::Bomb) t.bomb.start(bombSeconds);
}

std::vector<TilePair> Board::findLeftPairs() const {
  std::vector<TilePair> out;
  std::vector<int> open;
  for (int id : grid_)
    if (id >= 0 && !tile(id).matched) open.push_back(id);
  for (size_t i = 0; i < open.size(); ++i)
    for (size_t j = i + 1; j < open.size(); ++j)
      if (tile(open[i]).face() == tile(open[j]).face()) out.push_back({open[i], open[j]});
  return out;
}

std::vector<TilePair> Board::wandPairs() const {
  std::vector<TilePair> out;
  std::vector<char> chosen(tiles_.size(), 0);
  for (int id : grid_) {
    if (id < 0 || tile(id).tool != ToolKind::Bomb || chosen[static_cast<size_t>(id)]) continue;
    int partner = -1;
    for (int other : grid_) {
      if (other < 0 || other == id || chosen[static_cast<size_t>(other)]) continue;
      if (tile(other).face() == tile(id).face()) {
        partner = other;
        break;
      }
    }
    if (partner < 0) continue;
    chosen[static_cast<size_t>(id)] = chosen[static_cast<size_t>(partner)] = 1;
    out.push_back({id, partner});
  }
  return out;
}
