#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "action_test_support.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/tween.h"
#include "engine/base/log.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"

using namespace engine;
using action_test::Journal;
using action_test::Mark;
using action_test::Probe;
using action_test::TestNode;
using engine::test::Harness;

namespace {

struct ActionsTest : ::testing::Test {
  ActionsTest() { h.runScene(Scene::create()); }

  TestNode* addNode(Vec2 at = {}) {
    TestNode* n = TestNode::create();
    n->setPosition(at);
    h.runningScene()->addChild(n);
    return n;
  }

  Journal j;  // outlives the harness, which stops the actions that write to it
  Harness h;
};

std::vector<float> pos(const Node* n) { return {n->getPosition().x, n->getPosition().y}; }

void expectNear(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << what << " [" << i << "]";
}

// ---------------------------------------------------------------- kinds

TEST_F(ActionsTest, EachKindReachesItsHalfwayAndFinalState) {
  float value = 0;
  struct Case {
    const char* name;
    std::function<void(TestNode*)> setup;
    std::function<Action*()> make;
    std::function<std::vector<float>(TestNode*)> read;
    std::vector<float> half, end;
  };
  auto at = [](float x, float y) { return [=](TestNode* n) { n->setPosition(x, y); }; };
  auto none = [](TestNode*) {};
  auto scale = [](TestNode* n) { return std::vector<float>{n->getScaleX(), n->getScaleY()}; };
  auto rotation = [](TestNode* n) { return std::vector<float>{n->getRotation()}; };
  auto opacity = [](TestNode* n) { return std::vector<float>{static_cast<float>(n->getOpacity())}; };
  auto percentage = [](TestNode* n) { return std::vector<float>{n->percentage}; };
  const BezierConfig curve{{0, 100}, {100, 100}, {100, 0}};
  const std::vector<Case> cases = {
      {"MoveBy", at(10, 10), [] { return MoveBy::create(1, {100, -40}); }, pos, {60, -10}, {110, -30}},
      {"MoveTo", at(10, 10), [] { return MoveTo::create(1, {110, 50}); }, pos, {60, 30}, {110, 50}},
      {"BezierBy", none, [&] { return BezierBy::create(1, curve); }, pos, {50, 75}, {100, 0}},
      {"BezierTo", at(10, 10), [] { return BezierTo::create(1, {{10, 110}, {110, 110}, {110, 10}}); }, pos,
       {60, 85}, {110, 10}},
      {"ScaleTo", none, [] { return ScaleTo::create(1, 3); }, scale, {2, 2}, {3, 3}},
      {"ScaleTo x y", none, [] { return ScaleTo::create(1, 2, 4); }, scale, {1.5f, 2.5f}, {2, 4}},
      {"ScaleBy", [](TestNode* n) { n->setScale(2); }, [] { return ScaleBy::create(1, 3); }, scale, {4, 4},
       {6, 6}},
      {"RotateBy", [](TestNode* n) { n->setRotation(30); }, [] { return RotateBy::create(1, 90); }, rotation,
       {75}, {120}},
      {"RotateTo", none, [] { return RotateTo::create(1, 270); }, rotation, {-45}, {-90}},
      {"FadeOut", none, [] { return FadeOut::create(1); }, opacity, {128}, {0}},
      {"FadeIn", [](TestNode* n) { n->setOpacity(0); }, [] { return FadeIn::create(1); }, opacity, {128},
       {255}},
      {"FadeTo", none, [] { return FadeTo::create(1, 55); }, opacity, {155}, {55}},
      {"TintTo", none, [] { return TintTo::create(1, 0, 100, 255); },
       [](TestNode* n) {
         Color3B c = n->getColor();
         return std::vector<float>{float(c.r), float(c.g), float(c.b)};
       },
       {128, 178, 255}, {0, 100, 255}},
      {"ResizeTo", [](TestNode* n) { n->setContentSize({100, 50}); }, [] { return ResizeTo::create(1, {200, 100}); },
       [](TestNode* n) { return std::vector<float>{n->getContentSize().width, n->getContentSize().height}; },
       {150, 75}, {200, 100}},
      {"ProgressTo", [](TestNode* n) { n->percentage = 20; }, [] { return ProgressTo::create(1, 80); },
       percentage, {50}, {80}},
      {"ProgressFromTo", none, [] { return ProgressFromTo::create(1, 100, 0); }, percentage, {50}, {0}},
      {"ActionFloat", none, [&] { return ActionFloat::create(1, 10, 20, [&](float v) { value = v; }); },
       [&](TestNode*) { return std::vector<float>{value}; }, {15}, {20}},
      {"DelayTime", at(10, 10), [] { return DelayTime::create(1); }, pos, {10, 10}, {10, 10}},
      {"EaseQuadIn", none, [] { return EaseQuadIn::create(MoveBy::create(1, {100, 0})); }, pos, {25, 0},
       {100, 0}},
      {"EaseIn rate 3", none, [] { return EaseIn::create(MoveBy::create(1, {100, 0}), 3); }, pos, {12.5f, 0},
       {100, 0}},
      {"EaseSineOut", none, [] { return EaseSineOut::create(ScaleTo::create(1, 3)); }, scale,
       {2.414214f, 2.414214f}, {3, 3}},
      {"EaseBackOut", none, [] { return EaseBackOut::create(MoveBy::create(1, {100, 0})); }, pos,
       {108.7697f, 0}, {100, 0}},
      {"Sequence", none,
       [] { return Sequence::create(MoveBy::create(0.5f, {100, 0}), MoveBy::create(0.5f, {0, 100})); }, pos,
       {100, 0}, {100, 100}},
      {"Spawn", none, [] { return Spawn::create(MoveBy::create(1, {100, 0}), FadeOut::create(0.5f)); },
       [](TestNode* n) { return std::vector<float>{n->getPositionX(), float(n->getOpacity())}; }, {50, 0},
       {100, 0}},
      {"Repeat", none, [] { return Repeat::create(MoveBy::create(0.25f, {10, 0}), 4); }, pos, {20, 0}, {40, 0}},
  };
  for (const Case& c : cases) {
    TestNode* n = addNode();
    c.setup(n);
    n->runAction(c.make());
    h.step(2, 0.25f);
    expectNear(c.read(n), c.half, std::string(c.name) + " at t = 0.5");
    EXPECT_EQ(n->runningActionCount(), 1u) << c.name;
    h.step(2, 0.25f);
    expectNear(c.read(n), c.end, std::string(c.name) + " at the end");
    EXPECT_EQ(n->runningActionCount(), 0u) << c.name << " is done and removed";
  }
}

TEST_F(ActionsTest, RotateToTurnsTheShortWay) {
  struct Case {
    float start, target, half, end;
  };
  const Case cases[] = {
      {0, 90, 45, 90},       {0, 270, -45, -90},      {350, 10, 0, 10},    {10, 350, 0, -10},
      {720, 260, -50, -100}, {180, 0, 90, 0},         {-180, 0, 90, 0},    {0, 180, -90, -180},
      {-90, 540, -135, -180}, {-350, -10, 0, -10},
  };
  for (const Case& c : cases) {
    Node* n = addNode();
    n->setRotation(c.start);
    n->runAction(RotateTo::create(1, c.target));
    h.step(1, 0.5f);
    EXPECT_NEAR(n->getRotation(), c.half, 1e-3) << c.start << " -> " << c.target;
    h.step(1, 0.5f);
    EXPECT_NEAR(n->getRotation(), c.end, 1e-3) << c.start << " -> " << c.target;
  }
}

TEST_F(ActionsTest, InstantStateChangesActInTheirFirstStep) {
  TestNode* n = addNode({1, 2});
  Node* seen = nullptr;
  std::vector<bool> visible;
  auto noteVisible = [&] { return CallFunc::create([&] { visible.push_back(n->isVisible()); }); };
  n->runAction(Sequence::create(Hide::create(), noteVisible(), ToggleVisibility::create(), noteVisible(),
                                Hide::create(), Show::create(), noteVisible(), Place::create({5, 6}),
                                FlipX::create(true), FlipY::create(true),
                                CallFuncN::create([&](Node* target) { seen = target; })));
  EXPECT_EQ(n->getPosition(), (Vec2{1, 2})) << "nothing happens before the next frame";
  h.step();
  EXPECT_EQ(visible, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(n->getPosition(), (Vec2{5, 6}));
  EXPECT_TRUE(n->flippedX);
  EXPECT_TRUE(n->flippedY);
  EXPECT_EQ(seen, n);
  EXPECT_EQ(n->runningActionCount(), 0u);

  // Nodes without the needed interface are left alone, with a log line.
  Node* plain = Node::create();
  plain->setName("plain");
  h.runningScene()->addChild(plain);
  plain->runAction(Spawn::create(FlipX::create(true), ProgressTo::create(0.1f, 50)));
  h.advance(0.2f);
  EXPECT_TRUE(logcap::contains("\"plain\" cannot be flipped"));
  EXPECT_TRUE(logcap::contains("\"plain\" shows no percentage"));
}

TEST_F(ActionsTest, TargetedActionMovesTheOtherNode) {
  Node* runner = addNode();
  Node* other = addNode({10, 0});
  runner->runAction(TargetedAction::create(other, MoveBy::create(1, {100, 0})));
  h.step(1, 0.5f);
  EXPECT_FLOAT_EQ(other->getPositionX(), 60);
  EXPECT_EQ(runner->getPosition(), Vec2{});
  EXPECT_EQ(runner->runningActionCount(), 1u);
  EXPECT_EQ(other->runningActionCount(), 0u);
  h.step(1, 0.5f);
  EXPECT_FLOAT_EQ(other->getPositionX(), 110);
  EXPECT_EQ(runner->runningActionCount(), 0u);
}

// ---------------------------------------------------------------- easings

TEST(Tween, CurvesAtFixedPoints) {
  using Wrap = ActionInterval* (*)(ActionInterval*);
  struct Case {
    const char* name;
    float (*fn)(float);
    Wrap wrap;
    float v[5];  // at 0, 1/4, 1/2, 3/4, 1
  };
  // clang-format off
  const Case cases[] = {
      {"linear", tween::linear, [](ActionInterval* a) -> ActionInterval* { return EaseLinear::create(a); }, {0, .25f, .5f, .75f, 1}},
      {"easeIn 3", [](float t) { return tween::easeIn(t, 3); }, [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 3); }, {0, .015625f, .125f, .421875f, 1}},
      {"easeOut 3", [](float t) { return tween::easeOut(t, 3); }, [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 3); }, {0, .629961f, .793701f, .908560f, 1}},
      {"easeInOut 3", [](float t) { return tween::easeInOut(t, 3); }, [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 3); }, {0, .0625f, .5f, .9375f, 1}},
      {"sineIn", tween::sineIn, [](ActionInterval* a) -> ActionInterval* { return EaseSineIn::create(a); }, {0, .076120f, .292893f, .617317f, 1}},
      {"sineOut", tween::sineOut, [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); }, {0, .382683f, .707107f, .923880f, 1}},
      {"sineInOut", tween::sineInOut, [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); }, {0, .146447f, .5f, .853553f, 1}},
      {"quadIn", tween::quadIn, [](ActionInterval* a) -> ActionInterval* { return EaseQuadIn::create(a); }, {0, .0625f, .25f, .5625f, 1}},
      {"quadOut", tween::quadOut, [](ActionInterval* a) -> ActionInterval* { return EaseQuadOut::create(a); }, {0, .4375f, .75f, .9375f, 1}},
      {"quadInOut", tween::quadInOut, [](ActionInterval* a) -> ActionInterval* { return EaseQuadInOut::create(a); }, {0, .125f, .5f, .875f, 1}},
      {"cubicIn", tween::cubicIn, [](ActionInterval* a) -> ActionInterval* { return EaseCubicIn::create(a); }, {0, .015625f, .125f, .421875f, 1}},
      {"cubicOut", tween::cubicOut, [](ActionInterval* a) -> ActionInterval* { return EaseCubicOut::create(a); }, {0, .578125f, .875f, .984375f, 1}},
      {"cubicInOut", tween::cubicInOut, [](ActionInterval* a) -> ActionInterval* { return EaseCubicInOut::create(a); }, {0, .0625f, .5f, .9375f, 1}},
      {"quartIn", tween::quartIn, [](ActionInterval* a) -> ActionInterval* { return EaseQuartIn::create(a); }, {0, .003906f, .0625f, .316406f, 1}},
      {"quartOut", tween::quartOut, [](ActionInterval* a) -> ActionInterval* { return EaseQuartOut::create(a); }, {0, .683594f, .9375f, .996094f, 1}},
      {"quartInOut", tween::quartInOut, [](ActionInterval* a) -> ActionInterval* { return EaseQuartInOut::create(a); }, {0, .03125f, .5f, .96875f, 1}},
      {"quintIn", tween::quintIn, [](ActionInterval* a) -> ActionInterval* { return EaseQuintIn::create(a); }, {0, .000977f, .03125f, .237305f, 1}},
      {"quintOut", tween::quintOut, [](ActionInterval* a) -> ActionInterval* { return EaseQuintOut::create(a); }, {0, .762695f, .96875f, .999023f, 1}},
      {"quintInOut", tween::quintInOut, [](ActionInterval* a) -> ActionInterval* { return EaseQuintInOut::create(a); }, {0, .015625f, .5f, .984375f, 1}},
      {"expoIn", tween::expoIn, [](ActionInterval* a) -> ActionInterval* { return EaseExpoIn::create(a); }, {0, .005524f, .03125f, .176777f, 1}},
      {"expoOut", tween::expoOut, [](ActionInterval* a) -> ActionInterval* { return EaseExpoOut::create(a); }, {0, .823223f, .96875f, .994476f, 1}},
      {"expoInOut", tween::expoInOut, [](ActionInterval* a) -> ActionInterval* { return EaseExpoInOut::create(a); }, {0, .015625f, .5f, .984375f, 1}},
      {"circIn", tween::circIn, [](ActionInterval* a) -> ActionInterval* { return EaseCircIn::create(a); }, {0, .031754f, .133975f, .338562f, 1}},
      {"circOut", tween::circOut, [](ActionInterval* a) -> ActionInterval* { return EaseCircOut::create(a); }, {0, .661438f, .866025f, .968246f, 1}},
      {"circInOut", tween::circInOut, [](ActionInterval* a) -> ActionInterval* { return EaseCircInOut::create(a); }, {0, .066987f, .5f, .933013f, 1}},
      {"backIn", tween::backIn, [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); }, {0, -.064137f, -.087698f, .182590f, 1}},
      {"backOut", tween::backOut, [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }, {0, .817410f, 1.087697f, 1.064137f, 1}},
      {"backInOut", tween::backInOut, [](ActionInterval* a) -> ActionInterval* { return EaseBackInOut::create(a); }, {0, -.099682f, .5f, 1.099682f, 1}},
      {"elasticIn", [](float t) { return tween::elasticIn(t); }, [](ActionInterval* a) -> ActionInterval* { return EaseElasticIn::create(a); }, {0, -.005524f, -.015625f, .088388f, 1}},
      {"elasticOut", [](float t) { return tween::elasticOut(t); }, [](ActionInterval* a) -> ActionInterval* { return EaseElasticOut::create(a); }, {0, .911612f, 1.015625f, 1.005524f, 1}},
      {"elasticInOut", [](float t) { return tween::elasticInOut(t); }, [](ActionInterval* a) -> ActionInterval* { return EaseElasticInOut::create(a); }, {0, -.007813f, .5f, 1.007812f, 1}},
      {"bounceIn", tween::bounceIn, [](ActionInterval* a) -> ActionInterval* { return EaseBounceIn::create(a); }, {0, .027344f, .234375f, .527344f, 1}},
      {"bounceOut", tween::bounceOut, [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); }, {0, .472656f, .765625f, .972656f, 1}},
      {"bounceInOut", tween::bounceInOut, [](ActionInterval* a) -> ActionInterval* { return EaseBounceInOut::create(a); }, {0, .117188f, .5f, .882812f, 1}},
  };
  // clang-format on
  const float ts[5] = {0, 0.25f, 0.5f, 0.75f, 1};
  RefPtr<Node> target(Node::create());
  for (const Case& c : cases) {
    float value = -99;
    RefPtr<ActionInterval> eased(c.wrap(ActionFloat::create(1, 0, 1, [&](float v) { value = v; })));
    eased->startWithTarget(target.get());
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(c.fn(ts[i]), c.v[i], 2e-6) << c.name << " at " << ts[i];
      eased->update(ts[i]);
      EXPECT_NEAR(value, c.v[i], 2e-6) << "the " << c.name << " ease at " << ts[i];
    }
    EXPECT_EQ(c.fn(0), 0.f) << c.name << " starts exactly";
    EXPECT_EQ(c.fn(1), 1.f) << c.name << " ends exactly";
  }
  AutoreleasePool::current().drain();
}

