#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/play/board.h"
#include "game/play/tests/board_fixtures.h"

namespace {

// The board as text, top row first: faces as digits and letters, '#' barrier, '.' empty.
std::vector<std::string> render(const Board& b) {
  std::vector<std::string> out;
  for (int y = b.rows() - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < b.cols(); ++x) {
      const int id = b.tileAt({x, y});
      if (b.isBarrier({x, y}))
        row += '#';
      else if (id < 0)
        row += '.';
      else {
        const int f = b.tile(id).type;
        row += static_cast<char>(f < 10 ? '0' + f : 'a' + (f - 10));
      }
    }
    out.push_back(row);
  }
  return out;
}

// Every tile's cell matches its grid slot and no tile lies on a barrier.
void expectConsistent(const Board& b) {
  int onBoard = 0;
  for (const BoardTile& t : b.tiles()) {
    if (!t.onBoard) continue;
    ++onBoard;
    EXPECT_EQ(b.tileAt(t.cell), t.id);
    EXPECT_FALSE(b.isBarrier(t.cell));
  }
  EXPECT_EQ(onBoard, b.tilesOnBoard());
}

std::vector<TilePair> literalPairs(Board& b) {
  std::vector<TilePair> out;
  const std::vector<int> order = b.tilesInGridOrder();
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (b.tile(order[i]).face() == b.tile(order[j]).face() &&
          PathFinder::canMatch(&b, b.tile(order[i]).cell, b.tile(order[j]).cell).isMatch())
        out.push_back({order[i], order[j]});
  return out;
}

TEST(BoardPairs, FastSearchListsExactlyThePairsThePathRuleJoins) {
  RandomSource rng(99);
  size_t total = 0;
  for (int round = 0; round < 200; ++round) {
    const int cols = rng.between(1, 14), rows = rng.between(1, 16);
    auto rec = fixtures::randomRecord(cols, rows, rng.between(0.1f, 1.f), rng.between(0.f, 0.25f),
                                      rng.between(1, 12), rng);
    Board b;
    b.build(*rec, fixtures::dealFaces(*rec, rng));
    const std::vector<TilePair> fast = b.autoFindMatchs();
    EXPECT_EQ(fast, literalPairs(b)) << "round " << round;
    EXPECT_EQ(b.checkResolvable(), !fast.empty());
    EXPECT_EQ(b.countPairs(3), static_cast<int>(std::min<size_t>(fast.size(), 3)));
    total += fast.size();
  }
  EXPECT_GT(total, 1000u);
}

TEST(BoardPairs, FourTilesThatSeeEachOtherGiveSixPairsInGridOrder) {
  Board b = fixtures::board({
      "1..1",
      "....",
      "1..1",
  });
  const std::vector<int> order = b.tilesInGridOrder();
  const std::vector<TilePair> expected = {{order[0], order[1]}, {order[0], order[2]}, {order[0], order[3]},
                                          {order[1], order[2]}, {order[1], order[3]}, {order[2], order[3]}};
  EXPECT_EQ(b.autoFindMatchs(), expected);
}

TEST(BoardPairs, TheMatchTestComparesFacesFirst) {
  Board b = fixtures::board({"1.2", "2.1"});
  EXPECT_TRUE(b.canMatch(b.tileAt({0, 0}), b.tileAt({2, 0})).empty());
  EXPECT_FALSE(b.canMatch(b.tileAt({0, 0}), b.tileAt({2, 1})).empty());
  // A tile whose removal began compares as face 0: two such tiles compare equal.
  b.markDismissed(b.tileAt({0, 0}));
  b.markDismissed(b.tileAt({2, 0}));
  EXPECT_FALSE(b.canMatch(b.tileAt({0, 0}), b.tileAt({2, 0})).empty());
}

struct MoveCase {
  const char* name;
  std::vector<std::string> before;
  int moveSet;
  MoveDir dir;
  std::vector<std::string> after;
  IVec2 m1{0, 0}, m2{0, 0};
};

