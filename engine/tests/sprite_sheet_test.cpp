#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/test/fixtures.h"
#include "engine/test/harness.h"

using namespace engine;
namespace fx = engine::test::fixtures;

namespace {

SpriteFrameCache* frames() { return SpriteFrameCache::getInstance(); }
TextureCache* textures() { return Director::getInstance()->getTextureCache(); }

std::string plist(const std::string& framesDict, const std::string& metadata) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>frames</key><dict>" +
         framesDict + "</dict>" + (metadata.empty() ? "" : "<key>metadata</key><dict>" + metadata + "</dict>") +
         "</dict></plist>";
}

struct Expected {
  const char* name;
  Rect rect;
  Vec2 offset;
  bool rotated;
  Size original;
};

struct FormatCase {
  const char* what;
  std::string frames;
  std::string metadata;
  std::vector<Expected> expected;
};

}  // namespace

TEST(SpriteSheet, EveryCommonFormatGivesRectsOffsetsRotationAndUntrimmedSizes) {
  const FormatCase cases[] = {
      {"format 0",
       "<key>trim.png</key><dict><key>x</key><integer>2</integer><key>y</key><integer>4</integer>"
       "<key>width</key><integer>10</integer><key>height</key><integer>12</integer>"
       "<key>offsetX</key><real>1.5</real><key>offsetY</key><real>-2</real>"
       "<key>originalWidth</key><integer>-16</integer><key>originalHeight</key><integer>20</integer></dict>"
       "<key>plain.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
       "<key>width</key><integer>3</integer><key>height</key><integer>5</integer></dict>",
       "<key>format</key><integer>0</integer>",
       {{"trim.png", {2, 4, 10, 12}, {1.5f, -2}, false, {16, 20}}, {"plain.png", {0, 0, 3, 5}, {}, false, {3, 5}}}},
      {"format 1",
       "<key>trim.png</key><dict><key>frame</key><string>{{2,4},{10,12}}</string>"
       "<key>offset</key><string>{1.5,-2}</string><key>sourceSize</key><string>{16,20}</string></dict>",
       "<key>format</key><integer>1</integer>",
       {{"trim.png", {2, 4, 10, 12}, {1.5f, -2}, false, {16, 20}}}},
      {"format 2",
       "<key>trim.png</key><dict><key>frame</key><string>{{2,4},{10,12}}</string>"
       "<key>offset</key><string>{1.5,-2}</string><key>rotated</key><false/>"
       "<key>sourceColorRect</key><string>{{1,2},{10,12}}</string><key>sourceSize</key><string>{16,20}</string></dict>"
       "<key>turned.png</key><dict><key>frame</key><string>{{20, 0}, {8, 30}}</string>"
       "<key>offset</key><string>{0,0}</string><key>rotated</key><true/>"
       "<key>sourceSize</key><string>{8,30}</string></dict>",
       "<key>format</key><integer>2</integer>",
       {{"trim.png", {2, 4, 10, 12}, {1.5f, -2}, false, {16, 20}}, {"turned.png", {20, 0, 8, 30}, {}, true, {8, 30}}}},
      {"format 3",
       "<key>trim.png</key><dict><key>textureRect</key><string>{{2,4},{10,12}}</string>"
       "<key>spriteOffset</key><string>{1.5,-2}</string><key>spriteSize</key><string>{10,12}</string>"
       "<key>spriteSourceSize</key><string>{16,20}</string><key>textureRotated</key><false/>"
       "<key>aliases</key><array><string>trim_alias.png</string></array></dict>"
       "<key>turned.png</key><dict><key>textureRect</key><string>{{20,0},{8,30}}</string>"
       "<key>spriteOffset</key><string>{0,1}</string><key>spriteSourceSize</key><string>{8,32}</string>"
       "<key>textureRotated</key><true/></dict>",
       "<key>format</key><integer>3</integer>",
       {{"trim.png", {2, 4, 10, 12}, {1.5f, -2}, false, {16, 20}},
        {"trim_alias.png", {2, 4, 10, 12}, {1.5f, -2}, false, {16, 20}},
        {"turned.png", {20, 0, 8, 30}, {0, 1}, true, {8, 32}}}},
      {"no metadata: the keys decide",
       "<key>trim.png</key><dict><key>frame</key><string>{{2,4},{10,12}}</string>"
       "<key>rotated</key><true/><key>sourceSize</key><string>{16,20}</string></dict>",
       "", {{"trim.png", {2, 4, 10, 12}, {}, true, {16, 20}}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::Harness h;
    std::string base = "sheets/s" + std::to_string(n++);
    fx::virtualFile(base + ".plist", plist(c.frames, c.metadata));
    fx::virtualFile(base + ".png", fx::png(64, 32));
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(base + ".plist"));
    EXPECT_EQ(frames()->frameCount(), c.expected.size());
    for (const auto& e : c.expected) {
      SCOPED_TRACE(e.name);
      SpriteFrame* f = frames()->getSpriteFrameByName(e.name);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->getRect(), e.rect);
      EXPECT_EQ(f->getOffset(), e.offset);
      EXPECT_EQ(f->isRotated(), e.rotated);
      EXPECT_EQ(f->getOriginalSize(), e.original);
      EXPECT_EQ(f->getTexture(), textures()->getTextureForKey(base + ".png"));
    }
  }
}