TEST(Tween, ElasticPeriodIsTheRate) {
  EXPECT_NEAR(tween::elasticOut(0.25f, 0.45f), 1.166116f, 2e-6);
  EXPECT_FLOAT_EQ(tween::elasticOut(0.25f, 0), tween::elasticOut(0.25f)) << "a period of 0 would divide by zero";
  EXPECT_FLOAT_EQ(EaseElasticOut::create(DelayTime::create(1))->getRate(), 0.3f);
  EXPECT_FLOAT_EQ(EaseElasticIn::create(DelayTime::create(1), 0.45f)->getRate(), 0.45f);
  EXPECT_FLOAT_EQ(EaseElasticIn::create(DelayTime::create(1), -1)->getRate(), 0.3f);
  // Fed by an overshooting curve, the circular ease stays a number.
  EXPECT_FALSE(std::isnan(tween::circIn(tween::backOut(0.5f))));
  AutoreleasePool::current().drain();
}

// ---------------------------------------------------------------- groups

TEST_F(ActionsTest, ASequenceCrossingABoundaryFinishesOneChildAndStartsTheNextInTheSameStep) {
  Node* n = addNode();
  n->runAction(Sequence::create(Probe::create("a", 0.5f, &j), Probe::create("b", 0.5f, &j)));
  h.step(1, 0.4f);
  EXPECT_EQ(j, (Journal{"a start", "a 0.8"}));
  j.clear();
  h.step(1, 0.2f);
  EXPECT_EQ(j, (Journal{"a 1", "a stop", "b start", "b 0.2"}));
  j.clear();
  h.step(1, 0.4f);
  EXPECT_EQ(j, (Journal{"b 1", "b stop"}));
  EXPECT_EQ(n->runningActionCount(), 0u);

  // One step over two boundaries.
  j.clear();
  n->runAction(Sequence::create(std::vector<FiniteTimeAction*>{
      Probe::create("a", 0.2f, &j), Probe::create("b", 0.2f, &j), Probe::create("c", 0.2f, &j)}));
  h.step(1, 0.5f);
  EXPECT_EQ(j, (Journal{"a start", "a 1", "a stop", "b start", "b 1", "b stop", "c start", "c 0.5"}));
}

