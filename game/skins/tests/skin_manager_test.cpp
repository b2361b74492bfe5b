#include "game/skins/skin_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "skin_support.h"

namespace {

engine::SpriteFrameCache* frames() { return engine::Director::getInstance()->getSpriteFrameCache(); }
engine::TextureCache* textures() { return engine::Director::getInstance()->getTextureCache(); }

// Records what it is told and runs an optional step inside the call.
struct Recorder : SkinListener {
  int skinChanges = 0;
  int tileChanges = 0;
  std::function<void()> duringTileChange;
  void onSkinChanged() override { ++skinChanges; }
  void onTileChanged() override {
    ++tileChanges;
    if (duringTileChange) duringTileChange();
  }
};

class SkinManagerTest : public skins_test::EngineTest {
 protected:
  SkinManager& manager() { return *SkinManager::shared(); }
  const TileSkin* tile(int i) { return &manager().getTileSkins()[static_cast<size_t>(i)]; }
};

TEST_F(SkinManagerTest, AFreshStartActivatesTheFirstSkinsAndStoresThem) {
  EXPECT_FALSE(h().settings().hasKey("tileSkin"));
  SkinManager& m = manager();
  EXPECT_EQ(m.getActiveGameSkin(), &m.getGameSkins()[0]);
  EXPECT_EQ(m.getActiveTileSkin(), tile(0));
  EXPECT_TRUE(m.getActiveGameSkin()->isActive());
  EXPECT_TRUE(tile(0)->isActive());
  EXPECT_FALSE(tile(1)->isActive());
  EXPECT_EQ(m.skinPuzzleId, -1);
  EXPECT_EQ(Settings::getInt(Settings::kGameSkin, -1), 0);
  EXPECT_EQ(Settings::getInt(Settings::kTileSkin, -1), 0);
  // The art of both is in the caches, with its real sizes.
  ASSERT_NE(frames()->getSpriteFrameByName("tile/img_32.png"), nullptr);
  EXPECT_EQ(frames()->getSpriteFrameByName("tile/img_32.png")->getOriginalSize(), engine::Size(16, 16));
  ASSERT_NE(frames()->getSpriteFrameByName("game/bg.png"), nullptr);
  engine::Texture2D* bg = textures()->getTextureForKey("skin/0/bg.png");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getPixelsWide(), 75);
  EXPECT_EQ(bg->getPixelsHigh(), 133);
}

class StoredTileSkin : public SkinManagerTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(StoredTileSkin, IsRestoredOrCorrectedAndWrittenBack) {
  const auto [stored, expected] = GetParam();
  Settings::set(Settings::kTileSkin, stored);
  Settings::set(Settings::kGameSkin, stored);
  EXPECT_EQ(manager().getActiveTileSkin(), tile(expected));
  EXPECT_EQ(Settings::getInt(Settings::kTileSkin, -9), expected);
  EXPECT_EQ(Settings::getInt(Settings::kGameSkin, -9), 0);
  EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded(tile(expected)->sheet()));
}

INSTANTIATE_TEST_SUITE_P(Values, StoredTileSkin,
                         ::testing::Values(std::pair{31, 0}, std::pair{-1, 0}, std::pair{30, 30}, std::pair{7, 7}));

TEST_F(SkinManagerTest, ASwitchUnloadsTheOldArtBeforeTheListenersSeeTheNewSkin) {
  SkinManager& m = manager();
  const TileSkin* a = tile(0);
  const TileSkin* b = tile(24);
  Recorder r;
  bool oldGone = false, newIn = false, activeSet = false;
  int storedIndex = -1;
  r.duringTileChange = [&] {
    oldGone = !frames()->isSpriteFramesWithFileLoaded(a->sheet()) && !textures()->getTextureForKey(a->texture());
    newIn = frames()->isSpriteFramesWithFileLoaded(b->sheet()) && frames()->getSpriteFrameByName("tile/img_1.png");
    activeSet = m.getActiveTileSkin() == b;
    storedIndex = Settings::getInt(Settings::kTileSkin, -1);
  };
  m.addListener(&r);
  b->apply();
  EXPECT_EQ(r.tileChanges, 1);
  EXPECT_EQ(r.skinChanges, 0);
  EXPECT_TRUE(oldGone);
  EXPECT_TRUE(newIn);
  EXPECT_TRUE(activeSet);
  EXPECT_EQ(storedIndex, 24);
  EXPECT_EQ(m.getIndex(b), 24);

  // The active skin again: nobody told, nothing written.
  Settings::set(Settings::kTileSkin, 3);
  b->apply();
  m.setActive(m.getActiveGameSkin());
  EXPECT_EQ(r.tileChanges, 1);
  EXPECT_EQ(r.skinChanges, 0);
  EXPECT_EQ(Settings::getInt(Settings::kTileSkin, -1), 3);

  // Records that are not in the catalogue change nothing.
  TileSkin foreignTile = *b;
  GameSkin foreignGame = m.getGameSkins()[0];
  m.setActive(&foreignTile);
  m.setActive(&foreignGame);
  EXPECT_EQ(m.getIndex(&foreignTile), -1);
  EXPECT_EQ(m.getActiveTileSkin(), b);
  EXPECT_EQ(m.getActiveGameSkin(), &m.getGameSkins()[0]);
  EXPECT_EQ(r.tileChanges, 1);
  m.removeListener(&r);
}

