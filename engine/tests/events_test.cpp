#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/events/event_dispatcher.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;
using engine::test::HarnessConfig;

namespace {

using Journal = std::vector<std::string>;

// A touch listener that writes "<name> <phase>" for every call and claims as told.
struct Probe {
  std::string name;
  Journal* journal;
  bool claims = true;
  TouchListener* listener = nullptr;

  TouchListener* make(bool swallow) {
    listener = TouchListener::create();
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = [this](Touch*, Event*) {
      journal->push_back(name + " began");
      return claims;
    };
    listener->onTouchMoved = [this](Touch*, Event*) { journal->push_back(name + " moved"); };
    listener->onTouchEnded = [this](Touch*, Event*) { journal->push_back(name + " ended"); };
    listener->onTouchCancelled = [this](Touch*, Event*) { journal->push_back(name + " cancelled"); };
    return listener;
  }
};

struct EventsTest : ::testing::Test {
  void SetUp() override {
    h.runScene(Scene::create());
    scene = h.runningScene();
  }
  EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

  Node* node(const std::string& name, Node* parent, int z = 0) {
    Node* n = Node::create();
    n->setName(name);
    parent->addChild(n, z);
    return n;
  }
  Probe& attach(const std::string& name, Node* n, bool swallow = false) {
    auto& p = probes.emplace_back(std::make_unique<Probe>(Probe{name, &j}));
    dispatcher()->addListener(p->make(swallow), n);
    return *p;
  }
  // A probe bound to a new node named after it.
  Probe& bound(const std::string& name, Node* parent, int z = 0, bool swallow = false) {
    return attach(name, node(name, parent, z), swallow);
  }
  Probe& fixed(int priority, bool swallow = false) {
    auto& p = probes.emplace_back(std::make_unique<Probe>(Probe{"fixed" + std::to_string(priority), &j}));
    dispatcher()->addListener(p->make(swallow), priority);
    return *p;
  }
  std::vector<std::string> orderByName() {
    std::vector<std::string> out;
    for (const ListenerInfo& i : dispatcher()->listenersInOrder(Event::Type::Touch))
      out.push_back(i.node ? i.node->getName() : "fixed" + std::to_string(i.fixedPriority));
    return out;
  }

