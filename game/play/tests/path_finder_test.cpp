#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/play/path_finder.h"
#include "game/play/tests/board_fixtures.h"

namespace {

ConnectLine L(int x1, int y1, int x2, int y2) { return ConnectLine({x1, y1}, {x2, y2}); }

std::vector<ConnectLine> linesOf(const ConnectPath& p) { return {p.begin(), p.end()}; }

// Whether the path is a walk of at most three axis-parallel lines from a to b through free
// cells of the board or its ring (the lines may be listed in any order and either way round).
bool isValidPath(TileHolder* holder, const IVec2& a, const IVec2& b, const ConnectPath& path) {
  if (path.count < 1 || path.count > 3) return false;
  const int cols = holder->getCols(), rows = holder->getRows();
  std::vector<int> order(static_cast<size_t>(path.count));
  for (int i = 0; i < path.count; ++i) order[static_cast<size_t>(i)] = i;
  do {
    for (int flips = 0; flips < (1 << path.count); ++flips) {
      IVec2 cur = a;
      bool ok = true;
      for (int k = 0; k < path.count && ok; ++k) {
        const ConnectLine& l = path.lines[static_cast<size_t>(order[static_cast<size_t>(k)])];
        if (l.start == l.end || (l.start.x != l.end.x && l.start.y != l.end.y)) return false;
        IVec2 from = l.start, to = l.end;
        if (flips & (1 << k)) std::swap(from, to);
        if (!(from == cur)) {
          ok = false;
          break;
        }
        const int dx = (to.x > from.x) - (to.x < from.x), dy = (to.y > from.y) - (to.y < from.y);
        for (IVec2 c{from.x + dx, from.y + dy};; c = {c.x + dx, c.y + dy}) {
          if (c.x < -1 || c.y < -1 || c.x > cols || c.y > rows) ok = false;
          const bool last = k == path.count - 1 && c == to;
          if (ok && !last && holder->hasTile(c)) ok = false;
          if (!ok || c == to) break;
        }
        cur = to;
      }
      if (ok && cur == b) return true;
    }
  } while (std::next_permutation(order.begin(), order.end()));
  return false;
}

// The deeper search exactly as its rule reads, without sharing work; exponential.
ConnectPath naiveConnectPath(TileHolder* h, const IVec2& a, const IVec2& b, int depth, PathFinder::Direction from) {
  if (depth >= 7) return {};
  ConnectPath r = PathFinder::canMatch(h, a, b);
  if (r.isMatch()) return r;
  const int cols = h->getCols(), rows = h->getRows();
  struct W {
    int dx, dy;
    PathFinder::Direction d, skippedBy;
  };
  const W walks[4] = {{-1, 0, PathFinder::Left, PathFinder::Right},
                      {1, 0, PathFinder::Right, PathFinder::Left},
                      {0, 1, PathFinder::Up, PathFinder::Down},
                      {0, -1, PathFinder::Down, PathFinder::Up}};
  ConnectPath best;
  for (const W& w : walks) {
    if (from == w.skippedBy) continue;
    if ((w.dx < 0 && a.x < 0) || (w.dx > 0 && a.x >= cols) || (w.dy > 0 && a.y >= rows) || (w.dy < 0 && a.y < 0))
      continue;
    for (IVec2 p{a.x + w.dx, a.y + w.dy}; p.x >= -1 && p.x <= cols && p.y >= -1 && p.y <= rows;
         p = {p.x + w.dx, p.y + w.dy}) {
      if (h->hasTile(p)) break;
      ConnectPath sub = naiveConnectPath(h, p, b, depth + 1, w.d);
      if (!sub.isMatch()) continue;
      sub.addLine(ConnectLine(a, p));
      if (PathFinder::isBetter(sub, best)) best = sub;
    }
  }
  return best;
}

TEST(ConnectLine, EndsAreSortedAndOtherPairsGiveTheZeroLine) {
  EXPECT_EQ(L(3, 5, 3, 1).start, (IVec2{3, 1}));
  EXPECT_EQ(L(3, 5, 3, 1).getLength(), 4);
  EXPECT_EQ(L(4, 2, 1, 2).start, (IVec2{1, 2}));
  EXPECT_EQ(L(4, 2, 1, 2).getLength(), 3);
  const ConnectLine zero = L(1, 2, 3, 4);
  EXPECT_EQ(zero.start, (IVec2{0, 0}));
  EXPECT_EQ(zero.end, (IVec2{0, 0}));
  EXPECT_TRUE(zero.isVertical() && zero.isHorizontal());
  EXPECT_EQ(zero.getLength(), 0);
}

TEST(ConnectPath, MergesOnlyCollinearLinesThatTouchEndToStart) {
  struct Case {
    const char* name;
    ConnectLine first, added;
    int lines;
    ConnectLine firstAfter;
  };
  const Case cases[] = {
      {"touching after the end", L(0, 0, 0, 2), L(0, 2, 0, 5), 1, L(0, 0, 0, 5)},
      {"touching before the start", L(2, 1, 4, 1), L(0, 1, 2, 1), 1, L(0, 1, 4, 1)},
      {"overlapping", L(0, 0, 0, 3), L(0, 2, 0, 5), 2, L(0, 0, 0, 3)},
      {"adjacent, not touching", L(0, 0, 0, 2), L(0, 3, 0, 5), 2, L(0, 0, 0, 2)},
      {"other column", L(0, 0, 0, 2), L(1, 2, 1, 5), 2, L(0, 0, 0, 2)},
      {"perpendicular at the end", L(0, 0, 0, 2), L(0, 2, 3, 2), 2, L(0, 0, 0, 2)},
  };
  for (const Case& c : cases) {
    ConnectPath p;
    ASSERT_TRUE(p.addLine(c.first));
    EXPECT_TRUE(p.addLine(c.added)) << c.name;
    EXPECT_EQ(p.count, c.lines) << c.name;
    EXPECT_EQ(p.lines[0], c.firstAfter) << c.name;
  }
}

TEST(ConnectPath, RefusesZeroLinesAndASeventhLine) {
  ConnectPath p;
  EXPECT_FALSE(p.addLine(L(2, 2, 2, 2)));
  EXPECT_FALSE(p.addLine(L(1, 2, 3, 4)));
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(p.addLine(L(i * 2, 0, i * 2, 1))) << i;
  EXPECT_FALSE(p.addLine(L(20, 0, 20, 1)));
  EXPECT_EQ(p.count, 6);
  // A line that merges still joins a full path.
  EXPECT_TRUE(p.addLine(L(0, 1, 0, 4)));
  EXPECT_EQ(p.count, 6);
  EXPECT_EQ(p.getPathLength(), 5 + 4);
}

TEST(PathFinder, ThreeLinesNeverLoseToMoreLinesAndShorterWinsOnlyStrictly) {
  auto path = [](std::initializer_list<ConnectLine> lines) {
    ConnectPath p;
    for (const auto& l : lines) p.addLine(l);
    return p;
  };
  const ConnectPath two10 = path({L(0, 0, 0, 5), L(0, 5, 5, 5)});
  const ConnectPath three3 = path({L(0, 0, 0, 1), L(0, 1, 1, 1), L(1, 1, 1, 2)});
  const ConnectPath three9 = path({L(0, 0, 0, 3), L(0, 3, 3, 3), L(3, 3, 3, 6)});
  const ConnectPath three7 = path({L(0, 0, 0, 3), L(0, 3, 2, 3), L(2, 3, 2, 5)});
  const ConnectPath six = path({L(0, 0, 0, 1), L(2, 0, 2, 1), L(4, 0, 4, 1), L(6, 0, 6, 1), L(8, 0, 8, 1), L(9, 0, 9, 1)});
  EXPECT_TRUE(PathFinder::isBetter(three9, ConnectPath()));
  EXPECT_FALSE(PathFinder::isBetter(three3, two10));
  EXPECT_TRUE(PathFinder::isBetter(three7, three9));
  EXPECT_FALSE(PathFinder::isBetter(three7, three7));
  EXPECT_TRUE(PathFinder::isBetter(three9, six));
}

TEST(PathFinder, StraightAndOneTurnPaths) {
  Board b = fixtures::board({
      "..2.",
      ".33.",
      "1...",
  });
  // Neighbours in one row and one column: one line of length 1.
  ConnectPath row = PathFinder::canMatch(&b, {1, 1}, {2, 1});
  EXPECT_EQ(linesOf(row), (std::vector<ConnectLine>{L(1, 1, 2, 1)}));
  ConnectPath col = PathFinder::canMatch(&b, {2, 1}, {2, 2});
  EXPECT_EQ(linesOf(col), (std::vector<ConnectLine>{L(2, 1, 2, 2)}));
  // A cell and itself: the zero-length line is refused.
  EXPECT_TRUE(PathFinder::hasPathBetween(&b, {1, 1}, {1, 1}).empty());
  // Straight paths test only the cells strictly between.
  EXPECT_TRUE(PathFinder::hasPathBetweenInRow(&b, 1, 1, 2));
  EXPECT_FALSE(PathFinder::hasPathBetweenInRow(&b, 1, 0, 3));
}

TEST(PathFinder, CornerAboveOrBelowTheFirstCellWinsWhenBothServe) {
  Board b = fixtures::board({
      "..2",
      "...",
      "1..",
  });
  const ConnectPath p = PathFinder::canMatch(&b, {0, 0}, {2, 2});
  EXPECT_EQ(linesOf(p), (std::vector<ConnectLine>{L(0, 0, 0, 2), L(0, 2, 2, 2)}));
  // Reversed, the first corner tried is again the one in the first cell's column.
  const ConnectPath q = PathFinder::canMatch(&b, {2, 2}, {0, 0});
  EXPECT_EQ(linesOf(q), (std::vector<ConnectLine>{L(2, 0, 2, 2), L(0, 0, 2, 0)}));
}

TEST(PathFinder, WalkPathsListTheSubPathFirstAndTheWalkedLineLast) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    IVec2 a, b;
    std::vector<ConnectLine> lines;
  };
  const Case cases[] = {
      // Blocked column: the detour through x - 1 wins the tie with x + 1.
      {"column detour, x - 1 before x + 1",
       {".1.",
        ".2.",
        ".1."},
       {1, 0}, {1, 2},
       {L(0, 0, 0, 2), L(0, 2, 1, 2), L(0, 0, 1, 0)}},
      // Bottom row with tiles between and a full row above: through the ring row y = -1.
      {"ring below the bottom row",
       {"3333",
        "1221"},
       {0, 0}, {3, 0},
       {L(0, -1, 3, -1), L(3, -1, 3, 0), L(0, -1, 0, 0)}},
      // Equal lengths within one walk: the nearer walk cell stays.
      {"nearest walk cell wins a tie",
       {"2...",
        "...#",
        "3..2"},
       {3, 0}, {0, 2},
       {L(2, 0, 2, 2), L(0, 2, 2, 2), L(2, 0, 3, 0)}},
      // Around the board through the ring on the left.
      {"ring column",
       {"1#",
        "##",
        "1#"},
       {0, 0}, {0, 2},
       {L(-1, 0, -1, 2), L(-1, 2, 0, 2), L(-1, 0, 0, 0)}},
  };
  for (const Case& c : cases) {
    Board b = fixtures::board(c.rows);
    const ConnectPath p = PathFinder::canMatch(&b, c.a, c.b);
    EXPECT_EQ(linesOf(p), c.lines) << c.name;
    EXPECT_TRUE(isValidPath(&b, c.a, c.b, p)) << c.name;
  }
}

