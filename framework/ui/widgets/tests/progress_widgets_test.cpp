#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/tween.h"
#include "engine/render/clipping_node.h"
#include "engine/render/color_layer.h"
#include "engine/render/draw_node.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/test/fixtures.h"
#include "engine/text/label.h"
#include "framework/ui/widgets/external_calls.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "widget_test_support.h"

namespace fx = engine::test::fixtures;
using engine::Color4F;
using engine::Vec2;
using zorva::CircularProgress;
using zorva::ScoreController;

namespace {

class ProgressWidgetsTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fx::virtualSheet("widgets", {{"game/progress_bg.png", {60, 46}},
                                 {"game/progress_stencil.png", {60, 46}},
                                 {"game/progress_bar.png", {60, 46}},
                                 {"ring.png", {100, 100}}});
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("widgets.plist"));
  }

  engine::Label* label() {
    engine::Label* l = offStageLabel();
    scene()->addChild(l);
    return l;
  }
  static engine::Label* offStageLabel() { return engine::Label::createWithSystemFont("", "", 24); }
  static std::function<float(float)> linear() { return engine::tween::linear; }
};

TEST_F(ProgressWidgetsTest, ACounterCountsUpFrameByFrameToItsTarget) {
  engine::Label* text = label();
  ScoreController* counter = ScoreController::create(text);
  ASSERT_NE(counter, nullptr);
  counter->setScore(0);
  EXPECT_EQ(text->getString(), "0");

  EXPECT_FLOAT_EQ(counter->increaseTo(30, linear()), 0.5f);
  std::vector<std::string> shown;
  for (int frame = 0; frame < 32; ++frame) {
    h().step();
    shown.push_back(text->getString());
  }
  EXPECT_EQ(shown.front(), "0") << "the first frame shows the start";
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(std::stoi(shown[i - 1]), std::stoi(shown[i])) << i;
  EXPECT_NEAR(std::stoi(shown[15]), 15, 1) << "halfway at a quarter second";
  EXPECT_LT(std::stoi(shown[28]), 30) << "the count takes its half second";
  EXPECT_EQ(shown[30], "30") << "the last frame shows exactly the target";
  EXPECT_EQ(shown[31], "30");

  counter->increaseTo(10, linear());
  h().advance(1.0f);
  EXPECT_EQ(text->getString(), "30") << "it only counts upward";
  counter->setScore(10);
  EXPECT_EQ(text->getString(), "10");

  // The length of a count: a sixtieth of a second per unit, clamped.
  struct Case {
    int rise;
    float minDuration;
    float seconds;
  };
  for (Case c : {Case{30, 0.2f, 0.5f}, Case{6, 0.2f, 0.2f}, Case{1000, 0.2f, 0.6f}, Case{6, 0.5f, 0.5f}}) {
    counter->setScore(0);
    counter->minDuration = c.minDuration;
    EXPECT_FLOAT_EQ(counter->increaseBy(c.rise, linear()), c.seconds) << c.rise;
  }
}

TEST_F(ProgressWidgetsTest, ACounterMadeBeforeItsLabelIsOnStageShowsOnEnter) {
  engine::Label* text = offStageLabel();
  ScoreController* counter = ScoreController::create(text);
  counter->setScore(7);
  counter->increaseBy(5, linear());
  scene()->addChild(text);
  h().advance(1.0f);
  EXPECT_EQ(text->getString(), "12");
}