TEST(BoardMoves, LinesCompactTowardsTheMoveAndStopAtBarriers) {
  const MoveCase cases[] = {
      {"left, two stretches", {"1.#.2.3"}, 0, MoveDir::Left, {"1.#23.."}},
      {"right, two stretches", {"1.#.2.3"}, 0, MoveDir::Right, {".1#..23"}},
      {"left, barrier in the first cell", {"#.1.2"}, 0, MoveDir::Left, {"#12.."}},
      {"right, barrier in the last cell", {"1.2.#"}, 0, MoveDir::Right, {"..12#"}},
      {"left, adjacent barriers", {"1.##.2"}, 0, MoveDir::Left, {"1.##2."}},
      {"up, stretches of a column", {"1", ".", "#", ".", "2"}, 0, MoveDir::Up, {"1", ".", "#", "2", "."}},
      {"down, stretches of a column", {"1", ".", "#", ".", "2"}, 0, MoveDir::Down, {".", "1", "#", ".", "2"}},
      {"up keeps the order", {".", "1", ".", "2", "."}, 0, MoveDir::Up, {"1", "2", ".", ".", "."}},
      {"whole board down", {"12.", "..3", "4.."}, 0, MoveDir::Down, {"...", "1..", "423"}},
      {"matched lines: one column", {"12.", "..3", "4.."}, 1, MoveDir::Down, {".2.", "1.3", "4.."}, {0, 1}, {0, 2}},
      {"matched lines: two rows", {"1.2", "..3", "4.."}, 1, MoveDir::Right, {".12", "..3", "..4"}, {0, 2}, {2, 0}},
      {"one cell left", {"1.23"}, 2, MoveDir::Left, {"123."}},
      {"one cell right", {"12.3"}, 2, MoveDir::Right, {".123"}},
      {"one cell up, barrier above", {"#", "1", "2"}, 2, MoveDir::Up, {"#", "1", "2"}},
      {"one cell down", {"1", "2", "."}, 2, MoveDir::Down, {".", "1", "2"}},
      {"halves move apart (up)", {".", "1", ".", "5", ".", "2", "."}, 3, MoveDir::Up, {"1", ".", ".", "5", ".", ".", "2"}},
      {"halves close (down)", {"1", ".", ".", "5", ".", ".", "2"}, 3, MoveDir::Down,
       {".", ".", "1", "5", "2", ".", "."}},
      {"upper rows left, lower rows right", {".1", "5.", ".2"}, 3, MoveDir::Left, {"1.", "5.", ".2"}},
      {"left half left, right half right", {".1.2."}, 4, MoveDir::Left, {"1...2"}},
      {"halves close (right)", {"1.5.2"}, 4, MoveDir::Right, {".152."}},
      {"left half columns up, right half down", {"...", "1.2", "..."}, 4, MoveDir::Up, {"1..", "...", "..2"}},
      {"move set 5 does nothing", {"1.2"}, 5, MoveDir::Left, {"1.2"}},
      {"direction 0 does nothing", {"1.2"}, 0, MoveDir::None, {"1.2"}},
      {"direction 7 does nothing", {"1.2"}, 0, static_cast<MoveDir>(7), {"1.2"}},
  };
  for (const MoveCase& c : cases) {
    Board b = fixtures::board(c.before);
    b.doMove(c.moveSet, c.dir, c.m1, c.m2);
    EXPECT_EQ(render(b), c.after) << c.name;
    expectConsistent(b);
  }
}

TEST(BoardMoves, TheMiddleLineOfAnOddBoardNeverMoves) {
  // 7 rows: row 3 belongs to neither half; 5 columns: column 2 belongs to neither half.
  const std::vector<std::string> tall = {".", ".", ".", "1", ".", ".", "."};
  const std::vector<std::string> wide = {"..1.."};
  for (MoveDir d : {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down}) {
    Board b = fixtures::board(tall);
    b.doMove(3, d, {}, {});
    EXPECT_EQ(render(b), tall);
    Board w = fixtures::board(wide);
    w.doMove(4, d, {}, {});
    EXPECT_EQ(render(w), wide);
  }
}

