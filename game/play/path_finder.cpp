#include "game/play/path_finder.h"

#include <cstdlib>
#include <utility>

ConnectLine::ConnectLine(const IVec2& a, const IVec2& b) {
  if (a.x == b.x) {
    start = a.y <= b.y ? a : b;
    end = a.y <= b.y ? b : a;
  } else if (a.y == b.y) {
    start = a.x <= b.x ? a : b;
    end = a.x <= b.x ? b : a;
  }
}

int ConnectLine::getLength() const {
  if (isVertical()) return std::abs(start.y - end.y);
  if (isHorizontal()) return std::abs(start.x - end.x);
  return 0;
}

bool ConnectLine::merge(const ConnectLine& other) {
  const bool sameCol = isVertical() && other.isVertical() && start.x == other.start.x;
  const bool sameRow = isHorizontal() && other.isHorizontal() && start.y == other.start.y;
  if (!sameCol && !sameRow) return false;
  if (end == other.start) {
    end = other.end;
    return true;
  }
  if (start == other.end) {
    start = other.start;
    return true;
  }
  return false;
}

bool ConnectPath::addLine(const ConnectLine& line) {
  if (line.start == line.end) return false;
  for (int i = 0; i < count; ++i)
    if (lines[static_cast<size_t>(i)].merge(line)) return true;
  if (count >= kMaxLines) return false;
  lines[static_cast<size_t>(count++)] = line;
  return true;
}

int ConnectPath::getPathLength() const {
  int total = 0;
  for (const ConnectLine& l : *this) total += l.getLength();
  return total;
}

bool ConnectPath::operator==(const ConnectPath& o) const {
  if (count != o.count) return false;
  for (int i = 0; i < count; ++i)
    if (!(lines[static_cast<size_t>(i)] == o.lines[static_cast<size_t>(i)])) return false;
  return true;
}

bool PathFinder::hasPathBetweenInCol(TileHolder* holder, int col, int y1, int y2) {
  const int lo = y1 < y2 ? y1 : y2;
  const int hi = y1 < y2 ? y2 : y1;
  for (int y = lo + 1; y < hi; ++y)
    if (holder->hasTile({col, y})) return false;
  return true;
}

bool PathFinder::hasPathBetweenInRow(TileHolder* holder, int row, int x1, int x2) {
  const int lo = x1 < x2 ? x1 : x2;
  const int hi = x1 < x2 ? x2 : x1;
  for (int x = lo + 1; x < hi; ++x)
    if (holder->hasTile({x, row})) return false;
  return true;
}

namespace {

// The straight path between two cells of one column or one row: one line, or none.
ConnectPath straightPath(TileHolder* holder, const IVec2& a, const IVec2& b) {
  ConnectPath r;
  if (a.x == b.x) {
    if (PathFinder::hasPathBetweenInCol(holder, a.x, a.y, b.y)) r.addLine(ConnectLine(a, b));
  } else if (a.y == b.y) {
    if (PathFinder::hasPathBetweenInRow(holder, a.y, a.x, b.x)) r.addLine(ConnectLine(a, b));
  }
  return r;
}

}  // namespace

ConnectPath PathFinder::hasPathBetween(TileHolder* holder, const IVec2& a, const IVec2& b) {
  if (a.x == b.x || a.y == b.y) return straightPath(holder, a, b);
  const IVec2 corners[2] = {{a.x, b.y}, {b.x, a.y}};
  for (const IVec2& c : corners) {
    if (holder->hasTile(c)) continue;
    if (!straightPath(holder, a, c).isMatch()) continue;
    const ConnectPath toB = straightPath(holder, b, c);
    if (toB.empty() || toB.count >= ConnectPath::kMaxLines) continue;
    ConnectPath r;
    r.addLine(ConnectLine(a, c));
    r.addLine(ConnectLine(c, b));
    return r;
  }
  return {};
}