  Journal j;  // both outlive the harness
  std::vector<std::unique_ptr<Probe>> probes;
  Harness h;
  Scene* scene = nullptr;
};

TEST_F(EventsTest, OrderIsNegativeFixedThenTopmostNodesThenPositiveFixed) {
  fixed(3);
  fixed(-1);
  Node* a = node("a", scene, 0);
  Probe& front = bound("a.front", a, 0);
  bound("a.back", a, -1);
  bound("a.front.later", a, 0);  // same z, later arrival: above a.front
  attach("a1", a);
  attach("a2", a);  // one node, two listeners: registration order
  bound("b", scene, 1);
  bound("hidden", scene, 2).listener->getSceneGraphNode()->setVisible(false);
  bound("floating", scene, -3).listener->getSceneGraphNode()->setGlobalZOrder(5);
  fixed(-2);
  fixed(1);

  EXPECT_EQ(orderByName(), (std::vector<std::string>{"fixed-2", "fixed-1", "floating", "hidden", "b", "a.front.later",
                                                     "a.front", "a", "a", "a.back", "fixed1", "fixed3"}))
      << "global z first, then the reverse of the draw traversal";
  for (auto& p : probes) p->claims = false;
  h.touchDown({1, 1});
  EXPECT_EQ(j, (Journal{"fixed-2 began", "fixed-1 began", "floating began", "hidden began", "b began",
                        "a.front.later began", "a.front began", "a1 began", "a2 began", "a.back began",
                        "fixed1 began", "fixed3 began"}))
      << "invisible nodes are asked as well";

  // A new local z is a new arrival: a.front moves above a.front.later.
  a->reorderChild(front.listener->getSceneGraphNode(), 0);
  EXPECT_EQ(orderByName()[5], "a.front");
}

TEST_F(EventsTest, SwallowingClaimerEndsTheAsking) {
  struct Case {
    bool topClaims, topSwallows;
    Journal asked;
  };
  const Case cases[] = {
      {true, true, {"top began"}},
      {true, false, {"top began", "low began"}},
      {false, true, {"top began", "low began"}},
  };
  Probe& top = bound("top", scene, 1);
  Probe& low = bound("low", scene, 0);
  low.claims = false;
  for (const Case& c : cases) {
    top.claims = c.topClaims;
    top.listener->setSwallowTouches(c.topSwallows);
    j.clear();
    h.touchDown({5, 5});
    h.touchUp({5, 5});
    Journal expected = c.asked;
    if (c.topClaims) expected.push_back("top ended");
    EXPECT_EQ(j, expected) << "claims=" << c.topClaims << " swallows=" << c.topSwallows;
  }
}

TEST_F(EventsTest, LaterPhasesGoOnlyToClaimersInClaimOrder) {
  Probe& top = bound("top", scene, 2);
  Probe& mid = bound("mid", scene, 1);
  Probe& low = bound("low", scene, 0);
  low.claims = false;
  mid.listener->onTouchMoved = nullptr;  // skipped for moves only
  h.touchDown({0, 0});
  h.touchMove({3, 4});
  h.touchUp({6, 8});
  EXPECT_EQ(j, (Journal{"top began", "mid began", "low began", "top moved", "top ended", "mid ended"}));
  EXPECT_EQ(dispatcher()->findTouch(0), nullptr) << "an ended touch is forgotten";

  // Touches are independent: each id has its own claimers.
  j.clear();
  top.claims = false;
  h.touchDown({0, 0}, 1);  // mid claims id 1
  top.claims = true;
  h.touchDown({0, 0}, 2);  // top and mid claim id 2
  h.touchUp({0, 0}, 1);
  h.touchMove({1, 1}, 7);  // never began: nobody hears it
  h.touchCancel(2);
  EXPECT_EQ(j, (Journal{"top began", "mid began", "low began", "top began", "mid began", "low began",
                        "mid ended", "top cancelled", "mid cancelled"}));

  // A began for an id still down: the earlier touch of that id ends cancelled first.
  j.clear();
  low.claims = true;
  mid.claims = top.claims = false;
  h.touchDown({0, 0}, 3);
  h.touchDown({2, 2}, 3);
  EXPECT_EQ(j, (Journal{"top began", "mid began", "low began", "low cancelled", "top began", "mid began",
                        "low began"}));
  EXPECT_EQ(dispatcher()->findTouch(3)->getStartLocation(), (Vec2{2, 2}));
}

TEST_F(EventsTest, TouchesKeepTheirLocationsAcrossPhases) {
  Probe& p = bound("p", scene);
  Vec2 start, previous, location, delta;
  p.listener->onTouchMoved = [&](Touch* t, Event* e) {
    start = t->getStartLocation();
    previous = t->getPreviousLocation();
    location = t->getLocation();
    delta = t->getDelta();
    EXPECT_EQ(e->getCurrentTarget(), p.listener->getSceneGraphNode());
    EXPECT_EQ(static_cast<EventTouch*>(e)->getPhase(), TouchPhase::Moved);
  };
  Node* n = p.listener->getSceneGraphNode();
  n->setPosition({100, 50});
  h.touchDown({110, 60});
  h.touchMove({120, 65});
  h.touchMove({125, 70});
  EXPECT_EQ(start, (Vec2{110, 60}));
  EXPECT_EQ(previous, (Vec2{120, 65}));
  EXPECT_EQ(location, (Vec2{125, 70}));
  EXPECT_EQ(delta, (Vec2{5, 5}));
  EXPECT_EQ(n->convertTouchToNodeSpace(dispatcher()->findTouch(0)), (Vec2{25, 20}));
}

TEST_F(EventsTest, AClaimerRemovedMidTouchHearsNothingMore) {
  Probe& top = bound("top", scene, 2);
  Probe& mid = bound("mid", scene, 1);
  Probe& low = bound("low", scene, 0);
  h.touchDown({0, 0});
  // Removed by an earlier listener of the same dispatch: passed over at once.
  top.listener->onTouchMoved = [&](Touch*, Event*) {
    j.push_back("top moved");
    dispatcher()->removeListener(mid.listener);
  };
  h.touchMove({1, 1});
  // Its node removed with cleanup: the listener goes with it, and no cancel is made up.
  low.listener->getSceneGraphNode()->removeFromParent();
  h.touchUp({1, 1});
  EXPECT_EQ(j, (Journal{"top began", "mid began", "low began", "top moved", "low moved", "top ended"}));
  EXPECT_FALSE(low.listener->isRegistered());
}

TEST_F(EventsTest, ListenersAddedDuringADispatchWaitAndRemovedOnesAreFreedAfterIt) {
  struct Sentinel {
    bool* alive;
    ~Sentinel() { *alive = false; }
  };
  bool alive = true;
  std::shared_ptr<Sentinel> sentinel(new Sentinel{&alive});
  KeyboardListener* doomed = KeyboardListener::create();
  doomed->onKeyPressed = [sentinel, &alive, this](KeyCode, Event*) { j.push_back("doomed"); };
  sentinel.reset();
  KeyboardListener* first = KeyboardListener::create();
  bool aliveDuringDispatch = false;
  first->onKeyPressed = [&](KeyCode, Event*) {
    j.push_back("first");
    KeyboardListener* late = KeyboardListener::create();
    late->onKeyPressed = [this](KeyCode, Event*) { j.push_back("late"); };
    dispatcher()->addListener(late, -5);  // would come first; waits for the next dispatch
    dispatcher()->removeListener(doomed);
    first->onKeyPressed = [this](KeyCode, Event*) { j.push_back("first again"); };
  };
  KeyboardListener* last = KeyboardListener::create();
  last->onKeyPressed = [&](KeyCode, Event*) {
    j.push_back("last");
    aliveDuringDispatch = alive;
  };
  dispatcher()->addListener(first, 1);
  dispatcher()->addListener(doomed, 2);
  dispatcher()->addListener(last, 3);
  h.step();  // the pool lets go; the dispatcher holds the listeners alone

  h.keyDown(KeyCode::Enter);
  EXPECT_EQ(j, (Journal{"first", "last"}));
  EXPECT_TRUE(aliveDuringDispatch) << "a listener removed during a dispatch lives until it ends";
  EXPECT_FALSE(alive) << "and is freed right after";
  j.clear();
  h.keyDown(KeyCode::Enter);
  EXPECT_EQ(j, (Journal{"late", "first again", "last"}));
}

TEST_F(EventsTest, KeysGoToEveryListenerUntilOneStopsThem) {
  Node* top = node("top", scene, 1);
  Node* low = node("low", scene, 0);
  auto keys = [&](const std::string& name, Node* at, bool stopsBack) {
    KeyboardListener* l = KeyboardListener::create();
    l->onKeyPressed = [this, name, stopsBack](KeyCode k, Event* e) {
      j.push_back(name + " down " + std::to_string(static_cast<int>(k)));
      if (stopsBack && (k == KeyCode::Back || k == KeyCode::Backspace)) e->stopPropagation();
    };
    l->onKeyReleased = [this, name](KeyCode k, Event* e) {
      EXPECT_FALSE(static_cast<EventKeyboard*>(e)->isPressed());
      j.push_back(name + " up " + std::to_string(static_cast<int>(k)));
    };
    if (at)
      dispatcher()->addListener(l, at);
    else
      dispatcher()->addListener(l, 1);
    return l;
  };
  keys("fixed", nullptr, false);
  keys("low", low, false);
  keys("top", top, true)->onKeyReleased = nullptr;  // releases pass it by
  top->setVisible(false);                           // visibility does not matter for keys either

  h.pressBack();
  h.keyDown(KeyCode::Backspace);
  h.keyDown(KeyCode::Enter);
  EXPECT_EQ(j, (Journal{"top down 6", "low up 6", "fixed up 6", "top down 7", "top down 2", "low down 2",
                        "fixed down 2"}));
  EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
  EXPECT_EQ(static_cast<int>(KeyCode::Backspace), 7);
}

TEST_F(EventsTest, NodeListenersHearOnlyWhileTheirNodeRunsUnpausedInTheRunningTree) {
  Probe& p = bound("p", scene);
  Node* n = p.listener->getSceneGraphNode();
  auto heard = [&] {
    j.clear();
    h.touchDown({0, 0});
    h.touchUp({0, 0});
    return !j.empty();
  };
  ASSERT_TRUE(heard());
  n->pause();
  EXPECT_FALSE(heard()) << "paused";
  n->resume();
  EXPECT_TRUE(heard());

  RefPtr<Node> keep(n);
  n->removeFromParentAndCleanup(false);
  EXPECT_TRUE(p.listener->isRegistered()) << "a removal without cleanup keeps the listener";
  EXPECT_FALSE(heard()) << "outside the running scene";
  scene->addChild(n);
  EXPECT_TRUE(heard()) << "back in the tree";

  // Running, but in a tree that is not the running scene's.
  Scene* other = Scene::create();
  Node* stray = node("stray", other);
  KeyboardListener* k = KeyboardListener::create();
  k->onKeyPressed = [this](KeyCode, Event*) { j.push_back("stray"); };
  dispatcher()->addListener(k, stray);
  other->onEnter();
  ASSERT_TRUE(stray->isRunning());
  j.clear();
  h.keyDown(KeyCode::Enter);
  EXPECT_TRUE(j.empty());
  other->onExit();

  // A disabled listener keeps its place but hears nothing.
  p.listener->setEnabled(false);
  EXPECT_FALSE(heard());
  p.listener->setEnabled(true);

  // Destruction removes the node's listeners.
  RefPtr<TouchListener> listener(p.listener);
  n->removeFromParentAndCleanup(false);
  keep.reset();
  h.step();  // the pool lets the node go
  EXPECT_FALSE(listener->isRegistered());
  EXPECT_EQ(listener->getSceneGraphNode(), nullptr);
}

TEST_F(EventsTest, ADisabledDispatcherDropsTouchesAndKeysButNotCustomEvents) {
  int payload = 42;
  Node* n = node("n", scene);
  auto* bound = CustomListener::create("ImagePickerEvent", [&](EventCustom* e) {
    j.push_back("bound " + std::to_string(*static_cast<int*>(e->getUserData())));
    EXPECT_EQ(e->getCurrentTarget(), n);
  });
  dispatcher()->addListener(bound, n);
  dispatcher()->addCustomListener("ImagePickerEvent", [&](EventCustom* e) { j.push_back("fixed " + e->getEventName()); });
  dispatcher()->addCustomListener("ImageSaveEvent", [&](EventCustom*) { j.push_back("other name"); });
  Probe& p = attach("touch", n);
  KeyboardListener* k = KeyboardListener::create();
  k->onKeyPressed = [this](KeyCode, Event*) { j.push_back("key"); };
  dispatcher()->addListener(k, -1);

  dispatcher()->setEnabled(false);
  h.touchDown({0, 0});
  h.touchUp({0, 0});
  h.pressBack();
  dispatcher()->dispatchCustom("ImagePickerEvent", &payload);
  EXPECT_EQ(j, (Journal{"bound 42", "fixed ImagePickerEvent"})) << "custom events are synchronous and kept";

  j.clear();
  dispatcher()->setEnabled(true);
  dispatcher()->removeCustomListeners("ImagePickerEvent");
  dispatcher()->dispatchCustom("ImagePickerEvent", &payload);
  h.tap({0, 0});
  h.keyDown(KeyCode::Enter);
  EXPECT_EQ(j, (Journal{p.name + " began", p.name + " ended", "key"}));
}

TEST_F(EventsTest, HarnessGesturesArriveBetweenFrames) {
  Probe& p = bound("p", scene);
  std::vector<Vec2> moves;
  std::vector<uint64_t> frames;
  p.listener->onTouchMoved = [&](Touch* t, Event*) {
    moves.push_back(t->getLocation());
    frames.push_back(Director::getInstance()->getTotalFrames());
  };
  uint64_t f0 = Director::getInstance()->getTotalFrames();
  h.drag({0, 0}, {40, 20}, 4, 2);
  EXPECT_EQ(moves, (std::vector<Vec2>{{10, 5}, {20, 10}, {30, 15}, {40, 20}}));
  EXPECT_EQ(frames, (std::vector<uint64_t>{f0 + 2, f0 + 4, f0 + 6, f0 + 8}));

  j.clear();
  h.tap({1, 1}, 3);
  EXPECT_EQ(j, (Journal{"p began", "p ended"}));
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), f0 + 11);
  j.clear();
  EXPECT_TRUE(h.tapByName("p"));
  EXPECT_FALSE(h.tapByName("nobody"));
  EXPECT_EQ(j, (Journal{"p began", "p ended"}));
}