TEST(BoardMoves, SegmentMovesListEveryTileOneCellMovesOnlyTheMovedOnes) {
  Board b = fixtures::board({"12.3"});
  const std::vector<TileMove> seg = b.doMove(0, MoveDir::Left, {}, {});
  EXPECT_EQ(seg.size(), 3u);
  EXPECT_TRUE(std::all_of(seg.begin(), seg.end(), [](const TileMove& m) { return m.segment; }));
  Board c = fixtures::board({"12.3"});
  const std::vector<TileMove> one = c.doMove(2, MoveDir::Left, {}, {});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(one[0].segment);
  EXPECT_EQ(one[0].from, (IVec2{3, 0}));
  EXPECT_EQ(one[0].to, (IVec2{2, 0}));
}

// Two open cells side by side, everything else walled-in pockets.
const std::vector<std::string> kPockets = {
    "#######",
    "#1#1#.#",
    "#######",
    "#11.###",
    "#######",
};

std::multiset<std::pair<int, int>> occupied(const Board& b) {
  std::multiset<std::pair<int, int>> out;
  for (int id : b.tilesInGridOrder()) out.insert({b.tile(id).cell.x, b.tile(id).cell.y});
  return out;
}

TEST(BoardShuffle, PermutationKeepsTheOccupiedCellsAndRetriesUpToTwentyTimes) {
  RandomSource rng(5);
  // Only the two open cells can ever make a pair: one pair at most in every layout.
  Board enough = fixtures::board({"#######", "#1#1#.#", "#######", "#11####", "#######"});
  const auto cells = occupied(enough);
  int tries = 0;
  enough.refreshTiles(tries, 4, rng);
  EXPECT_EQ(tries, 0) << "with four tiles left one pair is enough";
  EXPECT_EQ(occupied(enough), cells);

  Board short_ = fixtures::board({"#######", "#1#1#.#", "#######", "#11####", "#######"});
  tries = 0;
  short_.refreshTiles(tries, 6, rng);
  EXPECT_EQ(tries, 20) << "21 layouts tried; the last stays";
  EXPECT_EQ(occupied(short_), cells);
  expectConsistent(short_);

  Board open = fixtures::board({"1.2", "...", "2.1"});
  tries = 0;
  open.refreshTiles(tries, 4, rng);
  EXPECT_EQ(tries, 0);
}

TEST(BoardShuffle, AlwaysEndsSolvableOrCleanly) {
  // Two faces on a board of walled-in pockets and a corridor of three cells: a tile in the
  // corridor can always be given its partner.
  const std::vector<std::string> corridor = {
      "#######",
      "#1#.#.#",
      "#######",
      "#1...##",
      "#######",
  };
  for (uint32_t seed = 0; seed < 200; ++seed) {
    RandomSource rng(seed);
    Board b = fixtures::board(corridor);
    b.changeTileTypes(2, rng);
    EXPECT_TRUE(b.checkResolvable()) << "seed " << seed;
    expectConsistent(b);
    EXPECT_EQ(b.tilesOnBoard(), 2);
  }
  // Nothing can ever meet: every layout walls the tiles in, and the shuffle still ends.
  const std::vector<std::string> walled = {
      "#######",
      "#1#.#.#",
      "#######",
      "#.#1#.#",
      "#######",
  };
  for (uint32_t seed = 0; seed < 20; ++seed) {
    RandomSource rng(seed);
    Board b = fixtures::board(walled);
    b.changeTileTypes(2, rng);
    EXPECT_FALSE(b.checkResolvable());
    expectConsistent(b);
  }
  // Random boards: the tiles are the same ones, on non-barrier cells, one per cell.
  RandomSource rng(77);
  for (int round = 0; round < 100; ++round) {
    auto rec = fixtures::randomRecord(rng.between(2, 12), rng.between(2, 16), rng.between(0.1f, 1.f),
                                      rng.between(0.f, 0.3f), rng.between(1, 20), rng);
    Board b;
    b.build(*rec, fixtures::dealFaces(*rec, rng));
    std::multiset<int> faces;
    for (int id : b.tilesInGridOrder()) faces.insert(b.tile(id).type);
    b.changeTileTypes(b.tilesOnBoard(), rng);
    std::multiset<int> after;
    for (int id : b.tilesInGridOrder()) after.insert(b.tile(id).type);
    EXPECT_EQ(after, faces);
    expectConsistent(b);
  }
}

