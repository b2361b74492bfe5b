#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

using Journal = std::vector<std::string>;

class JournalScene : public Scene {
 public:
  static JournalScene* create(const std::string& name, Journal* journal, bool* alive = nullptr) {
    auto* s = new JournalScene();
    s->init();
    s->setName(name);
    s->journal_ = journal;
    s->alive_ = alive;
    if (alive) *alive = true;
    s->autorelease();
    return s;
  }
  ~JournalScene() override {
    if (alive_) *alive_ = false;
  }
  void onEnter() override {
    note("onEnter");
    Scene::onEnter();
  }
  void onEnterTransitionDidFinish() override {
    note("didFinish");
    Scene::onEnterTransitionDidFinish();
  }
  void onExitTransitionDidStart() override {
    note("willExit");
    Scene::onExitTransitionDidStart();
  }
  void onExit() override {
    note("onExit");
    Scene::onExit();
  }
  void cleanup() override {
    note("cleanup");
    Scene::cleanup();
  }

 protected:
  void note(const std::string& what) {
    if (journal_) journal_->push_back(getName() + " " + what);
  }
  Journal* journal_ = nullptr;
  bool* alive_ = nullptr;
};

// The least a scene transition does: it holds the outgoing scene, starts both scenes on enter,
// and hands over to the incoming scene when it finishes.
class FakeTransition : public JournalScene {
 public:
  static FakeTransition* create(Scene* in, Journal* journal) {
    auto* t = new FakeTransition();
    t->init();
    t->setName("T");
    t->journal_ = journal;
    t->in_ = in;
    t->out_ = Director::getInstance()->getRunningScene();
    t->autorelease();
    return t;
  }
  bool isTransition() const override { return true; }
  Scene* getInScene() const override { return in_.get(); }
  void onEnter() override {
    JournalScene::onEnter();
    if (out_) out_->onExitTransitionDidStart();
    in_->onEnter();
  }
  void onExit() override {
    JournalScene::onExit();
    if (out_) out_->onExit();
    in_->onEnterTransitionDidFinish();
  }
  void cleanup() override {
    JournalScene::cleanup();
    if (out_) out_->cleanup();
  }
  void finish() { Director::getInstance()->replaceScene(in_.get()); }

 private:
  RefPtr<Scene> in_;
  RefPtr<Scene> out_;
};

struct Phases : Node {
  static Phases* create(Journal* journal, bool* tempAlive) {
    auto* p = new Phases();
    p->journal = journal;
    p->tempAlive = tempAlive;
    p->autorelease();
    return p;
  }
  void update(float) override { journal->push_back("update"); }
  void visit(Renderer* r, const Affine& t, uint32_t f) override {
    journal->push_back(std::string("visit, temporary alive=") + (*tempAlive ? "1" : "0"));
    Node::visit(r, t, f);
  }
  Journal* journal;
  bool* tempAlive;
};

struct Temporary : Ref {
  explicit Temporary(bool* alive, Journal* journal) : alive_(alive), journal_(journal) { *alive_ = true; }
  ~Temporary() override {
    *alive_ = false;
    journal_->push_back("pool drained");
  }
  bool* alive_;
  Journal* journal_;
};

struct DirectorTest : ::testing::Test {
  Director* director() { return Director::getInstance(); }
  Journal j;
  bool flag = false;
  Harness h;
};

TEST_F(DirectorTest, AFrameRunsItsPhasesInTheFixedOrder) {
  h.runScene(JournalScene::create("A", &j));
  Scene* a = h.runningScene();
  bool tempAlive = false;
  int actionSlot = 0;
  // The action manager's slot: the per-frame update with the lowest priority.
  director()->getScheduler()->scheduleUpdate(&actionSlot, INT_MIN, false, [&](float) { j.push_back("actions"); });
  Node* updater = Phases::create(&j, &tempAlive);
  a->addChild(updater);
  updater->scheduleUpdate();
  updater->scheduleOnce(
      [&](float) {
        j.push_back("timer");
        (new Temporary(&tempAlive, &j))->autorelease();
      },
      0, "once");
  MainThreadQueue::shared().post([&] { j.push_back("main-thread queue"); });
  JournalScene* b = JournalScene::create("B", &j);
  b->addChild(Phases::create(&j, &tempAlive));
  director()->replaceScene(b);
  j.clear();

  h.step(1);
  EXPECT_EQ(j, (Journal{"actions", "update", "timer", "main-thread queue", "A willExit", "A onExit", "A cleanup",
                        "B onEnter", "B didFinish", "visit, temporary alive=1", "pool drained"}));
}

TEST_F(DirectorTest, AnAutoreleasedObjectLivesToTheEndOfItsFrame) {
  h.runScene(Scene::create());
  bool alive = false;
  (new Temporary(&alive, &j))->autorelease();
  EXPECT_TRUE(alive);
  h.step(1);
  EXPECT_FALSE(alive);

  // Made by a timer, it survives that frame's later phases and dies at the drain.
  RefPtr<Temporary> kept;
  h.runningScene()->scheduleOnce(
      [&](float) {
        auto* t = new Temporary(&alive, &j);
        t->autorelease();
        kept = t;
      },
      0, "make");
  h.step(1);
  EXPECT_TRUE(alive) << "a retained object outlives the drain";
  kept.reset();
  EXPECT_FALSE(alive);
}

