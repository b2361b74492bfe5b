#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/frame_animation.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/progress_timer.h"
#include "engine/render/recording_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_batch_node.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/tree_dump.h"
#include "engine/test/fixtures.h"
#include "engine/test/harness.h"

using namespace engine;
namespace fx = engine::test::fixtures;

namespace {

SpriteFrameCache* frames() { return SpriteFrameCache::getInstance(); }
TextureCache* textures() { return Director::getInstance()->getTextureCache(); }

// One sheet with a plain, a trimmed and a rotated frame, and two loose files.
struct SpriteTest : ::testing::Test {
  void SetUp() override {
    fx::virtualSheet("res/ui", {{"ui/plain.png", {30, 20}},
                                {"ui/trimmed.png", {10, 8}, false, {24, 16}, {2, -1}},
                                {"ui/turned.png", {12, 6}, true},
                                {"ui/bar.png", {100, 10}}});
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("res/ui.plist"));
    fx::virtualFile("res/logo.png", fx::png(64, 32));
    fx::virtualFile("res/other.png", fx::png(8, 8));
  }
  test::Harness h;
};

}  // namespace

TEST_F(SpriteTest, AFrameSpriteTakesTheUntrimmedSizeAndShowsTheFrame) {
  Sprite* s = Sprite::createWithSpriteFrameName("ui/trimmed.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(24, 16));
  EXPECT_EQ(s->getTextureRect().size, Size(10, 8));
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(s->getSpriteFrame(), frames()->getSpriteFrameByName("ui/trimmed.png"));
  EXPECT_EQ(s->getTexture(), textures()->getTextureForKey("res/ui.png"));
  EXPECT_EQ(s->getResourceName(), "ui/trimmed.png");

  s->setSpriteFrame("ui/turned.png");
  EXPECT_EQ(s->getContentSize(), Size(12, 6));
  EXPECT_TRUE(s->isTextureRectRotated());
  EXPECT_EQ(s->getResourceName(), "ui/turned.png");

  logcap::setEcho(false);
  logcap::clear();
  s->setSpriteFrame("ui/unknown.png");
  EXPECT_EQ(logcap::lines().size(), 1u);
  EXPECT_EQ(s->getResourceName(), "ui/turned.png") << "an unknown frame changes nothing";
  logcap::setEcho(true);
}

TEST_F(SpriteTest, FileSpritesShowTheWholeTextureOrTheirRectangle) {
  Sprite* whole = Sprite::create("res/logo.png");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->getContentSize(), Size(64, 32));
  EXPECT_EQ(whole->getResourceName(), "res/logo.png");
  Sprite* part = Sprite::create("res/logo.png", {8, 4, 16, 12});
  EXPECT_EQ(part->getContentSize(), Size(16, 12));
  EXPECT_EQ(part->getTexture(), whole->getTexture());

  // Its frame can be shown again after another one (what restoring an original frame needs).
  RefPtr<SpriteFrame> original = part->getSpriteFrame();
  ASSERT_TRUE(original);
  part->setSpriteFrame("ui/plain.png");
  part->setSpriteFrame(original.get());
  EXPECT_EQ(part->getTextureRect(), Rect(8, 4, 16, 12));
  EXPECT_EQ(part->getContentSize(), Size(16, 12));
  EXPECT_EQ(part->getResourceName(), "res/logo.png");
  EXPECT_EQ(Sprite::create()->getSpriteFrame(), nullptr);

  // A sprite that showed nothing takes the whole texture; one that showed a rectangle keeps it.
  Sprite* empty = Sprite::create();
  EXPECT_EQ(empty->getContentSize(), Size(0, 0));
  empty->setTexture("res/other.png");
  EXPECT_EQ(empty->getContentSize(), Size(8, 8));
  part->setTexture(empty->getTexture());
  EXPECT_EQ(part->getTextureRect(), Rect(8, 4, 16, 12));

  whole->setFlippedX(true);
  EXPECT_TRUE(whole->isFlippedX());
  EXPECT_FALSE(whole->isFlippedY());
}

