#include "framework/services/util/nodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/actions/action_interval.h"
#include "engine/render/frame_animation.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/test/fixtures.h"
#include "engine/text/label.h"
#include "harness_support.h"

using engine::Label;
using engine::Node;
using engine::Vec2;
using ::testing::ElementsAre;

namespace {

class NodesTest : public svc_test::HarnessTest {
 protected:
  // A running scene to act on; frames of 10 ms so the shake's steps fall on frame ends.
  engine::Scene* runScene() {
    engine::Scene* scene = engine::Scene::create();
    h().runScene(scene);
    return scene;
  }
  void frames(int n) { h().step(n, 0.01f); }
  static float fontSize(const Label* l) {
    return l->getLabelKind() == engine::LabelKind::TTF ? l->getTrueTypeConfig().fontSize : l->getSystemFontSize();
  }
};

// Labels measure with the estimate: a line is 1.25 x the font size high, an ASCII letter 0.55 x
// wide and a space 0.3 x.
TEST_F(NodesTest, ScaleToFitLowersTheFontSizeThenScales) {
  struct Case {
    const char* what;
    std::function<Label*()> make;
    engine::Size box;
    float minFontSize;
    float fontSize;  // afterwards
    float scale;
  };
  const auto system = [](const char* text, float size) {
    return [=] { return Label::createWithSystemFont(text, "", size); };
  };
  const Case cases[] = {
      {"fits as it is", system("Hello", 20), {1000, 30}, 10, 20, 1},
      {"one line too tall: 30 -> 24", system("Hello", 30), {1000, 30}, 10, 24, 1},
      {"wraps at the width until 12 puts it on one line", system("aaaa bbbb", 20), {60, 30}, 0, 12, 1},
      {"the minimum size is kept, then scaled", system("Hello", 30), {1000, 20}, 24, 24, 20.f / 30.f},
      // A TrueType label's line height follows its size: 30 (37.5 high), 28 (28), 26 (26).
      {"TrueType", [] { return Label::createWithTTF("Hello", "fonts/none.ttf", 30); }, {1000, 27}, 10, 26, 1},
      // A bitmap-font label has no font size to lower; its missing file measures at size 30.
      {"bitmap font", [] { return Label::createWithBMFont("fonts/none.fnt", "Hi"); }, {100, 18.75f}, 10, 0, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Label* label = c.make();
    ASSERT_NE(label, nullptr);
    zorva::scaleToFit(label, c.box, c.minFontSize);
    EXPECT_EQ(label->getDimensions(), engine::Size(c.box.width, 0));
    if (label->getLabelKind() != engine::LabelKind::BMFont) {
      EXPECT_EQ(fontSize(label), c.fontSize);
    }
    EXPECT_FLOAT_EQ(label->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(label->getScaleY(), c.scale);
  }

  Label* ttf = Label::createWithTTF("Hello", "fonts/none.ttf", 30);
  zorva::scaleToFit(ttf, {1000, 27}, 10);
  EXPECT_EQ(ttf->getLineHeight(), 26);

  // A label that fits keeps a scale it had.
  Label* scaled = Label::createWithSystemFont("Hi", "", 20);
  scaled->setScale(1.5f);
  zorva::scaleToFit(scaled, {1000, 100}, 10);
  EXPECT_EQ(scaled->getScale(), 1.5f);
  EXPECT_EQ(scaled->getSystemFontSize(), 20);
  zorva::scaleToFit(nullptr, {10, 10}, 1);
}

// Puts its children into an inner container, as a scroll view does.
class Holder : public Node {
 public:
  Holder() {
    inner = Node::create();
    inner->setPosition(-40, -100);
    Node::addChild(inner, 0, Node::kInvalidTag);
  }
  void addChild(Node* child, int localZ, int tag) override { inner->addChild(child, localZ, tag); }
  void addChild(Node* child, int localZ, const std::string& name) override { inner->addChild(child, localZ, name); }
  Node* inner = nullptr;
};

TEST_F(NodesTest, ResetParentKeepsTheNodeWhereItIsOnScreenAndItsActionsRunning) {
  engine::Scene* scene = runScene();
  Node* from = Node::create();
  from->setPosition(100, 50);
  from->setScale(2);
  Node* to = Node::create();
  to->setPosition(20, 30);
  to->setRotation(90);
  scene->addChild(from);
  scene->addChild(to);

  // Only its old parent holds the node while it moves.
  Node* node = Node::create();
  node->setPosition(10, 10);
  from->addChild(node);
  node->runAction(engine::MoveBy::create(1, {0, 0}));
  const Vec2 world = node->getParent()->convertToWorldSpace(node->getPosition());
  EXPECT_EQ(world, Vec2(120, 70));

  zorva::resetParent(node, to);
  EXPECT_EQ(node->getParent(), to);
  const Vec2 now = to->convertToWorldSpace(node->getPosition());
  EXPECT_NEAR(now.x, world.x, 1e-3);
  EXPECT_NEAR(now.y, world.y, 1e-3);
  EXPECT_EQ(node->runningActionCount(), 1u) << "the move kept its actions";
  EXPECT_TRUE(from->getChildren().empty());

  // Into a parent with an inner container: the position is the container's.
  auto* holder = new Holder();
  holder->autorelease();
  holder->setPosition(300, 400);
  scene->addChild(holder);
  zorva::resetParent(node, holder);
  EXPECT_EQ(node->getParent(), holder->inner);
  EXPECT_EQ(node->getPosition(), Vec2(120 - 300 + 40, 70 - 400 + 100));

  // A node without a parent is only added; its position stays.
  Node* loose = Node::create();
  loose->setPosition(5, 6);
  zorva::resetParent(loose, to);
  EXPECT_EQ(loose->getParent(), to);
  EXPECT_EQ(loose->getPosition(), Vec2(5, 6));
  zorva::resetParent(nullptr, to);
  zorva::resetParent(loose, nullptr);
  EXPECT_EQ(loose->getParent(), to);
}

TEST_F(NodesTest, AnimationsTakeTheNamedFramesInOrder) {
  namespace fixtures = engine::test::fixtures;
  fixtures::virtualSheet("anim/coin", {{"coin_1.png", {8, 8}}, {"coin_2.png", {8, 8}}, {"coin_3.png", {8, 8}},
                                       {"digit_07.png", {8, 8}}});
  ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("anim/coin.plist"));
  const auto names = [](const engine::FrameAnimation* a) {
    std::vector<std::string> out;
    for (const engine::SpriteFrame* f : a->getFrames()) out.push_back(f->getName());
    return out;
  };

  engine::FrameAnimation* coin = zorva::createAnimation("coin_%d.png", 1, 3, 0.05f);
  EXPECT_THAT(names(coin), ElementsAre("coin_1.png", "coin_2.png", "coin_3.png"));
  EXPECT_FLOAT_EQ(coin->getDelayPerUnit(), 0.05f);
  EXPECT_THAT(names(zorva::createAnimation("coin_%d.png", 3, 1, 0.05f)), ElementsAre()) << "to before from";
  EXPECT_THAT(names(zorva::createAnimation("digit_%02d.png", 7, 7, 0.1f)), ElementsAre("digit_07.png"));
  EXPECT_FALSE(engine::logcap::contains("createAnimation"));

  // Frames that are not loaded are left out, in one log line.
  engine::logcap::clear();
  EXPECT_THAT(names(zorva::createAnimation("coin_%d.png", 2, 5, 0.05f)), ElementsAre("coin_2.png", "coin_3.png"));
  EXPECT_EQ(engine::logcap::count("createAnimation: 2 of the frames of \"coin_%d.png\" are not loaded"), 1u);

  // A pattern from data that does not take one number is never formatted.
  for (const char* pattern : {"coin_%s.png", "coin_%n.png", "coin_%d_%d.png"}) {
    SCOPED_TRACE(pattern);
    engine::logcap::clear();
    EXPECT_TRUE(zorva::createAnimation(pattern, 1, 3, 0.05f)->getFrames().empty());
    EXPECT_EQ(engine::logcap::count("does not take one number"), 1u);
  }
}

TEST_F(NodesTest, FlutterAndShakeGoThereAndBackAgainAndAgain) {
  engine::Scene* scene = runScene();
  Node* fluttering = Node::create();
  fluttering->setPosition(100, 100);
  Node* shaking = Node::create();
  scene->addChild(fluttering);
  scene->addChild(shaking);
  engine::Repeat* flutter = zorva::flutterAction(0.1f, {10, -4});
  engine::Repeat* shake = zorva::shakeAction(0.1f, 15);
  EXPECT_EQ(flutter->getTimes(), 2147483647u);
  EXPECT_EQ(shake->getTimes(), 2147483647u);
  fluttering->runAction(flutter);
  shaking->runAction(shake);

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    frames(10);
    EXPECT_NEAR(fluttering->getPosition().x, 110, 1e-3);
    EXPECT_NEAR(fluttering->getPosition().y, 96, 1e-3);
    EXPECT_NEAR(shaking->getRotation(), 15, 1e-3);
    frames(10);
    EXPECT_NEAR(fluttering->getPosition().x, 100, 1e-3);
    EXPECT_NEAR(fluttering->getPosition().y, 100, 1e-3);
    EXPECT_NEAR(shaking->getRotation(), 0, 1e-3);
  }
  EXPECT_FALSE(flutter->isDone());
  EXPECT_EQ(fluttering->runningActionCount(), 1u);
}

TEST_F(NodesTest, ShakeScreenMovesTheRunningSceneAndStartsOverWhenAskedAgain) {
  zorva::shakeScreen(0.1f, 2, {5, 0});  // no running scene: nothing happens

  engine::Scene* scene = runScene();
  zorva::shakeScreen(0.1f, 2, {5, 2});
  ASSERT_NE(scene->getActionByTag(zorva::kShakeScreenTag), nullptr);
  std::vector<Vec2> path;
  const auto at = [&](int n) {
    frames(n);
    path.push_back(scene->getPosition());
  };
  at(10);  // the delay
  at(3);
  at(6);
  at(3);
  at(3);
  at(6);
  at(3);
  const std::vector<Vec2> expected = {{0, 0}, {-5, -2}, {5, 2}, {0, 0}, {-5, -2}, {5, 2}, {0, 0}};
  ASSERT_EQ(path.size(), expected.size());
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_NEAR(path[i].x, expected[i].x, 1e-3) << i;
    EXPECT_NEAR(path[i].y, expected[i].y, 1e-3) << i;
  }
  frames(1);
  EXPECT_EQ(scene->getActionByTag(zorva::kShakeScreenTag), nullptr) << "done";

  // Asked again mid-shake: the scene goes back to the origin and one shake runs.
  zorva::shakeScreen(0, 1, {5, 0});
  frames(3);
  EXPECT_NEAR(scene->getPosition().x, -5, 1e-3);
  zorva::shakeScreen(0, 1, {8, 0});
  EXPECT_EQ(scene->getPosition(), Vec2(0, 0));
  EXPECT_EQ(scene->runningActionCount(), 1u);
  frames(3);
  EXPECT_NEAR(scene->getPosition().x, -8, 1e-3);

  // No rounds: only the wait.
  frames(20);
  zorva::shakeScreen(0.05f, 0, {5, 0});
  frames(10);
  EXPECT_EQ(scene->getPosition(), Vec2(0, 0));
  EXPECT_EQ(scene->getActionByTag(zorva::kShakeScreenTag), nullptr);
}

}  // namespace
