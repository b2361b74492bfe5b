#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_test_support.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/action_manager.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"

using namespace engine;
using action_test::Journal;
using action_test::TestNode;
using engine::test::Harness;

namespace {

constexpr float kFrame = 1.f / 60;

struct ActionManagerTest : ::testing::Test {
  ActionManagerTest() { h.runScene(Scene::create()); }

  TestNode* addNode(bool* alive = nullptr) {
    TestNode* n = TestNode::create(alive);
    h.runningScene()->addChild(n);
    return n;
  }

  Journal j;  // outlives the harness, which stops the actions that write to it
  Harness h;
};

// Position, scale and a per-frame update seen together in one frame.
struct Watcher : Node {
  static Watcher* create(Journal* journal) {
    auto* w = new Watcher();
    w->journal = journal;
    w->autorelease();
    return w;
  }
  void update(float) override { journal->push_back("update sees x=" + std::to_string(int(getPositionX()))); }
  Journal* journal;
};

// ---------------------------------------------------------------- timing

TEST_F(ActionManagerTest, ActionsStartedBetweenFramesAdvanceByTheNextFullFrame) {
  Node* n = addNode();
  n->runAction(MoveBy::create(1, {60, 0}));
  EXPECT_EQ(n->getPositionX(), 0);
  h.step();
  EXPECT_NEAR(n->getPositionX(), 1, 1e-4);
  h.advance(1);
  EXPECT_FLOAT_EQ(n->getPositionX(), 60);
  EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST_F(ActionManagerTest, ActionsStartedInsideAFrameFirstAdvanceInTheNextOne) {
  Node* starter = addNode();
  Node* byAction = addNode();
  Node* byTimer = addNode();
  starter->runAction(CallFunc::create([&] { byAction->runAction(MoveBy::create(1, {60, 0})); }));
  starter->scheduleOnce([&](float) { byTimer->runAction(MoveBy::create(1, {60, 0})); }, 0, "start");
  h.step();
  EXPECT_EQ(byAction->getPositionX(), 0) << "started during the action phase";
  EXPECT_EQ(byTimer->getPositionX(), 0) << "started during the timer phase";
  EXPECT_EQ(byAction->runningActionCount(), 1u);
  h.step();
  EXPECT_NEAR(byAction->getPositionX(), 1, 1e-4);
  EXPECT_NEAR(byTimer->getPositionX(), 1, 1e-4);
}

TEST_F(ActionManagerTest, ActionsRunBeforeThePerFrameUpdates) {
  Watcher* w = Watcher::create(&j);
  h.runningScene()->addChild(w);
  w->scheduleUpdateWithPriority(-1000);
  w->runAction(MoveBy::create(kFrame * 2, {20, 0}));
  h.step();
  EXPECT_EQ(j, (Journal{"update sees x=10"}));
  EXPECT_NE(Director::getInstance()->getActionManager(), nullptr);
}

// ---------------------------------------------------------------- pause with the node

TEST_F(ActionManagerTest, ActionsPauseAndResumeWithTheirNode) {
  Node* n = addNode();
  n->runAction(MoveBy::create(1, {60, 0}));
  h.step(3);
  n->pause();
  h.step(10);
  EXPECT_NEAR(n->getPositionX(), 3, 1e-4);
  n->resume();
  h.step(2);
  EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
}

TEST_F(ActionManagerTest, ANodeNotYetRunningKeepsItsActionsPausedUntilItEnters) {
  RefPtr<Node> n(Node::create());
  n->runAction(MoveBy::create(1, {60, 0}));
  h.step(5);
  EXPECT_EQ(n->getPositionX(), 0);
  EXPECT_EQ(n->runningActionCount(), 1u);
  h.runningScene()->addChild(n.get());
  h.step();
  EXPECT_NEAR(n->getPositionX(), 1, 1e-4) << "the first running frame counts in full";

  // Run, then added in the same frame (a toast made before it is shown).
  Node* toast = Node::create();
  toast->runAction(FadeOut::create(kFrame * 4));
  h.runningScene()->addChild(toast);
  h.step();
  EXPECT_EQ(toast->getOpacity(), 191);
}

TEST_F(ActionManagerTest, RemovalWithoutCleanupKeepsActionsPausedAndReaddingResumesThem) {
  Node* n = addNode();
  RefPtr<Node> keep(n);
  n->runAction(MoveBy::create(1, {60, 0}));
  h.step(3);
  n->removeFromParentAndCleanup(false);
  h.step(10);
  EXPECT_NEAR(n->getPositionX(), 3, 1e-4);
  EXPECT_EQ(n->runningActionCount(), 1u);
  h.runningScene()->addChild(n);
  h.step();
  EXPECT_NEAR(n->getPositionX(), 4, 1e-4);

  // With cleanup the actions stop, and the node may be used again.
  n->removeFromParent();
  EXPECT_EQ(n->runningActionCount(), 0u);
  h.runningScene()->addChild(n);
  n->runAction(MoveBy::create(1, {60, 0}));
  h.step();
  EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
}

// ---------------------------------------------------------------- removal during the pass

TEST_F(ActionManagerTest, RemoveSelfRemovesAndFreesTheNode) {
  bool alive = false;
  Node* n = addNode(&alive);
  n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
  h.step(5);
  EXPECT_TRUE(alive);
  h.step();
  EXPECT_FALSE(alive) << "removed with cleanup and released by its parent";
  h.step(3);

  // Without cleanup the node leaves the tree and keeps its other actions, paused.
  Node* m = addNode();
  RefPtr<Node> keep(m);
  m->runAction(MoveBy::create(1, {60, 0}));
  m->runAction(Sequence::create(DelayTime::create(kFrame), RemoveSelf::create(false)));
  h.step(4);
  EXPECT_EQ(m->getParent(), nullptr);
  EXPECT_NEAR(m->getPositionX(), 1, 1e-4);
  EXPECT_EQ(m->runningActionCount(), 1u);
}

TEST_F(ActionManagerTest, ACallbackThatRemovesItsOwnNodeEndsTheActionSafely) {
  bool alive = false;
  Node* n = addNode(&alive);
  Node* later = addNode();
  n->runAction(Sequence::create(CallFunc::create([&] {
                                  j.push_back("remove");
                                  n->removeFromParent();
                                }),
                                CallFunc::create([&] { j.push_back("after the removal"); }),
                                MoveBy::create(1, {10, 0})));
  later->runAction(CallFunc::create([&] { j.push_back("other node"); }));
  h.step();
  EXPECT_FALSE(alive);
  EXPECT_EQ(j, (Journal{"remove", "other node"})) << "the stopped sequence goes no further";
  h.step(2);
}

TEST_F(ActionManagerTest, ANodeRemovedByAnEarlierActionOfTheSamePassNeverSteps) {
  bool alive = false;
  Node* a = addNode();
  Node* b = addNode(&alive);
  Node* child = TestNode::create();
  b->addChild(child);
  a->runAction(CallFunc::create([&] { b->removeFromParent(); }));
  b->runAction(CallFunc::create([&] { j.push_back("b"); }));
  child->runAction(CallFunc::create([&] { j.push_back("child"); }));
  h.step();
  EXPECT_FALSE(alive);
  EXPECT_TRUE(j.empty());
}

TEST_F(ActionManagerTest, DestroyingANodeRemovesItsActions) {
  bool alive = false;
  RefPtr<TestNode> n(TestNode::create(&alive));
  RefPtr<Action> kept(n->runAction(RepeatForever::create(RotateBy::create(1, 90))));
  h.step();  // the pool lets go of the node
  n.reset();
  EXPECT_FALSE(alive);
  EXPECT_EQ(kept->getTarget(), nullptr) << "the action was stopped";
  h.step(2);
}

// ---------------------------------------------------------------- tags and stopping

TEST_F(ActionManagerTest, TagsFindAndStopActions) {
  Node* n = addNode();
  Action* a = n->runAction(MoveBy::create(1, {60, 0}));
  a->setTag(5);
  Action* b = RotateBy::create(1, 90);
  b->setTag(5);
  n->runAction(b);
  Action* c = n->runAction(FadeOut::create(1));
  c->setTag(7);
  Action* d = n->runAction(ScaleTo::create(1, 2));
  EXPECT_EQ(d->getTag(), Action::kInvalidTag);
  EXPECT_EQ(n->runningActionCount(), 4u);
  EXPECT_EQ(n->getActionByTag(5), a) << "the first with the tag";
  EXPECT_EQ(n->getActionByTag(8), nullptr);

  n->runAction(a);
  EXPECT_TRUE(logcap::contains("already running"));
  EXPECT_EQ(n->runningActionCount(), 4u);

  n->stopActionByTag(5);
  EXPECT_EQ(n->getActionByTag(5), b);
  EXPECT_EQ(a->getTarget(), nullptr);
  n->stopActionByTag(Action::kInvalidTag);
  EXPECT_EQ(n->runningActionCount(), 3u) << "the invalid tag matches nothing";

  h.step(30);
  EXPECT_EQ(n->getPositionX(), 0) << "the stopped move never ran";
  EXPECT_NEAR(n->getRotation(), 45, 1e-3);

  Action* e = n->runAction(DelayTime::create(1));
  e->setTag(7);
  n->stopAllActionsByTag(7);
  EXPECT_EQ(n->runningActionCount(), 2u);
  n->stopAction(d);
  EXPECT_EQ(n->runningActionCount(), 1u);
  EXPECT_NE(h.dump().find("actions=1"), std::string::npos) << h.dump();
  n->stopAllActions();
  EXPECT_EQ(n->runningActionCount(), 0u);
  EXPECT_EQ(h.dump().find("actions=1"), std::string::npos);
}

TEST_F(ActionManagerTest, AFinishedActionCanRunAgain) {
  Node* n = addNode();
  RefPtr<Action> move(MoveBy::create(kFrame, {10, 0}));
  n->runAction(move.get());
  h.step();
  n->runAction(move.get());
  h.step();
  EXPECT_NEAR(n->getPositionX(), 20, 1e-4);
}

}  // namespace