TEST(SpriteSheet, TheTextureIsTheOneTheMetadataNamesNextToThePlistElseThePlistsPng) {
  test::Harness h;
  const std::string oneFrame = "<key>f.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>";
  fx::virtualFile("ui/named.plist", plist(oneFrame, "<key>textureFileName</key><string>atlas.webp</string>"));
  fx::virtualFile("ui/atlas.webp", fx::webp(40, 8));
  fx::virtualFile("ui/named.png", fx::png(2, 2));  // not used: the metadata wins
  fx::virtualFile("ui/stale.plist", plist(oneFrame, "<key>textureFileName</key><string>gone.png</string>"));
  fx::virtualFile("ui/stale.png", fx::png(12, 8));

  ASSERT_TRUE(frames()->addSpriteFramesWithFile("ui/named.plist"));
  EXPECT_EQ(frames()->getSpriteFrameByName("f.png")->getTexture()->getPixelsWide(), 40);
  frames()->removeSpriteFramesFromFile("ui/named.plist");
  ASSERT_TRUE(frames()->addSpriteFramesWithFile("ui/stale.plist"));
  EXPECT_EQ(frames()->getSpriteFrameByName("f.png")->getTexture()->getPixelsWide(), 12);
  frames()->removeSpriteFramesFromFile("ui/stale.plist");
  ASSERT_TRUE(frames()->addSpriteFramesWithFile("ui/stale.plist", "ui/atlas.webp"));
  EXPECT_EQ(frames()->getSpriteFrameByName("f.png")->getTexture()->getPixelsWide(), 40) << "a texture given wins";
}

TEST(SpriteSheet, FixtureSheetsRoundTripWithTheirRotatedAndTrimmedFrames) {
  test::Harness h;
  fx::Sheet s = fx::virtualSheet("res/game", {{"tile/a.png", {10, 20}},
                                              {"tile/b.png", {6, 8}, true},
                                              {"tile/c.png", {4, 4}, false, {10, 12}, {1, -1}}});
  ASSERT_TRUE(frames()->addSpriteFramesWithFile("res/game.plist"));
  EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded("res/game.plist"));
  EXPECT_EQ(s.textureSize, Size(22, 20)) << "b takes 8 x 6 turned";
  SpriteFrame* b = frames()->getSpriteFrameByName("tile/b.png");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getRect(), s.rects[1]);
  EXPECT_TRUE(b->isRotated());
  EXPECT_EQ(b->getName(), "tile/b.png");
  SpriteFrame* c = frames()->getSpriteFrameByName("tile/c.png");
  EXPECT_EQ(c->getOriginalSize(), Size(10, 12));
  EXPECT_EQ(c->getOffset(), Vec2(1, -1));
  EXPECT_EQ(c->getTexture()->getContentSize(), Size(22, 20));
}