TEST_F(SpriteTest, SpritesThatCannotBeMadeAreNullAndLogOnce) {
  logcap::setEcho(false);
  fx::virtualFile("res/broken.png", Data::fromString("junk"));
  struct Case {
    const char* what;
    Sprite* (*make)();
  } cases[] = {
      {"missing file", [] { return Sprite::create("res/missing.png"); }},
      {"undecodable file", [] { return Sprite::create("res/broken.png"); }},
      {"unknown frame", [] { return Sprite::createWithSpriteFrameName("ui/missing.png"); }},
      {"no texture", [] { return Sprite::createWithTexture(nullptr); }},
      {"no frame", [] { return Sprite::createWithSpriteFrame(nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logcap::clear();
    EXPECT_EQ(c.make(), nullptr);
    EXPECT_EQ(logcap::lines().size(), 1u);
  }
  logcap::setEcho(true);
}

TEST_F(SpriteTest, HoldersAreCountedOnTheTexture) {
  Texture2D* t = textures()->getTextureForKey("res/ui.png");
  ASSERT_NE(t, nullptr);
  h.step();  // the new frames leave the autorelease pool
  unsigned base = t->refCount();  // the cache and the sheet's four frames
  EXPECT_EQ(base, 5u);
  {
    RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("ui/plain.png");
    EXPECT_EQ(t->refCount(), base + 1);
  }
  h.step();
  EXPECT_EQ(t->refCount(), base);
  frames()->removeSpriteFramesFromFile("res/ui.plist");
  EXPECT_EQ(t->refCount(), 1u) << "only the cache is left";
}

TEST_F(SpriteTest, BatchNodesKeepTextureAndCapacityAndReportForeignChildren) {
  SpriteBatchNode* batch = SpriteBatchNode::create("res/ui.png");
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->getCapacity(), 29);
  EXPECT_EQ(batch->getTexture(), textures()->getTextureForKey("res/ui.png"));
  EXPECT_EQ(batch->getAnchorPoint(), Vec2(0, 0));
  logcap::setEcho(false);
  logcap::clear();
  batch->addChild(Sprite::createWithSpriteFrameName("ui/plain.png"));
  EXPECT_TRUE(logcap::lines().empty());
  batch->addChild(Sprite::create("res/logo.png"), 0, "foreign");
  EXPECT_EQ(logcap::count("another texture"), 1u);
  EXPECT_EQ(batch->getChildrenCount(), 2) << "reported, not refused";
  logcap::setEcho(true);
  EXPECT_EQ(SpriteBatchNode::createWithTexture(batch->getTexture(), 6)->getCapacity(), 6);
}

TEST_F(SpriteTest, FrameAnimationsHoldFramesDelayLoopsAndRestoreFlag) {
  std::vector<SpriteFrame*> list = {frames()->getSpriteFrameByName("ui/plain.png"), nullptr,
                                    frames()->getSpriteFrameByName("ui/turned.png")};
  logcap::setEcho(false);
  FrameAnimation* a = FrameAnimation::create(list, 0.1f, 3);
  logcap::setEcho(true);
  ASSERT_EQ(a->getFrames().size(), 2u) << "a null frame is left out";
  EXPECT_FLOAT_EQ(a->getDuration(), 0.2f);
  EXPECT_EQ(a->getLoops(), 3u);
  EXPECT_FALSE(a->getRestoreOriginalFrame());
  a->setRestoreOriginalFrame(true);
  a->addFrame(frames()->getSpriteFrameByName("ui/bar.png"));
  a->setDelayPerUnit(-1);
  EXPECT_EQ(a->getDelayPerUnit(), 0.f);
  EXPECT_EQ(a->getFrames().size(), 3u);

  // What playing it does to a sprite, frame by frame.
  Sprite* s = Sprite::createWithSpriteFrameName("ui/trimmed.png");
  for (SpriteFrame* f : a->getFrames()) {
    s->setSpriteFrame(f);
    EXPECT_TRUE(s->isFrameDisplayed(f));
    EXPECT_EQ(s->getContentSize(), f->getOriginalSize());
  }
}

TEST_F(SpriteTest, NineSliceSpritesKeepPictureCapInsetsAndSize) {
  NineSliceSprite* empty = NineSliceSprite::create();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getSpriteFrame(), nullptr);
  EXPECT_EQ(empty->getOriginalSize(), Size(0, 0));

  const Rect insets(28, 20, 2, 2);
  NineSliceSprite* bar = NineSliceSprite::createWithSpriteFrameName("ui/trimmed.png", insets);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getContentSize(), Size(24, 16)) << "the untrimmed size until one is set";
  EXPECT_EQ(bar->getCapInsets(), insets);
  EXPECT_EQ(bar->getResourceName(), "ui/trimmed.png");
  EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
  bar->setPreferredSize({400, 46});
  bar->setSpriteFrame(frames()->getSpriteFrameByName("ui/bar.png"), {1, 1, 2, 2});
  EXPECT_EQ(bar->getContentSize(), Size(400, 46)) << "a size once set survives a new picture";
  EXPECT_EQ(bar->getOriginalSize(), Size(100, 10));
  EXPECT_EQ(bar->getCapInsets(), Rect(1, 1, 2, 2));
  EXPECT_EQ(bar->getResourceName(), "ui/bar.png");

  empty->setSpriteFrame(frames()->getSpriteFrameByName("ui/plain.png"));
  EXPECT_EQ(empty->getContentSize(), Size(30, 20));

  NineSliceSprite* fromFile = NineSliceSprite::create("res/logo.png", {10, 10, 4, 4});
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->getContentSize(), Size(64, 32));
  EXPECT_EQ(fromFile->getResourceName(), "res/logo.png");
  EXPECT_EQ(fromFile->getSpriteFrame()->getRect(), Rect(0, 0, 64, 32));

  logcap::setEcho(false);
  logcap::clear();
  EXPECT_EQ(NineSliceSprite::create("res/missing.png"), nullptr);
  EXPECT_EQ(NineSliceSprite::createWithSpriteFrameName("ui/missing.png"), nullptr);
  EXPECT_EQ(logcap::lines().size(), 2u);
  logcap::setEcho(true);

  std::string line = dumpTree(bar);
  EXPECT_NE(line.find("NineSliceSprite z=0 pos=(0,0) size=(400x46)"), std::string::npos) << line;
  EXPECT_NE(line.find("frame=\"ui/bar.png\" insets=(1,1,2x2)"), std::string::npos) << line;
}

