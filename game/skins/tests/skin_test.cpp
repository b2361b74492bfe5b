#include "game/skins/skin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

using nlohmann::json;

namespace {

std::vector<int> members(const TileSkin& skin) {
  std::vector<int> all;
  for (const auto& g : skin.groups) all.insert(all.end(), g.begin(), g.end());
  std::sort(all.begin(), all.end());
  return all;
}

TEST(SkinCatalogue, OneGameSkinAndThirtyOneTileSkinsInOrder) {
  const std::vector<GameSkin> games = makeGameSkinCatalogue();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].path, "skin/0/");
  EXPECT_EQ(games[0].getGameBg(), "skin/0/bg_game.xml");

  const std::vector<TileSkin> tiles = makeTileSkinCatalogue();
  ASSERT_EQ(tiles.size(), 31u);
  const char* names[] = {"cake",      "fruit",    "flower", "sport",  "car",       "furniture", "shoes",  "suits",
                         "music",     "vintage",  "tools",  "sea",    "butterfly", "japan",     "cosmetic",
                         "universe",  "halloween", "poker", "birds",  "christmas", "socks",     "umbrella",
                         "cup",       "bag",      "fish",   "toy",    "summer",    "jewelry",   "emoji",
                         "outdoor",   "animals"};
  for (size_t i = 0; i < tiles.size(); ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "res/tiles/%02zu_%s", i + 1, names[i]);
    EXPECT_EQ(tiles[i].path, path);
    EXPECT_EQ(tiles[i].getTileCount(), 32) << path;
    EXPECT_TRUE(tiles[i].isAvailable());
    EXPECT_EQ(tiles[i].sheet(), std::string(path) + ".plist");
    EXPECT_EQ(tiles[i].texture(), std::string(path) + ".png");
  }
  EXPECT_EQ(tiles[16].path, "res/tiles/17_halloween");
}

TEST(SkinCatalogue, GroupCountsAndMemberSumsMatchTheTable) {
  const std::vector<TileSkin> tiles = makeTileSkinCatalogue();
  const size_t groupCounts[31] = {6, 6, 8, 9, 7, 9, 8, 8, 12, 0, 3, 8, 8, 0, 8, 8, 6, 2, 9, 6, 9, 9, 8, 7, 2, 2, 2, 2, 2, 2, 2};
  std::vector<int> all32;
  for (int f = 1; f <= 32; ++f) all32.push_back(f);
  for (size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(tiles[i].groups.size(), groupCounts[i]) << i;
    for (const auto& g : tiles[i].groups) EXPECT_TRUE(std::is_sorted(g.begin(), g.end())) << i;
    const std::vector<int> m = members(tiles[i]);
    switch (i) {
      case 6: {  // shoes: face 23 in two groups, face 10 in none
        EXPECT_EQ(m.size(), 32u);
        EXPECT_EQ(std::count(m.begin(), m.end(), 23), 2);
        EXPECT_EQ(std::count(m.begin(), m.end(), 10), 0);
        break;
      }
      case 9:
      case 13:  // vintage and japan store no groups
        EXPECT_TRUE(m.empty()) << i;
        break;
      case 10:  // tools name 15 faces
        EXPECT_EQ(m, (std::vector<int>{1, 5, 7, 10, 12, 14, 15, 17, 18, 21, 23, 24, 25, 26, 29}));
        break;
      case 17:  // poker names 1 to 24
        EXPECT_EQ(m, std::vector<int>(all32.begin(), all32.begin() + 24));
        break;
      default:
        EXPECT_EQ(m, all32) << i;
    }
  }
  // Samples read straight off the table.
  EXPECT_EQ(tiles[3].groups[0], (std::vector<int>{1, 2, 3, 4, 9}));
  EXPECT_EQ(tiles[8].groups[7], (std::vector<int>{13, 17, 19, 20, 23, 25, 29}));
  EXPECT_EQ(tiles[12].groups[6], (std::vector<int>{23, 24, 25, 31}));
  EXPECT_EQ(tiles[24].groups[1].front(), 17);
  EXPECT_EQ(tiles[24].groups[1].back(), 32);
}

TEST(SkinRecords, FrameNamesAreFormattedWithoutARangeTest) {
  TileSkin skin;
  EXPECT_EQ(skin.getTileRes(0), "tile/img_0.png");
  EXPECT_EQ(skin.getTileRes(33), "tile/img_33.png");
  EXPECT_EQ(skin.getTileRes(-2), "tile/img_-2.png");
  EXPECT_EQ(skin.getTileBg(), "game/bg.png");
  EXPECT_FALSE(skin.isAvailable());
}

TEST(SkinRecords, ReadersKeepTheDefaultForEveryUnusableValue) {
  struct Case {
    const char* json;
    int tileCount;
    const char* path;
    size_t groups;
  };
  const Case cases[] = {
      {R"({"tileCount": 32, "path": "res/a", "groups": [[1, 2], [3]]})", 32, "res/a", 2},
      {R"({"path": "res/a", "groups": [[1]]})", 0, "res/a", 1},
      {R"({"tileCount": "32", "path": "res/a"})", 0, "res/a", 0},
      {R"({"tileCount": 1e300, "path": "res/a"})", 0, "res/a", 0},
      {R"({"tileCount": 32, "groups": null, "path": "res/a"})", 32, "res/a", 0},
      {R"({"tileCount": 32, "groups": 7})", 32, "", 0},
      {R"({"tileCount": 32, "groups": {"a": [1]}})", 32, "", 0},
      {R"({"tileCount": 32, "groups": [[1, 1e20]]})", 32, "", 0},
      {R"({"tileCount": 32, "path": 12})", 32, "", 0},
      {R"([1, 2, 3])", 0, "", 0},
      {R"("res/a")", 0, "", 0},
  };
  for (const Case& c : cases) {
    TileSkin skin;
    from_json(json::parse(c.json), skin);
    EXPECT_EQ(skin.tileCount, c.tileCount) << c.json;
    EXPECT_EQ(skin.path, c.path) << c.json;
    EXPECT_EQ(skin.groups.size(), c.groups) << c.json;
    EXPECT_EQ(skin.isAvailable(), c.tileCount > 0) << c.json;
  }

  // A value that cannot be taken keeps what the record had.
  TileSkin kept;
  kept.path = "res/kept";
  kept.groups = {{4}};
  from_json(json::parse(R"({"path": false, "groups": "x"})"), kept);
  EXPECT_EQ(kept.path, "res/kept");
  EXPECT_EQ(kept.groups, (std::vector<std::vector<int>>{{4}}));

  GameSkin game;
  from_json(json::parse(R"({"path": 3})"), game);
  EXPECT_EQ(game.path, "");
  from_json(json::parse(R"({"path": "skin/9/"})"), game);
  EXPECT_EQ(game.getGameBg(), "skin/9/bg_game.xml");
  from_json(json::parse("null"), game);
  EXPECT_EQ(game.path, "skin/9/");
}

}  // namespace
