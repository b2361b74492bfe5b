#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

using Journal = std::vector<std::string>;

// Records every life-cycle call, before and after the base class does its part.
class Probe : public Node {
 public:
  static Probe* create(const std::string& name, Journal* journal) {
    auto* p = new Probe();
    p->setName(name);
    p->journal_ = journal;
    p->setOnEnterCallback([p] { p->note("enter-cb running=" + std::to_string(p->isRunning())); });
    p->setOnExitCallback([p] { p->note(std::string("exit-cb in-parent=") + (p->getParent() ? "1" : "0")); });
    p->autorelease();
    return p;
  }
  void onEnter() override {
    note("onEnter");
    Node::onEnter();
    note("entered");
  }
  void onEnterTransitionDidFinish() override {
    note("didFinish");
    Node::onEnterTransitionDidFinish();
  }
  void onExitTransitionDidStart() override {
    note("willExit");
    Node::onExitTransitionDidStart();
  }
  void onExit() override {
    note("onExit");
    Node::onExit();
    note("exited");
  }
  void cleanup() override {
    note("cleanup");
    Node::cleanup();
  }
  void draw(Renderer*, const Affine&, uint32_t) override { note("draw"); }

 private:
  void note(const std::string& what) {
    if (journal_) journal_->push_back(getName() + " " + what);
  }
  Journal* journal_ = nullptr;
};

struct NodeTest : ::testing::Test {
  void SetUp() override { h.runScene(Scene::create()); }
  Scene* scene() { return h.runningScene(); }
  Journal j;  // outlives the harness, whose teardown still exits the probes
  Harness h;
};

TEST_F(NodeTest, AddingToARunningParentEntersTheSubtreeInOrder) {
  RefPtr<Probe> p = Probe::create("P", &j);
  p->addChild(Probe::create("C", &j));
  int fired = 0;
  p->schedule([&](float) { ++fired; }, "tick");
  h.step(3);
  EXPECT_EQ(fired, 0) << "a node that is not running keeps its timers paused";
  EXPECT_TRUE(j.empty());

  scene()->addChild(p.get());
  EXPECT_EQ(j, (Journal{"P onEnter", "P enter-cb running=0", "C onEnter", "C enter-cb running=0", "C entered",
                        "P entered", "P didFinish", "C didFinish"}));
  EXPECT_TRUE(p->isRunning());
  h.step(1);
  EXPECT_EQ(fired, 1);
}

TEST_F(NodeTest, RemoveWithCleanupExitsThenCleansUpAndStopsTimers) {
  RefPtr<Probe> p = Probe::create("P", &j);
  p->addChild(Probe::create("C", &j));
  scene()->addChild(p.get());
  int fired = 0;
  p->getChildByName("C")->schedule([&](float) { ++fired; }, 0.1f, "tick");
  p->scheduleUpdate();
  j.clear();

  scene()->removeChild(p.get(), true);
  EXPECT_EQ(j, (Journal{"P willExit", "C willExit", "P onExit", "P exit-cb in-parent=1", "C onExit",
                        "C exit-cb in-parent=1", "C exited", "P exited", "P cleanup", "C cleanup"}));
  EXPECT_EQ(p->getParent(), nullptr);
  EXPECT_FALSE(p->isRunning());
  EXPECT_FALSE(p->getChildByName("C")->isScheduled("tick"));
  EXPECT_FALSE(Director::getInstance()->getScheduler()->isUpdateScheduled(p.get()));

  scene()->addChild(p.get());
  h.step(30);
  EXPECT_EQ(fired, 0) << "cleaned-up timers do not come back on re-add";
}

TEST_F(NodeTest, RemoveWithoutCleanupKeepsTimersPausedUntilTheNextEnter) {
  RefPtr<Probe> p = Probe::create("P", &j);
  scene()->addChild(p.get());
  int fired = 0;
  p->schedule([&](float) { ++fired; }, 0.1f, "tick");
  h.step(3);
  j.clear();

  p->removeFromParentAndCleanup(false);
  EXPECT_EQ(j, (Journal{"P willExit", "P onExit", "P exit-cb in-parent=1", "P exited"}));
  EXPECT_TRUE(p->isScheduled("tick"));
  h.step(60);
  EXPECT_EQ(fired, 0);

  scene()->addChild(p.get());
  h.step(3);
  EXPECT_EQ(fired, 1) << "the clock resumes where it stopped: 3 + 3 frames make 0.1 s";
}