ConnectPath PathFinder::hasPathWithOffset(TileHolder* holder, const IVec2& a, const IVec2& b, const IVec2& step) {
  if (step.x == 0 && step.y == 0) return {};  // a walk that never moves would never end
  const int cols = holder->getCols();
  const int rows = holder->getRows();
  IVec2 cur = a;
  // Iterative form of the walk: each cell tries a straight or one-turn path to b; the line
  // walked so far is added once the first cell that serves is found.
  for (;;) {
    const IVec2 p{cur.x + step.x, cur.y + step.y};
    if (p.x < -1 || p.x > cols || p.y < -1 || p.y > rows) return {};
    if (holder->hasTile(p)) return {};
    ConnectPath r = hasPathBetween(holder, p, b);
    if (r.isMatch()) {
      // The recursive definition adds the line of every step taken, from the last step back to
      // the first; collinear touching segments merge, so this is the same as adding them in turn.
      IVec2 back = p;
      while (!(back == a)) {
        const IVec2 prev{back.x - step.x, back.y - step.y};
        r.addLine(ConnectLine(prev, back));
        back = prev;
      }
      return r;
    }
    cur = p;
  }
}

bool PathFinder::isBetter(const ConnectPath& cand, const ConnectPath& best) {
  if (best.empty() || best.count >= ConnectPath::kMaxLines) return true;
  if (cand.count < best.count) return true;
  return cand.count == best.count && cand.getPathLength() < best.getPathLength();
}

namespace {

struct Walk {
  int dx, dy;
  PathFinder::Direction dir;
};
// Fixed walk order: x - 1, x + 1, y + 1, y - 1.
constexpr Walk kWalks[4] = {{-1, 0, PathFinder::Left}, {1, 0, PathFinder::Right},
                            {0, 1, PathFinder::Up}, {0, -1, PathFinder::Down}};

// Whether a walk in this direction may start from a (it stays inside the ring).
bool walkAllowed(const IVec2& a, int dx, int dy, int cols, int rows) {
  if (dx < 0) return a.x >= 0;
  if (dx > 0) return a.x < cols;
  if (dy > 0) return a.y < rows;
  return a.y >= 0;
}

bool walkInside(const IVec2& p, int cols, int rows) {
  return p.x >= -1 && p.x <= cols && p.y >= -1 && p.y <= rows;
}

}  // namespace

ConnectPath PathFinder::canMatch(TileHolder* holder, const IVec2& a, const IVec2& b) {
  ConnectPath p0 = hasPathBetween(holder, a, b);
  if (p0.isMatch()) return p0;
  const int cols = holder->getCols();
  const int rows = holder->getRows();
  ConnectPath best;
  for (const Walk& w : kWalks) {
    if (!walkAllowed(a, w.dx, w.dy, cols, rows)) continue;
    for (IVec2 p{a.x + w.dx, a.y + w.dy}; walkInside(p, cols, rows); p = {p.x + w.dx, p.y + w.dy}) {
      if (holder->hasTile(p)) break;
      ConnectPath cand = hasPathBetween(holder, p, b);
      if (!cand.isMatch()) continue;
      cand.addLine(ConnectLine(a, p));
      if (isBetter(cand, best)) best = cand;
    }
  }
  return best;
}

namespace {

// The deeper search is a pure function of (start cell, depth, arrival direction) once the board
// and the target are fixed, so each such state is computed once; the result is the same as the
// plain recursion, in time that grows with the board instead of exponentially with the depth.
class DeepSearch {
 public:
  static constexpr int kMaxDepth = 7;

  DeepSearch(TileHolder* holder, const IVec2& b, int& budget)
      : holder_(holder), b_(b), cols_(holder->getCols()), rows_(holder->getRows()), budget_(budget) {
    w_ = cols_ + 2;
    h_ = rows_ + 2;
    // Boards far larger than the game's run without the table (the budget still bounds them).
    if (w_ > 0 && h_ > 0 && static_cast<long>(w_) * h_ <= 65536) {
      const size_t cells = static_cast<size_t>(w_) * static_cast<size_t>(h_);
      memo_.assign(cells * kMaxDepth * 5, -1);
      matchMemo_.assign(cells, -1);
    } else {
      w_ = h_ = 0;
    }
  }

  bool exhausted() const { return exhausted_; }