TEST(PathFinder, WalledInTilesHaveNoPath) {
  Board b = fixtures::board({
      ".#.#.",
      "#1#1#",
      ".#.#.",
  });
  EXPECT_TRUE(PathFinder::canMatch(&b, {1, 1}, {3, 1}).empty());
  EXPECT_FALSE(fixtures::baselineCanJoin(&b, {1, 1}, {3, 1}));
}

TEST(PathFinder, StepWalkReachesTheRing) {
  Board b = fixtures::board({
      "1221",
      "3333",
  });
  const ConnectPath p = PathFinder::hasPathWithOffset(&b, {0, 1}, {3, 1}, {0, 1});
  EXPECT_EQ(linesOf(p), (std::vector<ConnectLine>{L(0, 2, 3, 2), L(3, 1, 3, 2), L(0, 1, 0, 2)}));
  EXPECT_TRUE(PathFinder::hasPathWithOffset(&b, {0, 1}, {3, 1}, {0, -1}).empty());
  EXPECT_TRUE(PathFinder::hasPathWithOffset(&b, {0, 1}, {3, 1}, {0, 0}).empty());
}

// A corridor that needs four lines; its only way out of the start cell is to the right.
const std::vector<std::string> kCorridor = {
    "#######",
    "#.....#",
    "##.##.#",
    "#1..#2#",
    "#######",
};