TEST_F(ActionsTest, InstantChildrenAtOneMomentRunInOrderInOneStep) {
  Node* n = addNode();
  auto say = [&](const char* what) { return CallFunc::create([this, what] { j.push_back(what); }); };
  n->runAction(Sequence::create(say("1"), Mark::create("2", &j), DelayTime::create(0.1f), say("3"),
                                Mark::create("4", &j)));
  EXPECT_TRUE(j.empty()) << "instant actions wait for the next frame";
  h.step(5);
  EXPECT_EQ(j, (Journal{"1", "2"}));
  h.step(1);
  EXPECT_EQ(j, (Journal{"1", "2", "3", "4"})) << "6 frames of 1/60 s reach 0.1 s";
  EXPECT_EQ(n->runningActionCount(), 0u);

  // An empty sequence is an instant no-op.
  n->runAction(Sequence::create());
  EXPECT_EQ(n->runningActionCount(), 1u);
  h.step();
  EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST_F(ActionsTest, InstantChildrenRunOnceUnderAnOvershootingEase) {
  Node* n = addNode();
  int first = 0, last = 0;
  n->runAction(EaseBackIn::create(
      Sequence::create(CallFunc::create([&] { ++first; }), MoveBy::create(1, {100, 0}))));
  Node* m = addNode();
  m->runAction(EaseElasticOut::create(
      Sequence::create(MoveBy::create(1, {100, 0}), CallFunc::create([&] { ++last; }))));
  h.advance(1.5f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(m->getPositionX(), 100, 1e-3);
}

TEST_F(ActionsTest, SpawnRunsChildrenTogetherAndMovesAddUp) {
  Node* n = addNode();
  n->runAction(Spawn::create(MoveBy::create(1, {100, 0}), MoveBy::create(0.5f, {0, 50})));
  const std::vector<std::vector<float>> expected = {{25, 25}, {50, 50}, {75, 50}, {100, 50}};
  for (const auto& e : expected) {
    h.step(1, 0.25f);
    expectNear(pos(n), e, "two moves together");
  }

  Node* m = addNode();
  m->runAction(Spawn::create(MoveTo::create(1, {100, 0}), MoveBy::create(1, {50, -50})));
  h.step(1, 0.5f);
  expectNear(pos(m), {75, -25}, "move to and move by at the middle");
  h.step(1, 0.5f);
  expectNear(pos(m), {150, -50}, "move to and move by at the end");

  // A shorter child finishes at its own end.
  Node* p = addNode();
  p->runAction(Spawn::create(Probe::create("a", 1, &j), Probe::create("b", 0.5f, &j)));
  h.step(1, 0.25f);
  h.step(1, 0.25f);
  h.step(1, 0.5f);
  EXPECT_EQ(j, (Journal{"a start", "b start", "a 0.25", "b 0.5", "a 0.5", "b 1", "b stop", "a 1", "a stop"}));
}

TEST_F(ActionsTest, RepeatRestartsTheInnerActionEachRun) {
  Node* n = addNode();
  n->runAction(Repeat::create(Probe::create("a", 0.5f, &j), 3));
  for (int i = 0; i < 4; ++i) h.step(1, 0.4f);
  EXPECT_EQ(j, (Journal{"a start", "a 0.8", "a 1", "a stop", "a start", "a 0.6", "a 1", "a stop", "a start",
                        "a 0.4", "a 1", "a stop"}));
  EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST_F(ActionsTest, RepeatOfTheLargestCountIsFiniteAndKeepsItsPhase) {
  Node* n = addNode();
  auto* flutter = Repeat::create(
      Sequence::create(MoveBy::create(0.05f, {10, 0}), MoveBy::create(0.05f, {-10, 0})), 2147483647u);
  EXPECT_TRUE(std::isfinite(flutter->getDuration()));
  EXPECT_NEAR(flutter->getDuration(), 2147483647 * 0.1, 1e3);
  n->runAction(flutter);
  h.step(1, 1000.025f);  // 10000 whole runs and a quarter of the next
  EXPECT_NEAR(n->getPositionX(), 5, 0.05);
  EXPECT_EQ(n->runningActionCount(), 1u);
}

TEST_F(ActionsTest, ARepeatOfNoDurationRunsOncePerFrameHoweverLargeItsCount) {
  struct Case {
    const char* name;
    std::function<FiniteTimeAction*()> make;
    float runsAfterThreeFrames;
  };
  auto step = [] { return MoveBy::create(0, {1, 0}); };
  const Case cases[] = {
      {"zero-length move", [&] { return Repeat::create(step(), 4294967295u); }, 3},
      {"tiny move", [] { return Repeat::create(MoveBy::create(1e-5f, {1, 0}), 2147483647u); }, 3},
      {"nested", [&] { return Repeat::create(Repeat::create(step(), 2147483647u), 2147483647u); }, 3},
      {"group of no length", [&] { return Repeat::create(Sequence::create(DelayTime::create(0), step()), 4294967295u); },
       3},
      // A group gives a child of no duration one moment, and goes on.
      {"inside a sequence", [&] { return Sequence::create(Repeat::create(step(), 4294967295u), DelayTime::create(1)); },
       1},
      {"inside a spawn", [&] { return Spawn::create(Repeat::create(step(), 4294967295u), DelayTime::create(1)); }, 1},
  };
  for (const Case& c : cases) {
    Node* n = addNode();
    n->runAction(c.make());
    h.step(3);
    EXPECT_NEAR(n->getPositionX(), c.runsAfterThreeFrames, 1e-3) << c.name;
    EXPECT_EQ(n->runningActionCount(), 1u) << c.name;
  }

  // The count is still run in full, over as many frames.
  Node* n = addNode();
  n->runAction(Repeat::create(Probe::create("a", 0, &j), 3));
  h.step(2);
  EXPECT_EQ(j, (Journal{"a start", "a 1", "a stop", "a start", "a 1", "a stop", "a start"}));
  EXPECT_EQ(n->runningActionCount(), 1u);
  h.step(1);
  EXPECT_EQ(j.size(), 9u);
  EXPECT_EQ(n->runningActionCount(), 0u);

  // Runs of a real duration are not held to one a frame: a long frame crosses them all.
  Node* m = addNode();
  m->runAction(Repeat::create(MoveBy::create(0.25f, {10, 0}), 4));
  h.step(1, 5);
  EXPECT_NEAR(m->getPositionX(), 40, 1e-3);
  EXPECT_EQ(m->runningActionCount(), 0u);
}

TEST_F(ActionsTest, RepeatForeverCarriesTheOvershootIntoTheNextRun) {
  Node* n = addNode();
  n->runAction(RepeatForever::create(MoveBy::create(0.25f, {100, 0})));
  h.step(3, 0.1f);
  EXPECT_NEAR(n->getPositionX(), 120, 1e-3);
  h.step(1, 0.6f);  // two more ends inside one step
  EXPECT_NEAR(n->getPositionX(), 360, 1e-3);

  Node* m = addNode();
  m->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.1f, {10, 0}), DelayTime::create(0.15f))));
  h.advance(1);
  EXPECT_NEAR(m->getPositionX(), 40, 1e-2) << "four whole runs in one second, with no drift";
  EXPECT_EQ(m->runningActionCount(), 1u);
}

