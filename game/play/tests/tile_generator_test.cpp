/*
 * Checks how a puzzle board is dealt and how a skin supplies its faces. The helpers build a board
 * in memory, TileGenerator::generate deals it from a seeded RandomSource, and faceCounts turns the
 * returned cells into tiles per face, so that pairs show up as even counts. The seeds are fixed,
 * which makes a run repeatable; where a draw has two outcomes, many seeds are tried and the set of
 * results is compared. Later tests call the generator's pool and TileDecorManager directly.
 */
#include "game/play/tile_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/base/log.h"
#include "engine/test/harness.h"
#include "engine/test/source_dir.h"
#include "game/play/tile_decor_manager.h"
#include "game/skins/skin_manager.h"

namespace {

// A board of cols x rows where `tile` says which cells hold a tile.
engine::RefPtr<PuzzleData> board(int cols, int rows, int typeCnt, const std::function<bool(int, int)>& tile) {
  // The RefPtr takes a reference of its own, so the one that came with new is given back at once;
  // otherwise the board would outlive its last holder.
  auto data = engine::RefPtr<PuzzleData>(new PuzzleData(typeCnt));
  data->release();
  data->cols = cols;
  data->rows = rows;
  // Cells are stored row by row and start as 0, no tile; cell (x, y) sits at x + cols * y, so on a
  // 4 x 2 board (1, 1) is index 5.
  data->layerData.assign(static_cast<size_t>(cols * rows), 0);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      if (tile(x, y)) data->layerData[static_cast<size_t>(x + cols * y)] = PuzzleData::kTileCell;
  return data;
}

engine::RefPtr<PuzzleData> fullBoard(int cols, int rows, int typeCnt) {
  return board(cols, rows, typeCnt, [](int, int) { return true; });
}

std::map<int, int> faceCounts(const std::vector<int>& cells) {
  std::map<int, int> counts;
  for (int face : cells)
    if (face != 0) ++counts[face];
  return counts;
}

class TileGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::test::HarnessConfig config;
    config.assetRoots = {engine::test::assetsDir()};
    harness = std::make_unique<engine::test::Harness>(config);
    // Some tests provoke log lines, which are captured for contains() but need not be echoed. The
    // echo is not part of the harness, so TearDown turns it back on itself.
    engine::logcap::setEcho(false);
  }
  void TearDown() override {
    harness.reset();
    engine::logcap::setEcho(true);
  }

  const TileSkin* tile(int i) { return &SkinManager::shared()->getTileSkins()[static_cast<size_t>(i)]; }

  std::unique_ptr<engine::test::Harness> harness;
};

TEST_F(TileGeneratorTest, TheSameSeedDealsTheSameFaces) {
  auto data = fullBoard(12, 12, 30);
  RandomSource a(42), b(42), c(43);
  const std::vector<int> first = TileGenerator::generate(data.get(), a);
  EXPECT_EQ(first, TileGenerator::generate(data.get(), b));
  EXPECT_NE(first, TileGenerator::generate(data.get(), c));
  // A second deal from the same source goes on from where the first left off.
  EXPECT_NE(first, TileGenerator::generate(data.get(), a));
}

TEST_F(TileGeneratorTest, EveryFaceCountDealsAnEvenNumberOfEachFace) {
  struct Board {
    const char* name;
    engine::RefPtr<PuzzleData> data;
  };
  // The type count of 1 does not matter here, as the inner loop overwrites it. The holes board
  // drops the cells where x and y agree modulo 4, 16 of 63, which leaves 47 tiles and so an odd
  // board.
  const Board boards[] = {
      {"2 tiles", fullBoard(2, 1, 1)},
      {"3 tiles", fullBoard(3, 1, 1)},
      {"4 tiles", fullBoard(2, 2, 1)},
      {"7 tiles", board(4, 2, 1, [](int x, int y) { return x + 4 * y < 7; })},
      {"10 tiles", fullBoard(5, 2, 1)},
      {"holes", board(9, 7, 1, [](int x, int y) { return (x * 3 + y) % 4 != 0; })},
      {"144 tiles", fullBoard(12, 12, 1)},
      {"32 x 32", fullBoard(32, 32, 1)},
  };
  for (const Board& b : boards) {
    std::vector<int> tileCells;
    for (int i = 0; i < b.data->cols * b.data->rows; ++i)
      if (b.data->layerData[static_cast<size_t>(i)] == PuzzleData::kTileCell) tileCells.push_back(i);
    const bool odd = tileCells.size() % 2 != 0;
    // The list reaches past both ends of the range 1 to 32. No more faces may appear than the
    // clamped count allows: one for -3 and 0, 32 for 40.
    for (int typeCnt : {-3, 0, 1, 2, 5, 16, 20, 30, 32, 40}) {
      b.data->typeCnt = typeCnt;
      RandomSource rng(static_cast<uint32_t>(typeCnt + 100));
      const std::vector<int> cells = TileGenerator::generate(b.data.get(), rng);
      const std::string what = std::string(b.name) + " typeCnt " + std::to_string(typeCnt);
      ASSERT_EQ(cells.size(), b.data->layerData.size()) << what;
      for (size_t i = 0; i < cells.size(); ++i) {
        const bool isTile = std::count(tileCells.begin(), tileCells.end(), static_cast<int>(i)) > 0;
        if (!isTile) {
          EXPECT_EQ(cells[i], 0) << what << " cell " << i;
        }
      }
      // Only the last tile cell of an odd board stays empty; every other gets a real face.
      for (size_t k = 0; k < tileCells.size(); ++k) {
        const int face = cells[static_cast<size_t>(tileCells[k])];
        if (odd && k + 1 == tileCells.size()) {
          EXPECT_EQ(face, 0) << what;
        } else {
          EXPECT_TRUE(face >= 1 && face <= 32) << what << " face " << face;
        }
      }
      const std::map<int, int> counts = faceCounts(cells);
      for (const auto& [face, count] : counts) EXPECT_EQ(count % 2, 0) << what << " face " << face;
      // An upper bound, since a small board has too few pairs to show all its faces: two tiles
      // hold one face even when the count is 32.
      EXPECT_LE(static_cast<int>(counts.size()), std::clamp(typeCnt, 1, 32)) << what;
    }
  }
}