TEST_F(SpriteTest, ProgressTimersClampPercentageAndKeepTheirSettings) {
  ProgressTimer* p = ProgressTimer::create(Sprite::createWithSpriteFrameName("ui/bar.png"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getContentSize(), Size(100, 10));
  EXPECT_EQ(p->getType(), ProgressTimer::Type::Radial);
  EXPECT_EQ(p->getMidpoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(p->getBarChangeRate(), Vec2(1, 1));
  EXPECT_EQ(p->getPercentage(), 0.f);
  EXPECT_FALSE(p->isReverseDirection());

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, float> clamps[] = {{50, 50}, {-5, 0}, {100, 100}, {140, 100}, {0.5f, 0.5f}, {nan, 0}};
  for (auto [in, out] : clamps) {
    p->setPercentage(in);
    EXPECT_EQ(p->getPercentage(), out) << "set " << in;
  }

  p->setType(ProgressTimer::Type::Bar);
  p->setMidpoint({0, 0.5f});
  p->setBarChangeRate({1, 0});
  p->setReverseDirection(true);
  EXPECT_EQ(p->getType(), ProgressTimer::Type::Bar);
  EXPECT_EQ(p->getMidpoint(), Vec2(0, 0.5f));
  EXPECT_EQ(p->getBarChangeRate(), Vec2(1, 0));
  EXPECT_TRUE(p->isReverseDirection());
  p->setMidpoint({-1, 2});
  EXPECT_EQ(p->getMidpoint(), Vec2(0, 1));

  p->setPercentage(25);
  std::string line = dumpTree(p);
  EXPECT_NE(line.find("type=bar percent=25 mid=(0,1) rate=(1,0) reverse=true frame=\"ui/bar.png\""),
            std::string::npos)
      << line;

  logcap::setEcho(false);
  EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
  logcap::setEcho(true);
}

TEST_F(SpriteTest, AProgressTimersSpriteFadesWithTheTimersParent) {
  ProgressTimer* p = ProgressTimer::create(Sprite::createWithSpriteFrameName("ui/bar.png"));
  RefPtr<Node> dialog = Node::create();
  dialog->setCascadeOpacityEnabled(true);
  dialog->addChild(p);
  dialog->setOpacity(128);
  EXPECT_EQ(p->getDisplayedOpacity(), 128);
  EXPECT_EQ(p->getSprite()->getDisplayedOpacity(), 128) << "the inner sprite is not a child, yet it fades";
  p->setOpacity(128);
  EXPECT_EQ(p->getSprite()->getOpacity(), 128);
  EXPECT_EQ(p->getSprite()->getDisplayedOpacity(), 64);
}

TEST_F(SpriteTest, TheRecordedDrawListFollowsLocalZArrivalAndGlobalZ) {
  RecordingRenderer rec;
  Director::getInstance()->setRenderer(&rec);
  auto* scene = Scene::create();
  auto sprite = [](const char* frame) { return Sprite::createWithSpriteFrameName(frame); };
  Node* panel = Node::create();
  scene->addChild(panel, 1);
  panel->addChild(sprite("ui/bar.png"), 2);
  panel->addChild(sprite("ui/plain.png"), -1);   // behind the panel's own drawing
  panel->addChild(sprite("ui/turned.png"), 2);  // same z, later: on top of bar
  scene->addChild(sprite("ui/trimmed.png"), 0);  // below the panel
  Sprite* hidden = sprite("ui/plain.png");
  hidden->setVisible(false);
  scene->addChild(hidden, 5);
  Sprite* topmost = Sprite::create("res/logo.png");
  topmost->setGlobalZOrder(10);
  scene->addChild(topmost, -3);  // first by local z, last by global z
  auto* bg = NineSliceSprite::createWithSpriteFrameName("ui/bar.png", {1, 1, 1, 1});
  scene->addChild(bg, -2);
  auto* ring = ProgressTimer::create(sprite("ui/turned.png"));
  scene->addChild(ring, 3);
  scene->addChild(NineSliceSprite::create(), 4);  // empty: nothing to draw

  h.runScene(scene);
  std::vector<std::string> want = {"ui/bar.png",     "ui/trimmed.png", "ui/plain.png", "ui/bar.png",
                                   "ui/turned.png",  "ui/turned.png",  "res/logo.png"};
  EXPECT_EQ(rec.resources(), want);
  EXPECT_EQ(rec.kinds(), (std::vector<std::string>{"nine-slice", "sprite", "sprite", "sprite", "sprite",
                                                   "progress", "sprite"}));
  EXPECT_EQ(rec.commands().back().globalZ, 10);
  EXPECT_EQ(rec.commands().back().node, topmost);

  // Each frame records afresh; the world transform and displayed opacity come along.
  panel->setPosition({100, 50});
  panel->setCascadeOpacityEnabled(true);
  panel->setOpacity(51);
  h.step();
  ASSERT_EQ(rec.commands().size(), want.size());
  const DrawCommand& bar = rec.commands()[3];
  EXPECT_EQ(bar.opacity, 51);
  Vec2 at = bar.transform.apply({0, 0});
  EXPECT_FLOAT_EQ(at.x, 100 - 50);  // anchor (0.5, 0.5) of a 100 x 10 sprite at the panel's origin
  EXPECT_FLOAT_EQ(at.y, 50 - 5);
  Director::getInstance()->setRenderer(nullptr);
}

TEST_F(SpriteTest, DumpsNameWhatASpriteShows) {
  Sprite* s = Sprite::create("res/logo.png");
  s->setName("logo");
  s->setFlippedY(true);
  std::string line = dumpTree(s);
  EXPECT_NE(line.find("Sprite \"logo\" z=0 pos=(0,0) size=(64x32) anchor=(0.5,0.5)"), std::string::npos) << line;
  EXPECT_NE(line.find("frame=\"res/logo.png\" flipY=true"), std::string::npos) << line;
}