TEST_F(DirectorTest, FramesAdvanceTimeFrameCountAndTheClock) {
  h.runScene(Scene::create());
  int64_t wall = clock::wallMillis();
  h.advance(0.5f);
  EXPECT_EQ(director()->getTotalFrames(), 31u) << "runScene ran one frame";
  EXPECT_NEAR(director()->getTotalTime(), 31.0 / 60, 1e-6);
  EXPECT_NEAR(clock::frameTime(), 31.0 / 60, 1e-6);
  EXPECT_EQ(clock::wallMillis() - wall, 500);
  EXPECT_FLOAT_EQ(director()->getDeltaTime(), 1.f / 60);
}

TEST_F(DirectorTest, ASceneReplacedBeforeTheSwitchIsReleasedWithoutEntering) {
  h.runScene(JournalScene::create("A", &j));
  bool firstAlive = false;
  director()->replaceScene(JournalScene::create("B", &j, &firstAlive));
  director()->replaceScene(JournalScene::create("C", &j));
  EXPECT_EQ(director()->getNextScene()->getName(), "C");
  j.clear();
  h.step(1);
  EXPECT_FALSE(firstAlive);
  EXPECT_EQ(j, (Journal{"A willExit", "A onExit", "A cleanup", "C onEnter", "C didFinish"}));
  EXPECT_EQ(h.runningScene()->getName(), "C");
}

TEST_F(DirectorTest, TheOutgoingScenesTimersEndWithIt) {
  bool aAlive = false;
  h.runScene(JournalScene::create("A", &j, &aAlive));
  int fired = 0;
  h.runningScene()->schedule([&](float) { ++fired; }, "tick");
  director()->replaceScene(Scene::create());
  h.step(3);
  EXPECT_EQ(fired, 1) << "it ran in the switch frame's scheduler phase, then never again";
  EXPECT_FALSE(aAlive);
}

TEST_F(DirectorTest, ATransitionRunsBesideTheOutgoingSceneAndHandsOverWhenItFinishes) {
  bool aAlive = false;
  h.runScene(JournalScene::create("A", &j, &aAlive));
  Scene* a = h.runningScene();
  int aTicks = 0;
  a->schedule([&](float) { ++aTicks; }, "tick");
  JournalScene* b = JournalScene::create("B", &j);
  FakeTransition* t = FakeTransition::create(b, &j);
  director()->replaceScene(t);
  j.clear();

  h.step(1);
  EXPECT_EQ(j, (Journal{"T onEnter", "A willExit", "B onEnter"}));
  EXPECT_EQ(h.runningScene(), t) << "during a transition the transition is the running scene";
  EXPECT_TRUE(a->isRunning());
  EXPECT_TRUE(b->isRunning());
  h.step(2);
  EXPECT_EQ(aTicks, 3) << "the outgoing scene keeps ticking while the transition runs";

  // Another scene asked for meanwhile waits for the transition to end.
  director()->replaceScene(JournalScene::create("C", &j));
  EXPECT_EQ(director()->getNextScene(), nullptr);
  j.clear();
  t->finish();
  h.step(1);
  EXPECT_EQ(j, (Journal{"T onExit", "A onExit", "B didFinish", "T cleanup", "A cleanup"}));
  EXPECT_EQ(h.runningScene(), b);
  EXPECT_FALSE(aAlive);
  EXPECT_EQ(director()->getNextScene()->getName(), "C");
  j.clear();
  h.step(1);
  EXPECT_EQ(j, (Journal{"B willExit", "B onExit", "B cleanup", "C onEnter", "C didFinish"}));
}

TEST_F(DirectorTest, AFirstSceneThatIsATransitionOnlyEnters) {
  director()->setView(GLView::create("v"));
  JournalScene* b = JournalScene::create("B", &j);
  director()->runWithScene(FakeTransition::create(b, &j));
  h.step(1);
  EXPECT_EQ(j, (Journal{"T onEnter", "B onEnter"}));
}

TEST_F(DirectorTest, EndExitsTheRunningSceneAndStopsFrames) {
  bool alive = false;
  h.runScene(JournalScene::create("A", &j, &alive));
  int fired = 0;
  h.runningScene()->schedule([&](float) { ++fired; }, "tick");
  director()->end();
  EXPECT_TRUE(director()->isEnded());
  j.clear();
  h.step(3);
  EXPECT_EQ(j, (Journal{"A willExit", "A onExit", "A cleanup"}));
  EXPECT_FALSE(alive);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(director()->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, AStoppedDirectorFreezesEverythingUntilStartedAgain) {
  h.runScene(Scene::create());
  int fired = 0;
  h.runningScene()->schedule([&](float) { ++fired; }, "tick");
  bool answered = false;
  director()->stopAnimation();
  MainThreadQueue::shared().post([&] { answered = true; });
  uint64_t frames = director()->getTotalFrames();
  h.step(10);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(answered) << "queued replies wait";
  EXPECT_EQ(director()->getTotalFrames(), frames);
  director()->startAnimation();
  h.step(1);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(answered);
}

TEST_F(DirectorTest, ReplacingWithNoSceneIsIgnored) {
  h.runScene(JournalScene::create("A", &j));
  director()->replaceScene(nullptr);
  h.step(1);
  EXPECT_EQ(h.runningScene()->getName(), "A");
  EXPECT_TRUE(logcap::contains("[Director] no scene to run"));
}

}  // namespace