TEST(PathFinder, DeeperSearchJoinsWhatTheMatchRuleCannot) {
  Board b = fixtures::board(kCorridor);
  const IVec2 a{1, 1}, t{5, 1};
  EXPECT_TRUE(PathFinder::canMatch(&b, a, t).empty());
  const ConnectPath p = PathFinder::getConnectPath(&b, a, t, 0, PathFinder::None);
  EXPECT_EQ(p.count, 4);
  EXPECT_EQ(p.getPathLength(), 1 + 2 + 3 + 2);
  // Arriving from the right (a Left walk) never walks back to x + 1, so nothing is left.
  EXPECT_TRUE(PathFinder::getConnectPath(&b, a, t, 0, PathFinder::Left).empty());
  EXPECT_TRUE(PathFinder::getConnectPath(&b, a, t, 7, PathFinder::None).empty());
}

TEST(PathFinder, DeeperSearchStopsEmptyWhenItsBudgetIsSpent) {
  Board b = fixtures::board(kCorridor);
  int budget = 1;
  EXPECT_TRUE(PathFinder::getConnectPath(&b, {1, 1}, {5, 1}, 0, PathFinder::None, budget).empty());
  EXPECT_LT(budget, 0);
  // A walled-in target on an open board answers empty within the default budget.
  RandomSource rng(3);
  auto rec = fixtures::record({
      "..........",
      "..........",
      "....#.....",
      "...#1#....",
      "....#.....",
      "..........",
      "1.........",
  });
  Board open;
  open.build(*rec, fixtures::facesOf({
                       "..........",
                       "..........",
                       "....#.....",
                       "...#1#....",
                       "....#.....",
                       "..........",
                       "1.........",
                   }));
  budget = PathFinder::kConnectPathBudget;
  EXPECT_TRUE(PathFinder::getConnectPath(&open, {0, 0}, {4, 3}, 0, PathFinder::None, budget).empty());
  EXPECT_GT(budget, 0) << "the whole search fits the budget";
}

