// Actions that act on sprites and progress timers: mirroring, percentages and frame animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/frame_animate.h"
#include "engine/base/log.h"
#include "engine/render/frame_animation.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"
#include "engine/test/fixtures.h"
#include "engine/test/harness.h"

using namespace engine;
namespace fx = engine::test::fixtures;

namespace {

SpriteFrame* frame(const std::string& name) { return SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }

// A running scene with a sprite showing "anim/start.png", and the frames "anim/0.png" .. "anim/3.png".
struct SpriteActions : ::testing::Test {
  void SetUp() override {
    fx::virtualSheet("res/anim", {{"anim/start.png", {40, 40}},
                                  {"anim/0.png", {10, 10}},
                                  {"anim/1.png", {11, 11}},
                                  {"anim/2.png", {12, 12}},
                                  {"anim/3.png", {13, 13}}});
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/anim.plist"));
    scene = Scene::create();
    sprite = Sprite::createWithSpriteFrameName("anim/start.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    h.runScene(scene);
  }

  FrameAnimation* animation(int frames, float delay, unsigned loops = 1, bool restore = false) {
    std::vector<SpriteFrame*> list;
    for (int i = 0; i < frames; ++i) list.push_back(frame("anim/" + std::to_string(i) + ".png"));
    FrameAnimation* a = FrameAnimation::create(list, delay, loops);
    a->setRestoreOriginalFrame(restore);
    return a;
  }

  test::Harness h;
  Scene* scene = nullptr;
  Sprite* sprite = nullptr;
};

}  // namespace

TEST_F(SpriteActions, FlipActionsMirrorASprite) {
  sprite->runAction(FlipX::create(true));
  sprite->runAction(FlipY::create(true));
  h.step();
  EXPECT_TRUE(sprite->isFlippedX());
  EXPECT_TRUE(sprite->isFlippedY());

  sprite->runAction(FlipX::create(true)->reverse());
  h.step();
  EXPECT_FALSE(sprite->isFlippedX());
  EXPECT_TRUE(sprite->isFlippedY());
}

TEST_F(SpriteActions, ProgressActionsDriveATimer) {
  ProgressTimer* timer = ProgressTimer::create(Sprite::createWithSpriteFrameName("anim/0.png"));
  ASSERT_NE(timer, nullptr);
  scene->addChild(timer);
  timer->setPercentage(20);
  timer->runAction(ProgressTo::create(1, 60));
  h.advance(0.5f);
  EXPECT_NEAR(timer->getPercentage(), 40, 0.1);
  h.advance(0.6f);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 60);
  EXPECT_EQ(timer->runningActionCount(), 0u);

  timer->runAction(ProgressFromTo::create(1, 100, 0));
  h.advance(0.25f);
  EXPECT_NEAR(timer->getPercentage(), 75, 0.1);
}

TEST_F(SpriteActions, FrameIndexFollowsFramesLoopsAndTheEnd) {
  struct Case {
    int frames;
    unsigned loops;
    float t;
    int index;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {4, 1, 0, 0},        {4, 1, 0.25f, 1},   {4, 1, 0.49f, 1},  {4, 1, 0.5f, 2},
      {4, 1, 0.999f, 3},   {4, 1, 1, 3},       // the end shows the last frame, not frame 0 again
      {3, 2, 1.f / 6, 1},  {3, 2, 0.5f, 0},    {3, 2, 0.84f, 2},  {3, 2, 1, 2},
      {2, 0, 0.5f, 1},     {2, 0, 1, 1},       // no loops plays once
      {4, 1, -0.5f, 0},    {4, 1, 1.5f, 3},    {4, 1, nan, 0},    // eases may overshoot
      {0, 1, 0.5f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.loops << " loops, t=" << c.t);
    FrameAnimate* a = FrameAnimate::create(animation(c.frames, 0.1f, c.loops));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->frameIndexAt(c.t), c.index);
    EXPECT_NEAR(a->getDuration(), c.frames * 0.1f * std::max(c.loops, 1u), 1e-6);
  }

  FrameAnimate* back = FrameAnimate::create(animation(3, 0.1f))->reverse();
  EXPECT_EQ(back->getAnimation()->getFrames().front(), frame("anim/2.png"));
  EXPECT_EQ(back->getDuration(), FrameAnimate::create(animation(3, 0.1f))->getDuration());

  logcap::clear();
  EXPECT_EQ(FrameAnimate::create(nullptr), nullptr);
  EXPECT_TRUE(logcap::contains("[FrameAnimate] no animation"));
}