TEST(BoardShuffle, EncircledAndPartners) {
  Board b = fixtures::board({
      ".#.",
      "#1#",
      "2#1",
  });
  EXPECT_TRUE(b.isEncircled(b.tileAt({1, 1})));
  EXPECT_FALSE(b.isEncircled(b.tileAt({0, 0}))) << "cells off the board never block";
  EXPECT_EQ(b.findSameTypeTile(b.tileAt({2, 0})), b.tileAt({1, 1}));
  EXPECT_EQ(b.findSameTypeTile(b.tileAt({0, 0})), -1);
}

TEST(BoardTools, OneToolPerFaceAndNeverOnAMatchedTile) {
  RandomSource rng(1);
  Board b = fixtures::board({"1122", "33.."});
  const int first = b.randomTileWithNoTool(false, rng);
  ASSERT_GE(first, 0);
  b.attachTool(first, ToolKind::Bomb, 10);
  EXPECT_TRUE(b.sameTypeTileHasTool(b.findSameTypeTile(first)));
  // Every tile of face 3 is matched and waiting: only face 1 or 2 remains for the next tool.
  for (int id : b.tilesInGridOrder())
    if (b.tile(id).type == 3) b.tile(id).matched = true;
  const int second = b.randomTileWithNoTool(false, rng);
  ASSERT_GE(second, 0);
  EXPECT_NE(b.tile(second).type, b.tile(first).type);
  EXPECT_NE(b.tile(second).type, 3);
  b.attachTool(second, ToolKind::Clear);
  EXPECT_EQ(b.randomTileWithNoTool(false, rng), -1);
  // Mini-event tiles are skipped when asked.
  Board e = fixtures::board({"11"});
  for (int id : e.tilesInGridOrder()) e.tile(id).miniEventTile = true;
  EXPECT_EQ(e.randomTileWithNoTool(true, rng), -1);
  EXPECT_GE(e.randomTileWithNoTool(false, rng), 0);
}

TEST(BoardTools, RocketAndWandPairs) {
  Board b = fixtures::board({"1121", "2233"});
  const int bombA = b.tileAt({0, 1}), bombB = b.tileAt({1, 1});
  b.attachTool(bombA, ToolKind::Bomb, 5);
  b.attachTool(bombB, ToolKind::Bomb, 5);
  // The first bomb's partner is the first other tile of its face in cell order: the second bomb.
  const std::vector<TilePair> wand = b.wandPairs();
  ASSERT_EQ(wand.size(), 1u);
  EXPECT_EQ(wand[0], (TilePair{bombA, bombB}));
  // Rocket pairs skip matched tiles.
  b.tile(b.tileAt({2, 0})).matched = true;
  for (const TilePair& p : b.findLeftPairs()) {
    EXPECT_FALSE(b.tile(p.first).matched || b.tile(p.second).matched);
    EXPECT_EQ(b.tile(p.first).face(), b.tile(p.second).face());
  }
  EXPECT_EQ(b.findLeftPairs().size(), 3u + 3u);  // faces 1 and 2: three tiles each; face 3: one left
}

TEST(BombClock, FiresAtZeroOnceWarnsOnceAndTurnsCritical) {
  BombClock zero;
  zero.start(0);
  EXPECT_EQ(zero.elapsed(0.016f), BombClock::Tick::Fired);
  EXPECT_EQ(zero.elapsed(0.016f), BombClock::Tick::Ignored);

  BombClock b;
  b.start(10);
  EXPECT_EQ(b.elapsed(7.9f), BombClock::Tick::Counting);
  EXPECT_EQ(b.elapsed(0.2f), BombClock::Tick::Warning);
  EXPECT_FALSE(b.critical);
  EXPECT_EQ(b.elapsed(0.2f), BombClock::Tick::Counting);
  EXPECT_EQ(b.elapsed(0.8f), BombClock::Tick::Counting);
  EXPECT_TRUE(b.critical);
  EXPECT_EQ(b.elapsed(5.f), BombClock::Tick::Fired);
  EXPECT_TRUE(b.triggered);
}

}  // namespace