TEST(PathFinder, DeeperSearchGivesTheSameAnswerAsThePlainRecursion) {
  RandomSource rng(11);
  int compared = 0;
  for (int round = 0; round < 200; ++round) {
    const int cols = rng.between(2, 4), rows = rng.between(2, 4);
    auto rec = fixtures::randomRecord(cols, rows, 0.55, 0.15, 3, rng);
    Board b;
    b.build(*rec, fixtures::dealFaces(*rec, rng));
    const IVec2 a{rng.between(0, cols - 1), rng.between(0, rows - 1)};
    const IVec2 t{rng.between(0, cols - 1), rng.between(0, rows - 1)};
    if (a == t) continue;
    // Start a few levels down so the plain recursion stays small.
    const int depth = rng.between(2, 5);
    const auto from = static_cast<PathFinder::Direction>(rng.between(0, 4));
    EXPECT_EQ(PathFinder::getConnectPath(&b, a, t, depth, from), naiveConnectPath(&b, a, t, depth, from))
        << "round " << round;
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

// On random boards, every path the rule answers is a valid walk of at most three lines joining
// the two cells, and whenever it answers none the textbook search finds none either.
TEST(PathFinder, AnsweredPathsAreValidAndAgreeWithTheTextbookSearch) {
  RandomSource rng(2024);
  int paths = 0, none = 0;
  for (int round = 0; round < 300; ++round) {
    const int cols = rng.between(1, 10), rows = rng.between(1, 9);
    auto rec = fixtures::randomRecord(cols, rows, rng.between(0.2f, 0.9f), rng.between(0.f, 0.2f), 4, rng);
    Board b;
    b.build(*rec, fixtures::dealFaces(*rec, rng));
    for (int k = 0; k < 20; ++k) {
      const IVec2 a{rng.between(0, cols - 1), rng.between(0, rows - 1)};
      const IVec2 t{rng.between(0, cols - 1), rng.between(0, rows - 1)};
      if (a == t || !b.hasTile(a)) continue;
      const ConnectPath p = PathFinder::canMatch(&b, a, t);
      const bool joined = fixtures::baselineCanJoin(&b, a, t);
      if (p.empty()) {
        EXPECT_FALSE(joined) << "round " << round;
        ++none;
      } else {
        EXPECT_TRUE(isValidPath(&b, a, t, p)) << "round " << round;
        EXPECT_TRUE(joined) << "round " << round;
        ++paths;
      }
    }
  }
  EXPECT_GT(paths, 500);
  EXPECT_GT(none, 500);
}

TEST(EdgeGrid, EachEdgeTestLooksOnlyAtItsEdge) {
  struct Case {
    size_t index;
    bool top, bottom, left, right;
  };
  const Case cases[] = {
      {0, true, false, true, false},  {7, true, false, false, true},  {64, false, true, true, false},
      {71, false, true, false, true}, {27, false, false, false, false}, {40, false, false, true, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> grid(72, 0);
    grid[c.index] = 5;
    EXPECT_EQ(hasTileTop(grid), c.top) << c.index;
    EXPECT_EQ(hasTileBottom(grid), c.bottom) << c.index;
    EXPECT_EQ(hasTileMostLeft(grid), c.left) << c.index;
    EXPECT_EQ(hasTileMostRight(grid), c.right) << c.index;
  }
  // A short grid reads as empty where bytes are missing.
  EXPECT_FALSE(hasTileBottom(std::vector<uint8_t>(10, 1)));
}

}  // namespace
