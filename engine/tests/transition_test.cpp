#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/events/event_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/transition.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

using Journal = std::vector<std::string>;

// A scene that journals its life cycle, its draws and the input it gets.
class Stage : public Scene {
 public:
  static Stage* create(const std::string& name, Journal* journal) {
    auto* s = new Stage();
    s->init();
    s->setName(name);
    s->journal_ = journal;
    s->autorelease();
    return s;
  }
  ~Stage() override { note("freed"); }
  void onEnter() override {
    Scene::onEnter();
    note("onEnter");
    EventDispatcher* d = getEventDispatcher();
    TouchListener* t = TouchListener::create();
    t->onTouchBegan = [this](Touch*, Event*) {
      note("touch");
      return true;
    };
    d->addListener(t, this);
    KeyboardListener* k = KeyboardListener::create();
    k->onKeyPressed = [this](KeyCode, Event*) { note("key"); };
    d->addListener(k, this);
    d->addListener(CustomListener::create("ImagePickerEvent", [this](EventCustom*) { note("custom"); }), this);
  }
  void onEnterTransitionDidFinish() override {
    Scene::onEnterTransitionDidFinish();
    note("didFinish");
  }
  void onExit() override {
    note("onExit");
    getEventDispatcher()->removeListenersFor(this);
    Scene::onExit();
  }
  void draw(Renderer*, const Affine&, uint32_t) override { note("draw"); }

 private:
  void note(const std::string& what) {
    if (journal_) journal_->push_back(getName() + " " + what);
  }
  Journal* journal_ = nullptr;
};

// Slides the incoming scene in from the right and the outgoing one out to the left, linearly,
// on a per-frame timer.
class Slide : public SceneTransition {
 public:
  static Slide* create(float duration, Scene* in, bool inOnTop = true) {
    auto* t = new Slide();
    t->inOnTop_ = inOnTop;
    if (!t->initWithDuration(duration, in)) {
      delete t;
      return nullptr;
    }
    t->autorelease();
    return t;
  }
  void onEnter() override {
    SceneTransition::onEnter();
    const float w = getContentSize().width;
    _inScene->setPositionX(w);
    schedule(
        [this, w](float dt) {
          elapsed_ += dt;
          float p = std::min(elapsed_ / _duration, 1.f);
          _inScene->setPositionX(w * (1 - p));
          _outScene->setPositionX(-w * p);
        },
        "slide");
  }

 protected:
  void sceneOrder() override { _isInSceneOnTop = inOnTop_; }

 private:
  bool inOnTop_ = true;
  float elapsed_ = 0;
};

struct TransitionTest : ::testing::Test {
  void SetUp() override {
    h.runScene(Stage::create("A", &j));
    a = h.runningScene();
    b = Stage::create("B", &j);
  }
  EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
  // Sends a tap, a key and a custom event, and answers what came of them.
  Journal input() {
    j.clear();
    h.tap({10, 10});
    h.keyDown(KeyCode::Enter);
    dispatcher()->dispatchCustom("ImagePickerEvent");
    Journal got = j;
    j.clear();
    return got;
  }
  size_t count(const std::string& line) const { return static_cast<size_t>(std::count(j.begin(), j.end(), line)); }

  Journal j;  // outlives the harness, whose teardown still exits scenes
  Harness h;
  Scene* a = nullptr;
  Scene* b = nullptr;
};

TEST_F(TransitionTest, InputIsLockedWhileItRunsAndItHandsOverAfterItsDuration) {
  RefPtr<SceneTransition> t(SceneTransition::create(0.3f, b));
  ASSERT_NE(t.get(), nullptr);
  EXPECT_EQ(t->getOutScene(), a);
  EXPECT_TRUE(t->isInSceneOnTop());
  Director::getInstance()->replaceScene(t.get());
  h.step();  // the switch frame: the transition enters
  EXPECT_EQ(h.runningScene(), t.get());
  EXPECT_TRUE(a->isRunning());
  EXPECT_TRUE(b->isRunning());
  EXPECT_FALSE(dispatcher()->isEnabled());
  EXPECT_EQ(input(), (Journal{"B custom", "A custom"})) << "touches and keys dropped, custom events kept";

  h.step(17);
  EXPECT_EQ(h.runningScene(), t.get());
  j.clear();
  h.step(1);  // 0.3 s after the switch frame
  EXPECT_EQ(h.runningScene(), b);
  EXPECT_TRUE(t->isFinished());
  EXPECT_EQ(j, (Journal{"A onExit", "B didFinish", "B draw"}))
      << "the finish and the handover come in the same frame";
  EXPECT_TRUE(dispatcher()->isEnabled());
  EXPECT_EQ(input(), (Journal{"B touch", "B key", "B custom"}));
  EXPECT_EQ(b->getPosition(), (Vec2{0, 0}));

  t->finish();
  t.reset();
  h.step();
  EXPECT_EQ(j, (Journal{"A freed", "B draw"})) << "a late finish changes nothing; the outgoing scene goes with the transition";
}