TEST_F(NodeTest, PauseAndResumeStopTheNodesTimersOnly) {
  Node* a = Node::create();
  Node* b = Node::create();
  scene()->addChild(a);
  scene()->addChild(b);
  int fa = 0, fb = 0;
  a->schedule([&](float) { ++fa; }, "a");
  b->schedule([&](float) { ++fb; }, "b");
  a->pause();
  h.step(5);
  EXPECT_EQ(fa, 0);
  EXPECT_EQ(fb, 5);
  a->resume();
  h.step(1);
  EXPECT_EQ(fa, 1);
}

TEST_F(NodeTest, ScheduleOnceWithNoDelayRunsInTheNextFrame) {
  Node* n = Node::create();
  scene()->addChild(n);
  int fired = 0;
  n->scheduleOnce([&](float) { ++fired; }, 0, "now");
  n->scheduleOnce([&](float) { ++fired; }, -1, "wait_coin_anim");
  EXPECT_EQ(fired, 0);
  h.step(1);
  EXPECT_EQ(fired, 2);
  EXPECT_FALSE(n->isScheduled("now"));
}

TEST_F(NodeTest, DestructionDropsTheNodesTimers) {
  Scheduler* s = Director::getInstance()->getScheduler();
  Node* n = Node::create();
  scene()->addChild(n);
  h.step(1);  // the scene holds the only reference now
  int fired = 0;
  n->schedule([&](float) { ++fired; }, "tick");
  n->scheduleUpdate();
  const void* address = n;
  n->removeFromParentAndCleanup(false);  // timers kept, and the last reference goes
  EXPECT_EQ(s->timerCount(address), 0u);
  h.step(2);
  EXPECT_EQ(fired, 0);
}

TEST_F(NodeTest, ANodeRemovedWithCleanupByItsOwnTimerIsSafe) {
  Node* n = Node::create();
  Node* other = Node::create();
  scene()->addChild(n);
  scene()->addChild(other);
  h.step(1);  // the scene holds the only references now
  int fired = 0;
  n->schedule(
      [n, &fired](float) {
        ++fired;
        n->removeFromParent();  // frees n; this callback stays alive until the pass ends
      },
      "suicide");
  other->schedule([&](float) { ++fired; }, "other");
  h.step(3);
  EXPECT_EQ(fired, 1 + 3);
}

TEST_F(NodeTest, ChildrenKeepInsertionOrderWhileDrawOrderFollowsZAndArrival) {
  Node* parent = Probe::create("parent", &j);
  Node* a = Probe::create("a", &j);
  Node* b = Probe::create("b", &j);
  Node* c = Probe::create("c", &j);
  Node* d = Probe::create("d", &j);
  parent->addChild(a, 0);
  parent->addChild(b, -1);
  parent->addChild(c, 1);
  parent->addChild(d);
  const std::vector<Node*> inserted = {a, b, c, d};
  EXPECT_EQ(parent->getChildren(), inserted);
  EXPECT_EQ(parent->getChildrenInDrawOrder(), (std::vector<Node*>{b, a, d, c}));

  parent->reorderChild(a, 0);  // same z, new arrival: now drawn after d
  EXPECT_EQ(parent->getChildrenInDrawOrder(), (std::vector<Node*>{b, d, a, c}));
  c->setLocalZOrder(-1);
  EXPECT_EQ(parent->getChildrenInDrawOrder(), (std::vector<Node*>{b, c, d, a}));
  EXPECT_EQ(parent->getChildren(), inserted) << "z changes never re-sort the children";

  scene()->addChild(parent);
  d->setVisible(false);
  d->addChild(Probe::create("under-d", &j));
  j.clear();
  h.step(1);
  Journal draws;
  for (const auto& line : j)
    if (line.find(" draw") != std::string::npos) draws.push_back(line);
  EXPECT_EQ(draws, (Journal{"b draw", "c draw", "parent draw", "a draw"}))
      << "negative z before the parent, the rest after; invisible subtrees skipped";
}

class Recorder : public Node {
 public:
  static Recorder* create() {
    auto* r = new Recorder();
    r->autorelease();
    return r;
  }
  void addChild(Node* child, int z, int tag) override {
    calls.push_back("tag " + std::to_string(tag));
    Node::addChild(child, z, tag);
  }
  void addChild(Node* child, int z, const std::string& name) override {
    calls.push_back("name " + name);
    Node::addChild(child, z, name);
  }
  using Node::addChild;
  Journal calls;
};