TEST_F(TileGeneratorTest, PairsCycleThroughTheShuffledFaces) {
  // 144 tiles over 30 faces: 72 pairs, 12 faces with three pairs and 18 with two.
  auto big = fullBoard(12, 12, 30);
  RandomSource rng(7);
  std::vector<int> tally;
  for (const auto& [face, count] : faceCounts(TileGenerator::generate(big.get(), rng))) tally.push_back(count);
  std::sort(tally.begin(), tally.end());
  ASSERT_EQ(tally.size(), 30u);
  // The tally holds tiles, not pairs: two pairs are 4 tiles and three pairs are 6, and 18 * 4 + 12
  // * 6 gives the 144 tiles.
  EXPECT_EQ(std::count(tally.begin(), tally.end(), 4), 18);
  EXPECT_EQ(std::count(tally.begin(), tally.end(), 6), 12);

  // Ten tiles over twenty faces: five faces, one pair each.
  auto small = fullBoard(5, 2, 20);
  const std::map<int, int> five = faceCounts(TileGenerator::generate(small.get(), rng));
  EXPECT_EQ(five.size(), 5u);
  for (const auto& [face, count] : five) {
    EXPECT_EQ(count, 2);
    // Twenty faces of a 32-face skin: 1 to 20 or 13 to 32.
    EXPECT_TRUE(face >= 1 && face <= 32);
  }

  // One pair of one face: face 1 or face 32, by the coin.
  std::set<int> seen;
  for (uint32_t seed = 0; seed < 40; ++seed) {
    RandomSource r(seed);
    const std::map<int, int> pair = faceCounts(TileGenerator::generate(fullBoard(2, 1, 1).get(), r));
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_EQ(pair.begin()->second, 2);
    seen.insert(pair.begin()->first);
  }
  // Equality asks for both outcomes and no third one, which a single seed could not show.
  EXPECT_EQ(seen, (std::set<int>{1, 32}));
}

TEST_F(TileGeneratorTest, EmptyBoardsAndAnEmptyPoolDealNothing) {
  // A valid board without tiles still gets a full result, 6 * 4 = 24 zeros, whereas the refused
  // sizes below give an empty vector.
  auto none = board(6, 4, 10, [](int, int) { return false; });
  RandomSource rng(1);
  EXPECT_EQ(TileGenerator::generate(none.get(), rng), std::vector<int>(24, 0));

  // Sides the level loader refuses deal nothing at all.
  for (auto [cols, rows] : {std::pair{0, 5}, std::pair{-3, 4}, std::pair{33, 2}}) {
    auto refused = fullBoard(2, 2, 4);
    refused->cols = cols;
    refused->rows = rows;
    EXPECT_TRUE(TileGenerator::generate(refused.get(), rng).empty()) << cols << " x " << rows;
  }
  EXPECT_TRUE(engine::logcap::contains("cannot be dealt"));

  TileGenerator empty(none.get(), rng);
  empty.randomTilePool();
  EXPECT_TRUE(empty.getPool().empty());
  EXPECT_EQ(empty.fetchTypeFromPool(0), 0);
  EXPECT_EQ(empty.fetchTypeFromPool(4), 0);
}