TEST_F(TransitionTest, AZeroDurationWaitsForFinishWhichRunsOnce) {
  RefPtr<SceneTransition> t(SceneTransition::create(0, b));
  Director::getInstance()->replaceScene(t.get());
  h.step();
  h.advance(5);
  EXPECT_EQ(h.runningScene(), t.get()) << "never finishes by itself";
  EXPECT_FALSE(dispatcher()->isEnabled());
  j.clear();
  t->finish();
  t->finish();
  EXPECT_TRUE(dispatcher()->isEnabled()) << "input is unlocked by the finish itself";
  EXPECT_FALSE(a->isVisible());
  h.step();
  t->finish();
  h.step();
  EXPECT_EQ(h.runningScene(), b);
  EXPECT_EQ(count("B didFinish"), 1u);
  EXPECT_EQ(count("A onExit"), 1u);
}

TEST_F(TransitionTest, BothScenesMoveOnTheSchedulerAndAreDrawnAndRankedInOrder) {
  RefPtr<Slide> t(Slide::create(0.3f, b));
  Director::getInstance()->replaceScene(t.get());
  h.step();  // the switch frame
  const float w = a->getContentSize().width;
  ASSERT_GT(w, 0);
  h.step(9);
  EXPECT_NEAR(b->getPositionX(), w / 2, 0.01) << "at 0.15 s both scenes have moved half way";
  EXPECT_NEAR(a->getPositionX(), -w / 2, 0.01);
  j.clear();
  h.step();
  EXPECT_EQ(j, (Journal{"A draw", "B draw"})) << "the incoming scene on top";
  ASSERT_EQ(dispatcher()->listenersInOrder(Event::Type::Touch).size(), 2u);
  EXPECT_EQ(dispatcher()->listenersInOrder(Event::Type::Touch)[0].node, b);

  h.step(8);
  EXPECT_EQ(h.runningScene(), b);
  EXPECT_EQ(b->getPosition(), (Vec2{0, 0}));
}

TEST_F(TransitionTest, TheOutgoingSceneCanBeDrawnOnTop) {
  Director::getInstance()->replaceScene(Slide::create(0.3f, b, false));
  h.step();
  j.clear();
  h.step();
  EXPECT_EQ(j, (Journal{"B draw", "A draw"}));
  EXPECT_EQ(dispatcher()->listenersInOrder(Event::Type::Touch)[0].node, a);
}

TEST_F(TransitionTest, ATransitionAskedForDuringAnotherTakesOverFromItsIncomingScene) {
  Director::getInstance()->replaceScene(SceneTransition::create(0.1f, b));
  h.step();
  Scene* c = Stage::create("C", &j);
  RefPtr<SceneTransition> second(SceneTransition::create(0.1f, c));
  EXPECT_EQ(second->getOutScene(), b);
  Director::getInstance()->replaceScene(second.get());
  h.settle();
  EXPECT_EQ(h.runningScene(), c);
  EXPECT_EQ(count("B onExit"), 1u);
  EXPECT_TRUE(dispatcher()->isEnabled());

  EXPECT_EQ(SceneTransition::create(0.1f, c), nullptr) << "the running scene cannot come in again";
  EXPECT_EQ(SceneTransition::create(0.1f, nullptr), nullptr);
}

TEST_F(TransitionTest, EndingTheDirectorMidTransitionExitsBothScenesAndUnlocksInput) {
  Director::getInstance()->replaceScene(SceneTransition::create(0, b));
  h.step();
  Director::getInstance()->end();
  h.step();
  EXPECT_EQ(count("A onExit"), 1u);
  EXPECT_EQ(count("B onExit"), 1u);
  EXPECT_EQ(count("B didFinish"), 0u);
  EXPECT_TRUE(dispatcher()->isEnabled());
}

}  // namespace