TEST_F(NodeTest, EveryAddGoesThroughTheTwoOverridableForms) {
  Recorder* r = Recorder::create();
  Node* named = Node::create();
  named->setName("named");
  named->setLocalZOrder(7);
  Node* tagged = Node::create();
  tagged->setTag(4);
  r->addChild(named);
  r->addChild(tagged, 2);
  r->addChild(Node::create(), 0, 9);
  EXPECT_EQ(r->calls, (Journal{"name named", "tag 4", "tag 9"}));
  EXPECT_EQ(named->getLocalZOrder(), 7) << "the one-argument form keeps the child's z";
  EXPECT_EQ(tagged->getLocalZOrder(), 2);
  EXPECT_EQ(r->getChildByName("named"), named);
  EXPECT_EQ(r->getChildByTag(9), r->getChildren()[2]);
  EXPECT_EQ(r->getChildByTag(123), nullptr);
}

TEST_F(NodeTest, BadAddsAreRefusedWithALogLine) {
  Node* a = Node::create();
  Node* b = Node::create();
  a->addChild(b);
  scene()->addChild(b);
  EXPECT_EQ(b->getParent(), a);
  b->addChild(a);
  EXPECT_EQ(a->getParent(), nullptr) << "no cycles";
  a->addChild(a);
  a->addChild(nullptr);
  EXPECT_EQ(a->getChildrenCount(), 1);
  EXPECT_GE(logcap::count("[Node] addChild"), 4u);
}

TEST_F(NodeTest, DefaultsAndSceneLookup) {
  Node* n = Node::create();
  EXPECT_EQ(n->getAnchorPoint(), Vec2(0, 0));
  EXPECT_FALSE(n->isIgnoreAnchorForPosition());
  EXPECT_EQ(n->getTag(), Node::kInvalidTag);
  EXPECT_FALSE(n->isCascadeOpacityEnabled());
  EXPECT_FALSE(n->isCascadeColorEnabled());
  EXPECT_EQ(n->getOpacity(), 255);
  EXPECT_EQ(n->getColor(), Color3B::WHITE);
  EXPECT_EQ(n->getScene(), nullptr);
  Node* child = Node::create();
  n->addChild(child);
  scene()->addChild(n);
  EXPECT_EQ(child->getScene(), scene());
  EXPECT_EQ(scene()->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_TRUE(scene()->isIgnoreAnchorForPosition());
  EXPECT_EQ(scene()->getContentSize(), Director::getInstance()->getVisibleSize());
  EXPECT_EQ(scene()->getBoundingBox(), Rect(0, 0, 750, 1334)) << "a scene's lower-left corner is at its position";
}

void expectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.origin.x, want.origin.x, 1e-3);
  EXPECT_NEAR(got.origin.y, want.origin.y, 1e-3);
  EXPECT_NEAR(got.size.width, want.size.width, 1e-3);
  EXPECT_NEAR(got.size.height, want.size.height, 1e-3);
}