  ConnectPath run(const IVec2& a, int depth, PathFinder::Direction from) {
    if (depth >= kMaxDepth || exhausted_) return {};
    const int cell = boxIndex(a);
    long key = -1;
    if (cell >= 0 && depth >= 0 && from >= 0 && from <= 4)
      key = (static_cast<long>(cell) * kMaxDepth + depth) * 5 + from;
    if (key >= 0 && memo_[static_cast<size_t>(key)] >= 0) return results_[static_cast<size_t>(memo_[static_cast<size_t>(key)])];
    if (--budget_ < 0) {
      exhausted_ = true;
      return {};
    }
    ConnectPath result = match(a, cell);
    if (!result.isMatch()) {
      result = {};
      for (const Walk& w : kWalks) {
        if (skipped(from, w.dir)) continue;
        if (!walkAllowed(a, w.dx, w.dy, cols_, rows_)) continue;
        for (IVec2 p{a.x + w.dx, a.y + w.dy}; walkInside(p, cols_, rows_); p = {p.x + w.dx, p.y + w.dy}) {
          if (holder_->hasTile(p)) break;
          ConnectPath sub = run(p, depth + 1, w.dir);
          if (exhausted_) return {};
          if (!sub.isMatch()) continue;
          sub.addLine(ConnectLine(a, p));
          if (PathFinder::isBetter(sub, result)) result = sub;
        }
      }
    }
    if (key >= 0) {
      memo_[static_cast<size_t>(key)] = static_cast<int>(results_.size());
      results_.push_back(result);
    }
    return result;
  }

 private:
  static bool skipped(PathFinder::Direction from, PathFinder::Direction walk) {
    switch (from) {
      case PathFinder::Left: return walk == PathFinder::Right;
      case PathFinder::Right: return walk == PathFinder::Left;
      case PathFinder::Up: return walk == PathFinder::Down;
      case PathFinder::Down: return walk == PathFinder::Up;
      default: return false;
    }
  }

  int boxIndex(const IVec2& p) const {
    if (w_ == 0 || p.x < -1 || p.y < -1 || p.x > cols_ || p.y > rows_) return -1;
    return (p.x + 1) + w_ * (p.y + 1);
  }

  ConnectPath match(const IVec2& a, int cell) {
    if (cell < 0) return PathFinder::canMatch(holder_, a, b_);
    int& slot = matchMemo_[static_cast<size_t>(cell)];
    if (slot < 0) {
      slot = static_cast<int>(matches_.size());
      matches_.push_back(PathFinder::canMatch(holder_, a, b_));
    }
    return matches_[static_cast<size_t>(slot)];
  }

  TileHolder* holder_;
  IVec2 b_;
  int cols_, rows_;
  int w_ = 0, h_ = 0;
  int& budget_;
  bool exhausted_ = false;
  std::vector<int> memo_;
  std::vector<ConnectPath> results_;
  std::vector<int> matchMemo_;
  std::vector<ConnectPath> matches_;
};

}  // namespace

ConnectPath PathFinder::getConnectPath(TileHolder* holder, const IVec2& a, const IVec2& b, int depth,
                                       Direction from) {
  int budget = kConnectPathBudget;
  return getConnectPath(holder, a, b, depth, from, budget);
}

ConnectPath PathFinder::getConnectPath(TileHolder* holder, const IVec2& a, const IVec2& b, int depth,
                                       Direction from, int& budget) {
  if (depth >= DeepSearch::kMaxDepth) return {};
  if (depth < 0) depth = 0;
  DeepSearch search(holder, b, budget);
  ConnectPath r = search.run(a, depth, from);
  if (search.exhausted()) return {};
  return r;
}

namespace {

constexpr size_t kEdgeGridCols = 8;
constexpr size_t kEdgeGridRows = 9;

bool anyAt(const std::vector<uint8_t>& grid, size_t first, size_t stride, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const size_t idx = first + i * stride;
    if (idx < grid.size() && grid[idx] != 0) return true;
  }
  return false;
}

}  // namespace

bool hasTileTop(const std::vector<uint8_t>& grid) { return anyAt(grid, 0, 1, kEdgeGridCols); }
bool hasTileBottom(const std::vector<uint8_t>& grid) {
  return anyAt(grid, kEdgeGridCols * (kEdgeGridRows - 1), 1, kEdgeGridCols);
}
bool hasTileMostLeft(const std::vector<uint8_t>& grid) { return anyAt(grid, 0, kEdgeGridCols, kEdgeGridRows); }
bool hasTileMostRight(const std::vector<uint8_t>& grid) {
  return anyAt(grid, kEdgeGridCols - 1, kEdgeGridCols, kEdgeGridRows);
}