TEST(SpriteSheet, RemovingASheetRemovesExactlyTheFramesItStillOwns) {
  test::Harness h;
  fx::virtualSheet("a", {{"shared.png", {4, 4}}, {"only_a.png", {4, 4}}});
  fx::virtualSheet("b", {{"shared.png", {8, 8}}, {"only_b.png", {4, 4}}});
  ASSERT_TRUE(frames()->addSpriteFramesWithFile("a.plist"));
  ASSERT_TRUE(frames()->addSpriteFramesWithFile("b.plist"));  // takes "shared.png" over
  RefPtr<SpriteFrame> kept = frames()->getSpriteFrameByName("only_a.png");

  frames()->removeSpriteFramesFromFile("a.plist");
  EXPECT_FALSE(frames()->isSpriteFramesWithFileLoaded("a.plist"));
  EXPECT_EQ(frames()->getSpriteFrameByName("only_a.png"), nullptr);
  ASSERT_NE(frames()->getSpriteFrameByName("shared.png"), nullptr);
  EXPECT_EQ(frames()->getSpriteFrameByName("shared.png")->getRect().size, Size(8, 8));
  EXPECT_NE(frames()->getSpriteFrameByName("only_b.png"), nullptr);
  h.step();  // the autorelease pool lets go of new frames at the end of a frame
  EXPECT_EQ(kept->refCount(), 1u) << "a frame held elsewhere outlives its removal";
  EXPECT_NE(textures()->getTextureForKey("a.png"), nullptr) << "the texture is the texture cache's business";

  frames()->removeSpriteFramesFromFile("a.plist");  // not loaded: nothing happens
  frames()->removeSpriteFramesFromFile("b.plist");
  EXPECT_EQ(frames()->frameCount(), 0u);
}

TEST(SpriteSheet, ASheetThatCannotBeUsedAddsNoFramesAndLogsOnce) {
  test::Harness h;
  logcap::setEcho(false);
  const std::string oneFrame = "<key>f.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>";
  fx::virtualFile("x/no_texture.plist", plist(oneFrame, ""));
  fx::virtualFile("x/bad_texture.plist", plist(oneFrame, ""));
  fx::virtualFile("x/bad_texture.png", Data::fromString("junk"));
  fx::virtualFile("x/not_a_sheet.plist", "<plist version=\"1.0\"><array/></plist>");
  fx::virtualFile("x/not_xml.plist", "{{{");
  fx::virtualFile("x/format9.plist", plist(oneFrame, "<key>format</key><integer>9</integer>"));
  fx::virtualFile("x/format9.png", fx::png(4, 4));
  struct Case {
    const char* plist;
    size_t lines;
  } cases[] = {{"x/missing.plist", 1}, {"x/no_texture.plist", 1}, {"x/not_a_sheet.plist", 1},
               {"x/not_xml.plist", 1}, {"x/format9.plist", 1},
               // The picture's own line, then which sheet lost its frames.
               {"x/bad_texture.plist", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plist);
    logcap::clear();
    EXPECT_FALSE(frames()->addSpriteFramesWithFile(c.plist));
    EXPECT_EQ(logcap::lines().size(), c.lines);
    EXPECT_FALSE(frames()->isSpriteFramesWithFileLoaded(c.plist));
  }
  EXPECT_EQ(frames()->frameCount(), 0u);
  logcap::setEcho(true);
}

TEST(SpriteSheet, UnreadableFrameEntriesAreLeftOutWithOneLine) {
  test::Harness h;
  logcap::setEcho(false);
  fx::virtualFile("y/mixed.plist",
                  plist("<key>good.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>"
                        "<key>three.png</key><dict><key>frame</key><string>{{0,0},{4}}</string></dict>"
                        "<key>negative.png</key><dict><key>frame</key><string>{{0,0},{-4,4}}</string></dict>"
                        "<key>text.png</key><dict><key>frame</key><string>{{a,b},{c,d}}</string></dict>"
                        "<key>number.png</key><integer>3</integer>",
                        "<key>format</key><integer>2</integer>"));
  fx::virtualFile("y/mixed.png", fx::png(4, 4));
  logcap::clear();
  ASSERT_TRUE(frames()->addSpriteFramesWithFile("y/mixed.plist"));
  EXPECT_EQ(frames()->frameCount(), 1u);
  EXPECT_NE(frames()->getSpriteFrameByName("good.png"), nullptr);
  EXPECT_EQ(logcap::count("4 entries"), 1u);
  logcap::setEcho(true);
}

TEST(SpriteSheet, ANumberBeyondTheFloatRangeLeavesItsFrameOut) {
  test::Harness h;
  logcap::setEcho(false);
  fx::virtualFile("z/huge.plist",
                  plist("<key>good.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>"
                        "<key>huge.png</key><dict><key>frame</key><string>{{1e39,0},{4,4}}</string></dict>",
                        "<key>format</key><integer>2</integer>"));
  fx::virtualFile("z/huge.png", fx::png(4, 4));
  ASSERT_TRUE(frames()->addSpriteFramesWithFile("z/huge.plist"));
  EXPECT_EQ(frames()->frameCount(), 1u);
  EXPECT_EQ(frames()->getSpriteFrameByName("huge.png"), nullptr);
  logcap::setEcho(true);
}