struct FramePixelsTest : ::testing::Test {
  Harness h{HarnessConfig{.frameSize = {1080, 2400}}};
};

TEST_F(FramePixelsTest, FramePixelsReachListenersAsWorldPositions) {
  GLView* view = GLView::create("v");
  view->setDesignResolution(750, 1666.67f, ResolutionPolicy::ShowAll);
  Director::getInstance()->setView(view);
  h.runScene(Scene::create());
  std::vector<Vec2> seen;
  TouchListener* l = TouchListener::create();
  l->onTouchBegan = [&](Touch* t, Event*) {
    seen.push_back(t->getLocation());
    return true;
  };
  l->onTouchEnded = [&](Touch* t, Event*) { seen.push_back(t->getLocation()); };
  Director::getInstance()->getEventDispatcher()->addListener(l, h.runningScene());

  h.touchFramePixels({540, 1200}, TouchPhase::Began);
  h.touchFramePixels({1080, 2400}, TouchPhase::Ended);
  h.touchFramePixels({0, 0}, TouchPhase::Began, 4);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(view->getScaleX(), 1.44f, 1e-4);
  const Vec2 expected[] = {{375, 833.335f}, {750, 0}, {0, 1666.67f}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(seen[i].x, expected[i].x, 0.01) << i;
    EXPECT_NEAR(seen[i].y, expected[i].y, 0.01) << i;
  }
}

}  // namespace