TEST_F(SkinManagerTest, EverySkinOfTheCatalogueLoadsItsSheetWithAllFaces) {
  SkinManager& m = manager();
  for (int i = 30; i >= 0; --i) {
    const TileSkin* s = tile(i);
    s->apply();
    ASSERT_EQ(m.getActiveTileSkin(), s);
    ASSERT_TRUE(frames()->isSpriteFramesWithFileLoaded(s->sheet())) << s->path;
    for (int face = 1; face <= 32; ++face) {
      engine::SpriteFrame* f = frames()->getSpriteFrameByName(s->getTileRes(face));
      ASSERT_NE(f, nullptr) << s->path << " " << face;
      EXPECT_EQ(f->getTexture(), textures()->getTextureForKey(s->texture()));
      EXPECT_EQ(f->getRect().size, engine::Size(16, 16));
    }
    EXPECT_NE(frames()->getSpriteFrameByName(s->getTileBg()), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("tile/img_33.png"), nullptr);
    // One sheet in the caches at a time.
    EXPECT_EQ(frames()->frameCount(), 33u) << s->path;
  }
  EXPECT_FALSE(engine::logcap::contains("plist"));
}

TEST_F(SkinManagerTest, ASwitchTellsEveryListenerOnceEvenWhenOneRemovesItself) {
  SkinManager& m = manager();
  Recorder first, leaving, last;
  leaving.duringTileChange = [&] { m.removeListener(&leaving); };
  m.addListener(&first);
  m.addListener(&leaving);
  m.addListener(&last);
  tile(5)->apply();
  EXPECT_EQ(first.tileChanges, 1);
  EXPECT_EQ(leaving.tileChanges, 1);
  EXPECT_EQ(last.tileChanges, 1);
  tile(6)->apply();
  EXPECT_EQ(first.tileChanges, 2);
  EXPECT_EQ(leaving.tileChanges, 1);
  EXPECT_EQ(last.tileChanges, 2);

  // A listener removed by an earlier one during the same switch is not called any more.
  auto* doomed = new Recorder();
  first.duringTileChange = [&] {
    m.removeListener(doomed);
    delete doomed;
    doomed = nullptr;
  };
  m.addListener(doomed);
  tile(7)->apply();
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(last.tileChanges, 3);
  m.removeListener(&first);
  m.removeListener(&last);
}

TEST_F(SkinManagerTest, AListenerAddedTwiceIsToldTwiceUntilRemovedOnce) {
  SkinManager& m = manager();
  Recorder r;
  m.addListener(&r);
  m.addListener(&r);
  tile(1)->apply();
  EXPECT_EQ(r.tileChanges, 2);
  m.removeListener(&r);
  tile(2)->apply();
  EXPECT_EQ(r.tileChanges, 3);
  m.removeListener(&r);
  m.removeListener(&r);  // absent: nothing
  tile(3)->apply();
  EXPECT_EQ(r.tileChanges, 3);
}

TEST_F(SkinManagerTest, WeightedChoiceFollowsTheTable) {
  SkinManager& m = manager();
  int total = 0;
  std::map<int, int> perSkin;
  for (const auto& [skin, weight] : kTileSkinWeights) {
    EXPECT_GT(weight, 0);
    total += weight;
    perSkin[skin] += weight;
  }
  EXPECT_EQ(kTileSkinWeights.size(), 53u);
  EXPECT_EQ(total, 100);
  for (int skin = 0; skin < 31; ++skin) {
    int expected = 3;
    if (skin == 16 || skin == 19) expected = 0;
    if (skin == 30) expected = 5;
    for (int four : {3, 6, 10, 11, 13, 18, 20, 24, 25, 26, 28})
      if (skin == four) expected = 4;
    EXPECT_EQ(perSkin[skin], expected) << skin;
  }

  const std::pair<int, int> samples[] = {{0, 0}, {54030, 24}, {99, 23}, {100, 0}, {-7, 0}, {30, 24}, {69, 2},
                                         {98, 23}, {97, 21}, {3, 28}, {8, 30}, {2147483647, 11}};
  for (const auto& [n, skin] : samples) EXPECT_EQ(m.randomTileSkin(n), tile(skin)) << n;

  // Every c lands on the skin its weight is counted for; 16 and 19 never come up.
  std::map<int, int> hits, weighted;
  for (int n = 0; n < 100; ++n) ++hits[m.getIndex(m.randomTileSkin(n))];
  for (const auto& [skin, weight] : perSkin)
    if (weight > 0) weighted[skin] = weight;
  EXPECT_EQ(hits, weighted);
  EXPECT_EQ(hits.count(16), 0u);
  EXPECT_EQ(hits.count(19), 0u);
}

}  // namespace
