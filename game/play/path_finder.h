#pragma once
// The rule that makes the game: two cells may be joined when a path of at most three straight,
// axis-parallel lines runs between them through empty cells. The one-cell ring just outside the
// board counts as empty. Everything here is stateless and works on any board that answers
// the TileHolder questions.
#include <array>
#include <cstdint>
#include <vector>

// An integer board cell: x is the column from the left, y the row from the BOTTOM. Cells with
// x = -1, x = cols, y = -1 or y = rows form the ring just outside the board.
struct IVec2 {
  int x = 0;
  int y = 0;
  constexpr bool operator==(const IVec2&) const = default;
};

// What the path rule asks of a board. hasTile answers whether a cell blocks a path (a tile or a
// barrier); every cell outside the board, ring or beyond, is free.
class TileHolder {
 public:
  virtual ~TileHolder() = default;
  virtual bool hasTile(const IVec2& cell) = 0;
  virtual bool isValidCell(const IVec2& cell) = 0;
  virtual int getCols() = 0;
  virtual int getRows() = 0;
};

// One axis-parallel segment, both ends inclusive, ends stored in increasing order along its axis.
// Two cells on neither a common column nor a common row give the zero line (0,0)-(0,0).
struct ConnectLine {
  IVec2 start;
  IVec2 end;

  ConnectLine() = default;
  ConnectLine(const IVec2& a, const IVec2& b);

  int getLength() const;
  bool isVertical() const { return start.x == end.x; }
  bool isHorizontal() const { return start.y == end.y; }
  // Joins a collinear line that touches this one end to start; overlapping or merely adjacent
  // lines are not joined.
  bool merge(const ConnectLine& other);
  bool operator==(const ConnectLine&) const = default;
};

// An ordered list of at most six lines; empty means "no path". The lines are not in walking
// order: a walk path lists its sub-path first and the line from the start cell last.
struct ConnectPath {
  static constexpr int kMaxLines = 6;
  std::array<ConnectLine, kMaxLines> lines{};
  int count = 0;

  bool addLine(const ConnectLine& line);
  int getPathLength() const;
  bool empty() const { return count == 0; }
  // Callers take a path of one to five lines as a match.
  bool isMatch() const { return count >= 1 && count <= 5; }
  const ConnectLine* begin() const { return lines.data(); }
  const ConnectLine* end() const { return lines.data() + count; }
  bool operator==(const ConnectPath& o) const;
};

class PathFinder {
 public:
  // The walk by which a recursive search reached its start cell; None for the first call.
  enum Direction { Left = 0, Right = 1, Up = 2, Down = 3, None = 4 };

  // Deeper-search steps allowed per top-level call, so a pair that cannot be joined answers
  // empty quickly.
  static constexpr int kConnectPathBudget = 8192;

  static bool hasPathBetweenInCol(TileHolder* holder, int col, int y1, int y2);
  static bool hasPathBetweenInRow(TileHolder* holder, int row, int x1, int x2);
  // Straight line, or two lines with one free corner: (a.x, b.y) first, then (b.x, a.y).
  static ConnectPath hasPathBetween(TileHolder* holder, const IVec2& a, const IVec2& b);
  // A walk from a in one fixed step, trying a straight or one-turn path from every cell.
  static ConnectPath hasPathWithOffset(TileHolder* holder, const IVec2& a, const IVec2& b, const IVec2& step);
  // The match rule: straight or one turn first, else the best three-line path through a cell on
  // one of the four walks from a (x - 1, x + 1, y + 1, y - 1; nearest cell first). Fewer lines
  // win, then the shorter path; on a tie the earlier candidate stays.
  static ConnectPath canMatch(TileHolder* holder, const IVec2& a, const IVec2& b);
  // The deeper search that allows more turns (depth limit 7), bounded by kConnectPathBudget
  // steps; answers empty once the budget is spent.
  static ConnectPath getConnectPath(TileHolder* holder, const IVec2& a, const IVec2& b, int depth,
                                    Direction from);
  // The same with an explicit step budget; budget is lowered by the steps taken.
  static ConnectPath getConnectPath(TileHolder* holder, const IVec2& a, const IVec2& b, int depth,
                                    Direction from, int& budget);

  // Whether cand takes the place of best in a search.
  static bool isBetter(const ConnectPath& cand, const ConnectPath& best);
};

// Edge tests over a fixed 8 x 9 byte grid stored row by row (index 8 x row + column; non-zero is
// occupied). Bytes missing from a short vector count as empty.
bool hasTileTop(const std::vector<uint8_t>& grid);
bool hasTileBottom(const std::vector<uint8_t>& grid);
bool hasTileMostLeft(const std::vector<uint8_t>& grid);
bool hasTileMostRight(const std::vector<uint8_t>& grid);