TEST_F(ProgressWidgetsTest, TheDrawnRingLightsOneSegmentPerTwoPercent) {
  CircularProgress* ring = zorva::ext::makeNode<CircularProgress>(scene());
  ASSERT_NE(ring, nullptr);
  const Color4F track{0.2f, 0.2f, 0.2f, 1};
  const Color4F lit{1, 0.5f, 0, 1};
  ring->setOptions({40, 50, track, lit, ""});
  EXPECT_EQ(ring->getContentSize(), (engine::Size{100, 100}));
  EXPECT_EQ(ring->getAnchorPoint(), (Vec2{0.5f, 0.5f}));

  struct Case {
    float progress;
    size_t lit;
  };
  for (Case c : {Case{50, 25}, Case{0.5f, 0}, Case{100, 50}, Case{3.9f, 1}}) {
    ring->setProgress(c.progress);
    const auto& prims = ring->getDrawNode()->primitives();
    ASSERT_EQ(prims.size(), 50 + c.lit) << c.progress;
    for (size_t i = 0; i < prims.size(); ++i) {
      EXPECT_EQ(prims[i].kind, engine::DrawPrimitive::Kind::SolidPolygon);
      EXPECT_EQ(prims[i].color, i < 50 ? track : lit) << i;
      if (i >= 50) {
        EXPECT_EQ(prims[i].points, prims[i - 50].points) << "lit segments redraw the first ones";
      }
    }
  }
  // Segment 0 starts just left of twelve o'clock and runs clockwise.
  const auto& first = ring->getDrawNode()->primitives()[0].points;
  ASSERT_EQ(first.size(), 4u);
  const float a0 = 1.6336281f, a1 = a0 - 0.12566371f;
  EXPECT_NEAR(first[0].x, 50 + 50 * std::cos(a0), 1e-3);
  EXPECT_NEAR(first[0].y, 50 + 50 * std::sin(a0), 1e-3);
  EXPECT_NEAR(first[2].x, 50 + 40 * std::cos(a1), 1e-3);
  EXPECT_NEAR(first[2].y, 50 + 40 * std::sin(a1), 1e-3);
  EXPECT_LT(first[0].x, 50);
  EXPECT_GT(first[3].x, 50);
}

TEST_F(ProgressWidgetsTest, TheImageRingTakesAFractionAndFadesWithItsParent) {
  engine::Node* panel = engine::Node::create();
  panel->setCascadeOpacityEnabled(true);
  scene()->addChild(panel);
  CircularProgress* ring = zorva::ext::makeNode<CircularProgress>(panel);
  ring->setCascadeOpacityEnabled(true);
  ring->setOptions({0, 25, Color4F{1, 1, 1, 1}, Color4F{0, 1, 0, 1}, "ring.png"});
  ring->setProgress(0.5f);
  ASSERT_NE(ring->getTimer(), nullptr);
  EXPECT_FLOAT_EQ(ring->getTimer()->getPercentage(), 50);
  EXPECT_FLOAT_EQ(ring->getTimer()->getScale(), 0.5f) << "the 100-wide image fills the 50-wide ring";
  EXPECT_EQ(ring->getTimer()->getSprite()->getColor(), (engine::Color3B{0, 255, 0}));

  panel->setOpacity(128);
  EXPECT_EQ(ring->getTimer()->getSprite()->getDisplayedOpacity(), 128);

  zorva::ZorvaProgressTimer* timer = zorva::ZorvaProgressTimer::create(engine::Sprite::createWithSpriteFrameName("ring.png"));
  ASSERT_NE(timer, nullptr);
  panel->addChild(timer);
  panel->setOpacity(64);
  EXPECT_EQ(timer->getSprite()->getDisplayedOpacity(), 64);
  EXPECT_EQ(zorva::ZorvaProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressWidgetsTest, TheCapsuleBarFillsFromItsLeftEnd) {
  ProgressBar* bar = zorva::ext::makeNode<ProgressBar>(scene(), 400.f);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getContentSize(), (engine::Size{400, 46}));
  EXPECT_EQ(bar->getStencil()->getContentSize(), (engine::Size{376, 46})) << "a new bar shows full";

  bar->setPercent(0.25f);
  EXPECT_EQ(bar->getStencil()->getContentSize(), (engine::Size{94, 46}));
  const float left = bar->getStencil()->getPositionX() - 94 * 0.5f;
  EXPECT_FLOAT_EQ(left, -188) << "the stencil's left end is the bar's inner left end";

  bar->progressTo(0.5f, 1.0f);
  h().advance(0.6f);
  EXPECT_FLOAT_EQ(bar->getPercent(), 1.0f);
  EXPECT_EQ(bar->getStencil()->getContentSize(), (engine::Size{376, 46}));
  EXPECT_TRUE(bar->isCascadeOpacityEnabled());
}

TEST_F(ProgressWidgetsTest, ACountDownShowsTheSecondsLeftAndFinishesOnce) {
  engine::Label* text = label();
  zorva::CountDownController* countdown = zorva::CountDownController::create(text);
  ASSERT_NE(countdown, nullptr);
  int finished = 0;
  countdown->setFinishedCallback([&] { ++finished; });
  countdown->setSecondsLeft(3.7f);
  EXPECT_EQ(text->getString(), "00:03");
  h().advance(1.0f);
  EXPECT_EQ(text->getString(), "00:02");
  h().advance(3.0f);
  EXPECT_EQ(text->getString(), "00:00");
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(countdown->isScheduled("refresh"));
}

}  // namespace