TEST_F(ActionsTest, AnEndlessChildRunsForGoodOnceReached) {
  Node* n = addNode();
  n->runAction(Sequence::create(DelayTime::create(0.5f), RepeatForever::create(MoveBy::create(0.25f, {10, 0}))));
  h.step(1, 0.5f);
  EXPECT_EQ(n->getPositionX(), 0);
  h.step(1, 0.25f);
  h.step(1, 0.375f);
  EXPECT_NEAR(n->getPositionX(), 25, 1e-3);

  Node* m = addNode();
  m->runAction(Spawn::create(RepeatForever::create(RotateBy::create(1, 360)), MoveBy::create(0.5f, {50, 0})));
  h.step(3, 0.25f);
  EXPECT_NEAR(m->getRotation(), 270, 1e-3);
  EXPECT_NEAR(m->getPositionX(), 50, 1e-3);
  EXPECT_EQ(m->runningActionCount(), 1u);
}

// ---------------------------------------------------------------- clone and reverse

TEST_F(ActionsTest, ReverseGoesBackAndCloneRunsOnItsOwn) {
  Node* n = addNode({10, 10});
  RefPtr<Sequence> there(Sequence::create(MoveBy::create(0.5f, {100, 0}), ScaleBy::create(0.5f, 2),
                                          RotateBy::create(0.5f, 90), BezierBy::create(0.5f, {{0, 50}, {50, 50}, {50, 0}})));
  n->runAction(there.get());
  h.step(4, 0.5f);
  expectNear(pos(n), {160, 10}, "there");
  n->runAction(there->reverse());
  h.step(4, 0.5f);
  expectNear(pos(n), {10, 10}, "and back");
  EXPECT_NEAR(n->getScale(), 1, 1e-5);
  EXPECT_NEAR(n->getRotation(), 0, 1e-5);

  Node* m = addNode();
  m->runAction(there->clone());
  h.step(1, 0.5f);
  expectNear(pos(m), {100, 0}, "the clone");

  // The shorter child of a reversed spawn plays at its end.
  Node* f = addNode();
  auto* fade = Spawn::create(MoveBy::create(1, {100, 0}), FadeOut::create(0.5f));
  f->runAction(fade->reverse());
  f->setOpacity(0);
  h.step(1, 0.5f);
  EXPECT_EQ(f->getOpacity(), 0);
  h.step(1, 0.5f);
  EXPECT_EQ(f->getOpacity(), 255);
  expectNear(pos(f), {-100, 0}, "the reversed spawn");

  // An ease reversed plays its reversed inner action on the mirrored curve.
  float value = 0;
  RefPtr<ActionInterval> back(EaseQuadIn::create(ActionFloat::create(1, 0, 1, [&](float v) { value = v; }))->reverse());
  back->startWithTarget(m);
  back->update(0.25f);
  EXPECT_NEAR(value, 1 - tween::quadOut(0.25f), 1e-6);

  // Absolute changes have no way back.
  EXPECT_EQ(MoveTo::create(1, {0, 0})->reverse(), nullptr);
  EXPECT_EQ(Sequence::create(MoveBy::create(1, {1, 0}), RotateTo::create(1, 0))->reverse(), nullptr);
  EXPECT_TRUE(logcap::contains("[RotateTo] has no reverse"));
}

}  // namespace