TEST_F(TileGeneratorTest, AFaceThatLeftThePoolIsReplacedByAWeightedDraw) {
  auto data = fullBoard(4, 1, 1);
  RandomSource rng(3);
  TileGenerator gen(data.get(), rng);
  gen.randomTilePool();
  ASSERT_EQ(gen.getPool().size(), 1u);
  // The pool maps a face to the number of its tiles still to be dealt. The entry is copied out
  // here because the draws below lower its count and finally remove it.
  const auto [only, count] = *gen.getPool().begin();
  EXPECT_EQ(count, 4);
  ASSERT_FALSE(gen.getPool().count(5));
  // Face 5 is not in the pool, so the draw falls to the one face that is. Together with the next
  // call this takes two of the four tiles and leaves 2.
  EXPECT_EQ(gen.fetchTypeFromPool(5), only);
  EXPECT_EQ(gen.fetchTypeFromPool(only), only);
  EXPECT_EQ(gen.getPool().at(only), 2);
  // Face 0 is not in the pool either, so both calls draw from what is left. The count goes from 2
  // to 1, and then the entry disappears instead of staying with a count of 0.
  gen.fetchTypeFromPool(0);
  gen.fetchTypeFromPool(0);
  EXPECT_TRUE(gen.getPool().empty());
}

TEST_F(TileGeneratorTest, FramesAndDecorsComeFromTheActiveSkin) {
  TileDecorManager* decor = TileDecorManager::shared();
  EXPECT_EQ(decor->getTileRes(-1), "game/barrier.png");
  EXPECT_EQ(decor->getTileRes(-16), "game/barrier.png");
  EXPECT_EQ(decor->getTileRes(0), "tile/img_0.png");
  EXPECT_EQ(decor->getTileRes(7), "tile/img_7.png");
  EXPECT_EQ(decor->getTileBg(), "game/bg.png");

  std::set<std::vector<int>> choices;
  for (uint32_t seed = 0; seed < 20; ++seed) {
    RandomSource rng(seed);
    choices.insert(decor->randomDecors(20, rng));
  }
  std::vector<int> low, high;
  // Twenty consecutive faces out of 32 start either at 1 or at 32 - 20 + 1 = 13.
  for (int f = 1; f <= 20; ++f) low.push_back(f);
  for (int f = 13; f <= 32; ++f) high.push_back(f);
  EXPECT_EQ(choices, (std::set<std::vector<int>>{low, high}));

  RandomSource rng(5);
  EXPECT_EQ(decor->randomDecors(99, rng).size(), 32u);
  // The count is held between 1 and the number of faces, so 0 still gives one face and 99 gives
  // 32. A skin without faces is the exception and gives none.
  EXPECT_EQ(decor->randomDecors(0, rng).size(), 1u);
  TileSkin faceless;
  EXPECT_TRUE(decor->randomDecors(&faceless, 4, rng).empty());

  // Skin 0's groups cover every face; shoes leave face 10 out.
  EXPECT_TRUE(decor->isInGroup(1));
  EXPECT_FALSE(decor->isInGroup(33));
  // isInGroup takes no skin and asks the active one, so the two answers below depend on this call.
  tile(6)->apply();
  EXPECT_FALSE(decor->isInGroup(10));
  EXPECT_TRUE(decor->isInGroup(23));
}

TEST_F(TileGeneratorTest, GroupedDecorsTakeOneOfEveryGroupFirst) {
  TileDecorManager* decor = TileDecorManager::shared();
  const TileSkin* fish = tile(24);  // {1-16} {17-32}
  fish->apply();
  for (uint32_t seed = 0; seed < 10; ++seed) {
    RandomSource rng(seed);
    const std::vector<int> four = decor->randomDecorsWithGroup(fish, 4, rng);
    ASSERT_EQ(four.size(), 4u);
    auto group = [](int face) { return face <= 16 ? 0 : 1; };
    // The two groups take turns, and the second round repeats the order of the first: 3, 20, 9, 31
    // would pass. Which group leads is left open.
    EXPECT_NE(group(four[0]), group(four[1]));
    EXPECT_EQ(group(four[0]), group(four[2]));
    EXPECT_EQ(group(four[1]), group(four[3]));
    EXPECT_EQ(std::set<int>(four.begin(), four.end()).size(), 4u);
  }

  // Eight groups on the cup skin: the first eight faces come from eight different groups.
  const TileSkin* cup = tile(22);
  RandomSource rng(11);
  const std::vector<int> eight = decor->randomDecorsWithGroup(cup, 8, rng);
  ASSERT_EQ(eight.size(), 8u);
  std::set<size_t> groupsHit;
  for (int face : eight)
    for (size_t g = 0; g < cup->groups.size(); ++g)
      if (std::count(cup->groups[g].begin(), cup->groups[g].end(), face)) groupsHit.insert(g);
  EXPECT_EQ(groupsHit.size(), 8u);

  // A skin without groups: distinct faces; asking for more than it has gives all of them once.
  const TileSkin* vintage = tile(9);
  const std::vector<int> five = decor->randomDecorsWithGroup(vintage, 5, rng);
  EXPECT_EQ(std::set<int>(five.begin(), five.end()).size(), 5u);
  EXPECT_EQ(decor->randomDecorsWithGroup(vintage, 40, rng).size(), 32u);
  EXPECT_EQ(decor->randomDecorsWithGroup(fish, 40, rng).size(), 32u);
  // Unlike randomDecors, which raises 0 to one face, the grouped draw answers 0 with an empty
  // list.
  EXPECT_TRUE(decor->randomDecorsWithGroup(fish, 0, rng).empty());
}

}  // namespace
