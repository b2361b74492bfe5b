// The chapter map over a world list of its own: worlds of 6, 5 and 0 puzzles, and no world
// pictures at all. The map opens, its pages build, and the piece sequence still ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/progression/jigsaw_cell_finish_dialog.h"
#include "game/progression/tests/map/map_support.h"
#include "levelgen.h"

namespace {

using nlohmann::json;

class OddWorldsTest : public map_test::MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // The shipped assets without their world list and pictures, then a list of three worlds.
    namespace fs = std::filesystem;
    const fs::path root = h.writablePath("assets");
    for (const auto& e : fs::recursive_directory_iterator(engine::test::assetsDir())) {
      const fs::path rel = fs::relative(e.path(), engine::test::assetsDir());
      const std::string top = rel.begin()->string();
      if (top == "worlds" || top == "data") continue;
      if (e.is_directory())
        fs::create_directories(root / rel);
      else
        fs::copy_file(e.path(), root / rel, fs::copy_options::overwrite_existing);
    }
    const std::pair<int, int> sizes[] = {{6, 1}, {5, 1}, {0, 0}};
    json worlds = json::array();
    std::vector<levelgen::Entry> pkg;
    int puzzle = 1;
    for (int w = 0; w < 3; ++w) {
      worlds.push_back({{"id", w + 1}, {"name", {{"en", "W" + std::to_string(w + 1)}}}, {"packageIdx", 0},
                        {"attr", {{"w", sizes[w].first}, {"h", sizes[w].second}}}});
      json list = json::array();
      for (int i = 0; i < sizes[w].first * sizes[w].second; ++i, ++puzzle) {
        list.push_back({{"id", puzzle}});
        pkg.push_back({"p" + std::to_string(puzzle),
                       levelgen::msgpack({{"w", 2}, {"h", 1}, {"typeCnt", 1}, {"base", {1, 1}}})});
      }
      pkg.push_back({"f" + std::to_string(w + 1), levelgen::msgpack(list)});
    }
    std::string error;
    ASSERT_TRUE(levelgen::writeFile(root.string(), {"data/folders.bin", {{"folders", levelgen::msgpack(worlds)}}, false, {}}, error)) << error;
    ASSERT_TRUE(levelgen::writeFile(root.string(), {"data/pkg_0.bin", pkg, false, {}}, error)) << error;
    h.files().setSearchPaths({root.string() + "/"});
  }
};

TEST_F(OddWorldsTest, SmallAndEmptyWorldsAndMissingPicturesStillRunThePieceSequence) {
  ASSERT_EQ(WorldManager::shared()->getTotalWorldCount(), 3);
  progressTo(6);  // the first world's last level: its piece completes it
  pending(true);
  const int coins = CoinManager::shared()->getCoins();
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->getPager()->getItems().size(), 4u);
  for (int i = 0; i < 4; ++i) ASSERT_NE(page(map, i), nullptr);
  EXPECT_EQ(page(map, 0)->side(), 1);
  EXPECT_EQ(page(map, 1)->side(), 1);  // five puzzles: still a grid of one
  map->showJigsawAnim(0);
  EXPECT_EQ(storedCoins(), coins + 50);
  ASSERT_TRUE(h.runUntil([&] { return find<zorva::DialogBase>() != nullptr; }, 10));
  // The boxes of a finished world of six puzzles: the smallest values.
  if (auto* d = find<zorva::DialogBase>()) {
    h.advance(3);
    d->dismiss();
  }
  h.advance(3);
  EXPECT_TRUE(engine::logcap::contains("worlds/1.webp"));
  h.settle(10);
  EXPECT_FALSE(map->sequenceRunning());
  EXPECT_EQ(storedCount(kJigsaw), 0);
}

}  // namespace