TEST_F(SpriteActions, FrameAnimateShowsEachFrameInTime) {
  sprite->runAction(FrameAnimate::create(animation(4, 0.1f)));
  std::vector<std::string> shown;
  for (int i = 0; i < 9; ++i) {
    h.step(1, 0.05f);
    shown.push_back(sprite->getResourceName());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"anim/0.png", "anim/1.png", "anim/1.png", "anim/2.png", "anim/2.png",
                                             "anim/3.png", "anim/3.png", "anim/3.png", "anim/3.png"}));
  EXPECT_EQ(sprite->getContentSize(), Size(13, 13));
  EXPECT_EQ(sprite->runningActionCount(), 0u);

  // Frame boundaries that fall exactly on steps: the rounding of elapsed / duration must not
  // hold a frame back (here 0.05 / 0.15 lands just below a third).
  shown.clear();
  sprite->runAction(FrameAnimate::create(animation(3, 0.05f)));
  for (int i = 0; i < 3; ++i) {
    h.step(1, 0.05f);
    shown.push_back(sprite->getResourceName());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"anim/1.png", "anim/2.png", "anim/2.png"}));
}

TEST_F(SpriteActions, NoDelayEndsAtOnceOnTheLastFrame) {
  FrameAnimate* a = FrameAnimate::create(animation(3, 0));
  EXPECT_EQ(a->getDuration(), 0.f);
  sprite->runAction(a);
  h.step();
  EXPECT_EQ(sprite->getResourceName(), "anim/2.png");
  EXPECT_EQ(sprite->runningActionCount(), 0u);
}

TEST_F(SpriteActions, RestoreFlagPutsTheOriginalFrameBackOnStop) {
  // At the end.
  sprite->runAction(FrameAnimate::create(animation(2, 0.1f, 1, true)));
  h.step(1, 0.1f);
  EXPECT_EQ(sprite->getResourceName(), "anim/1.png");
  h.step(1, 0.1f);
  EXPECT_EQ(sprite->getResourceName(), "anim/start.png");
  EXPECT_EQ(sprite->getContentSize(), Size(40, 40));

  // When removed half-way.
  Action* running = sprite->runAction(FrameAnimate::create(animation(4, 0.1f, 1, true)));
  h.step(1, 0.1f);
  EXPECT_EQ(sprite->getResourceName(), "anim/1.png");
  sprite->stopAction(running);
  EXPECT_EQ(sprite->getResourceName(), "anim/start.png");

  // Without the flag the last frame stays.
  sprite->runAction(FrameAnimate::create(animation(2, 0.1f)));
  h.step(3, 0.1f);
  EXPECT_EQ(sprite->getResourceName(), "anim/1.png");
}

TEST_F(SpriteActions, FrameAnimateLeavesOtherNodesAlone) {
  Node* plain = Node::create();
  plain->setName("plain");
  scene->addChild(plain);
  logcap::clear();
  plain->runAction(FrameAnimate::create(animation(2, 0.1f, 1, true)));
  h.step(3, 0.1f);
  EXPECT_TRUE(logcap::contains("[FrameAnimate] \"plain\" is not a sprite"));
  EXPECT_EQ(plain->runningActionCount(), 0u);
}

TEST_F(SpriteActions, ASpriteDestroyedMidAnimationIsNotTouchedAgain) {
  // Removed without cleanup and let go: its destruction stops the action while the node is
  // no longer a sprite, and the restore must not reach it.
  Sprite* s = Sprite::createWithSpriteFrameName("anim/start.png");
  scene->addChild(s);
  s->runAction(FrameAnimate::create(animation(4, 0.1f, 1, true)));
  h.step(1, 0.1f);
  s->retain();
  s->removeFromParentAndCleanup(false);
  s->release();
  h.step(2, 0.1f);
  SUCCEED();
}