void expectVec(const Vec2& got, const Vec2& want, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

TEST_F(NodeTest, TransformsPlaceTheBoundingBox) {
  struct Case {
    const char* what;
    Vec2 anchor;
    bool ignoreAnchor;
    float scaleX, scaleY, rotation;
    Rect box;
    Vec2 farCorner;  // where the node's local (40, 0) lands in the parent
  };
  const float r = 20 * std::sqrt(2.f);
  const std::vector<Case> cases = {
      {"lower-left anchor", {0, 0}, false, 1, 1, 0, {100, 50, 40, 20}, {140, 50}},
      {"centred anchor", {0.5f, 0.5f}, false, 1, 1, 0, {80, 40, 40, 20}, {120, 40}},
      {"ignored anchor", {0.5f, 0.5f}, true, 1, 1, 0, {100, 50, 40, 20}, {140, 50}},
      {"scale about the anchor", {0.5f, 0.5f}, false, 2, 2, 0, {60, 30, 80, 40}, {140, 30}},
      {"scale per axis", {0, 0}, false, 2, 0.5f, 0, {100, 50, 80, 10}, {180, 50}},
      {"positive rotation turns clockwise", {0, 0}, false, 1, 1, 90, {100, 10, 20, 40}, {100, 10}},
      {"rotation about the anchor", {0.5f, 0.5f}, false, 1, 1, 90, {90, 30, 20, 40}, {90, 30}},
      {"ignored anchor still rotates about it", {0.5f, 0.5f}, true, 1, 1, 180, {100, 50, 40, 20}, {100, 70}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Node* n = Node::create();
    n->setContentSize({40, 20});
    n->setPosition({100, 50});
    n->setAnchorPoint(c.anchor);
    n->setIgnoreAnchorForPosition(c.ignoreAnchor);
    n->setScaleX(c.scaleX);
    n->setScaleY(c.scaleY);
    n->setRotation(c.rotation);
    expectRect(n->getBoundingBox(), c.box);
    expectVec(n->nodeToParentTransform().apply({40, 0}), c.farCorner);
  }
  Node* square = Node::create();
  square->setContentSize({20, 20});
  square->setAnchorPoint({0.5f, 0.5f});
  square->setRotation(45);
  expectRect(square->getBoundingBox(), {-r / 2, -r / 2, r, r});
}

TEST_F(NodeTest, WorldAndNodeConversionsRoundTrip) {
  Node* parent = Node::create();
  parent->setPosition({200, 300});
  parent->setScale(2);
  parent->setRotation(30);
  Node* child = Node::create();
  child->setContentSize({30, 40});
  child->setAnchorPoint({0.5f, 0.5f});
  child->setPosition({10, 20});
  child->setScaleX(0.5f);
  child->setRotation(-15);
  parent->addChild(child);
  scene()->addChild(parent);

  for (Vec2 p : {Vec2{0, 0}, Vec2{30, 40}, Vec2{-12.5f, 7}, Vec2{1000, -300}}) {
    expectVec(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
    expectVec(child->convertToWorldSpace(child->convertToNodeSpace(p)), p);
  }
  // The anchor sits at the child's position in the parent.
  expectVec(child->convertToWorldSpaceAR({0, 0}), parent->convertToWorldSpace({10, 20}));
  expectVec(child->convertToNodeSpaceAR(parent->convertToWorldSpace({10, 20})), {0, 0});
  // Parent: 30° clockwise and doubled; its local (10, 0) is 20 units along -30°.
  expectVec(parent->convertToWorldSpace({10, 0}),
            {200 + 20 * std::cos(0.5235988f), 300 - 20 * std::sin(0.5235988f)});
}

class LazySize : public Node {
 public:
  static LazySize* create() {
    auto* n = new LazySize();
    n->autorelease();
    return n;
  }
  const Size& getContentSize() const override {
    if (!laidOut_) {
      laidOut_ = true;
      const_cast<LazySize*>(this)->setContentSize({64, 32});
    }
    return Node::getContentSize();
  }

 private:
  mutable bool laidOut_ = false;
};

TEST_F(NodeTest, BoundingBoxReadsTheVirtualContentSize) {
  LazySize* n = LazySize::create();
  n->setAnchorPoint({0.5f, 0.5f});
  expectRect(n->getBoundingBox(), {-32, -16, 64, 32});
}

class CountingOpacity : public Node {
 public:
  static CountingOpacity* create() {
    auto* n = new CountingOpacity();
    n->autorelease();
    return n;
  }
  void updateDisplayedOpacity(uint8_t parentOpacity) override {
    seen.push_back(parentOpacity);
    Node::updateDisplayedOpacity(parentOpacity);
  }
  std::vector<int> seen;
};

TEST_F(NodeTest, OpacityCascadesOnlyThroughNodesThatEnableIt) {
  Node* root = Node::create();
  Node* mid = Node::create();
  CountingOpacity* leaf = CountingOpacity::create();
  root->addChild(mid);
  mid->addChild(leaf);
  root->setOpacity(128);
  mid->setOpacity(128);
  EXPECT_EQ(mid->getDisplayedOpacity(), 128) << "nothing cascades by default";

  root->setCascadeOpacityEnabled(true);
  EXPECT_EQ(mid->getDisplayedOpacity(), 64) << "128 × 128 / 255, rounded down";
  EXPECT_EQ(leaf->getDisplayedOpacity(), 255) << "mid does not pass it on";

  mid->setCascadeOpacityEnabled(true);
  EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
  EXPECT_EQ(leaf->seen.back(), 64) << "the virtual update is what carries it";

  root->setOpacity(0);
  EXPECT_EQ(mid->getDisplayedOpacity(), 0);
  EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
  root->setOpacity(255);
  EXPECT_EQ(leaf->getDisplayedOpacity(), 128);

  Node* late = Node::create();
  late->setOpacity(200);
  mid->addChild(late);
  EXPECT_EQ(late->getDisplayedOpacity(), 200 * 128 / 255) << "an added child takes the cascade at once";
  mid->removeChild(late);
  root->setCascadeOpacityEnabled(false);
  EXPECT_EQ(mid->getDisplayedOpacity(), 128);
  EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, ColourCascadesLikeOpacity) {
  Node* root = Node::create();
  Node* child = Node::create();
  root->addChild(child);
  root->setColor({255, 128, 0});
  child->setColor({128, 255, 255});
  EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));
  root->setCascadeColorEnabled(true);
  EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
  root->setCascadeColorEnabled(false);
  EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));
}

}  // namespace
