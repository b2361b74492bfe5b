#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/ui/scroll_view.h"

using namespace engine;
using engine::test::Harness;
using engine::test::HarnessConfig;
using engine::ui::ScrollEvent;
using engine::ui::ScrollView;
using engine::ui::TouchEventType;
using engine::ui::Widget;

namespace {

// Records every delta that reaches moveInnerContainer.
class RecordingScrollView : public ScrollView {
 public:
  static RecordingScrollView* create() {
    auto* v = new RecordingScrollView();
    v->init();
    v->autorelease();
    return v;
  }
  void moveInnerContainer(const Vec2& delta, bool reflectChanges) override {
    moves.push_back(delta);
    ScrollView::moveInnerContainer(delta, reflectChanges);
  }
  Vec2 sum() const {
    Vec2 s;
    for (const Vec2& d : moves) s += d;
    return s;
  }
  std::vector<Vec2> moves;
};

// A touch-enabled button writing its touch events and clicks.
Widget* makeButton(Node* parent, Vec2 center, std::vector<std::string>* journal) {
  Widget* b = Widget::create();
  b->setContentSize({100, 40});
  b->setPosition(center);
  b->setTouchEnabled(true);
  b->setTouchEventListener([journal](Ref*, TouchEventType t) {
    const char* names[] = {"Began", "Moved", "Ended", "Canceled"};
    journal->push_back(names[static_cast<int>(t)]);
  });
  b->setClickListener([journal](Ref*) { journal->push_back("click"); });
  parent->addChild(b);
  return b;
}

// A 300 × 400 window at (100, 100) onto a 300 × 1200 container: the content's top shows first
// (container y −800) and the container travels over y −800 … 0.
struct ScrollFixture {
  explicit ScrollFixture(HarnessConfig config = {}) : h(config) {
    h.runScene(Scene::create());
    view = RecordingScrollView::create();
    view->setPosition({100, 100});
    view->setContentSize({300, 400});
    view->setInnerContainerSize({300, 1200});
    h.runningScene()->addChild(view);
    view->moves.clear();
  }
  float y() const { return view->getInnerContainerPosition().y; }
  Harness h;
  RecordingScrollView* view = nullptr;
};

struct ScrollViewTest : ::testing::Test, ScrollFixture {};

TEST_F(ScrollViewTest, TheContainerKeepsItsTopWhenItOrTheWindowIsResized) {
  EXPECT_EQ(view->getAnchorPoint(), (Vec2{0, 0}));
  EXPECT_EQ(view->getInnerContainerSize(), (Size{300, 1200}));
  EXPECT_EQ(view->getInnerContainerPosition(), (Vec2{0, -800}));

  view->setInnerContainerPosition({0, -300});  // the container's top at window y 900
  view->setInnerContainerSize({300, 1500});
  EXPECT_EQ(view->getInnerContainerPosition(), (Vec2{0, -600}));
  view->setInnerContainerSize({200, 100});  // never smaller than the window
  EXPECT_EQ(view->getInnerContainerSize(), (Size{300, 400}));
  EXPECT_EQ(view->getInnerContainerPosition(), (Vec2{0, 0})) << "then brought into range";

  view->setInnerContainerSize({300, 1200});
  EXPECT_EQ(view->getInnerContainerPosition(), (Vec2{0, -800}));
  view->setContentSize({300, 600});  // the window grows upwards; the content's top stays at its top
  EXPECT_EQ(view->getInnerContainerPosition(), (Vec2{0, -600}));
  EXPECT_TRUE(view->isClippingEnabled());
  EXPECT_TRUE(view->moves.empty()) << "resizing places the container without a move";
}

TEST_F(ScrollViewTest, ChildrenLiveInTheInnerContainer) {
  Node* a = Node::create();
  a->setName("a");
  view->addChild(a);
  EXPECT_EQ(a->getParent(), view->getInnerContainer());
  ASSERT_EQ(view->getChildren().size(), 1u);
  EXPECT_EQ(view->getChildren()[0], a);
  EXPECT_EQ(h.find("a"), a);
  EXPECT_EQ(view->getChildByName("a"), a);
  EXPECT_EQ(view->getChildrenCount(), 1);
  view->removeChild(a);
  EXPECT_EQ(a->getParent(), nullptr);
  view->addChild(Node::create());
  static_cast<Node*>(view)->removeAllChildren();
  EXPECT_TRUE(view->getChildren().empty());
  EXPECT_EQ(view->getInnerContainer()->getParent(), view) << "the container itself stays";
}

// Drags of known speed: h.drag moves one step per framesPerStep frames of 1/60 s and releases at
// the last step, so a 30-unit step per frame is 1800 units/s.
struct DragCase {
  const char* name;
  bool bounce;
  float startY;
  float fingerDy;  // up is positive: the content follows the finger
  int steps;
  int framesPerStep;
  float yAfterDrag;
  float yAtRest;
};

TEST_F(ScrollViewTest, ReleaseInertiaAndBounceBackEndWhereTheModelSays) {
  const DragCase cases[] = {
      // 1800 units/s: on by 450 in 0.5 s
      {"fast flick", false, -800, 150, 5, 1, -650, -200},
      // 180 units/s: not above 200, stays
      {"slow drag", false, -800, 150, 5, 10, -650, -650},
      // on by 450 would pass the bottom limit: stops there
      {"flick into the limit", false, -300, 150, 5, 1, -150, 0},
      // bounce off: the drag past the top edge is held at the limit, so nothing moves
      {"pull past the top, no bounce", false, -800, -100, 10, 6, -800, -800},
      // bounce on: the container follows freely and comes back to the limit
      {"pull past the top, bounce", true, -800, -100, 10, 6, -900, -800},
      // out of range wins over inertia
      {"fast pull past the top", true, -800, -150, 5, 1, -950, -800},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    view->setBounceEnabled(c.bounce);
    view->setInnerContainerPosition({0, c.startY});
    h.drag({250, 300}, {250, 300 + c.fingerDy}, c.steps, c.framesPerStep);
    EXPECT_NEAR(y(), c.yAfterDrag, 1e-3);
    h.step(40);
    EXPECT_NEAR(y(), c.yAtRest, 1e-3);
    EXPECT_FALSE(view->isAutoScrolling());
  }
}

TEST_F(ScrollViewTest, InertiaAndBounceFollowTheAttenuatedCurveForTheirDurations) {
  h.drag({250, 300}, {250, 450}, 5, 1);  // −650, then on by 450 in 0.5 s
  h.step(15);                            // p = 0.5: 1 − 0.5³ = 0.875
  EXPECT_NEAR(y(), -650 + 450 * 0.875f, 1e-2);
  h.step(14);
  EXPECT_TRUE(view->isAutoScrolling());
  h.step(1);
  EXPECT_FLOAT_EQ(y(), -200);
  EXPECT_FALSE(view->isAutoScrolling());

  view->setBounceEnabled(true);
  view->jumpToTop();
  h.drag({250, 300}, {250, 200}, 10, 6);  // −900, then back by 100 in 0.3 s
  h.step(9);
  EXPECT_NEAR(y(), -900 + 100 * 0.875f, 1e-2);
  h.step(8);
  EXPECT_LT(y(), -800);
  h.step(1);
  EXPECT_FLOAT_EQ(y(), -800);
}

TEST_F(ScrollViewTest, AutomaticScrollsAndJumps) {
  std::vector<ScrollEvent> events;
  view->addEventListener([&](Ref* sender, ScrollEvent e) {
    EXPECT_EQ(sender, view);
    events.push_back(e);
  });

  view->scrollToBottom(1.0f, true);
  h.step(30);
  EXPECT_NEAR(y(), -800 + 800 * 0.875f, 1e-2);
  h.step(30);
  EXPECT_FLOAT_EQ(y(), 0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), ScrollEvent::AutoscrollEnded);
  EXPECT_EQ(std::count(events.begin(), events.end(), ScrollEvent::AutoscrollEnded), 1);

  view->scrollToTop(1.0f, false);
  h.step(30);
  EXPECT_NEAR(y(), -400, 1e-2) << "not attenuated: linear";
  view->stopAutoScroll();
  h.step(30);
  EXPECT_NEAR(y(), -400, 1e-2);

  view->jumpToPercentVertical(25);  // 0 is the top, 100 the bottom
  EXPECT_FLOAT_EQ(y(), -600);
  view->jumpToTop();
  EXPECT_FLOAT_EQ(y(), -800);
  view->jumpToBottom();
  EXPECT_FLOAT_EQ(y(), 0);

  // A touch stops an automatic scroll.
  view->scrollToTop(1.0f, true);
  h.step(10);
  float caught = y();
  h.touchDown({250, 300});
  h.step(30);
  EXPECT_FLOAT_EQ(y(), caught);
  h.touchUp({250, 300});
  h.step(30);
  EXPECT_FLOAT_EQ(y(), caught);
}

TEST_F(ScrollViewTest, EveryKindOfMoveGoesThroughMoveInnerContainer) {
  view->setBounceEnabled(true);
  view->setInnerContainerSize({600, 1200});
  view->setDirection(ScrollView::Direction::Both);
  view->setInnerContainerPosition({-100, -500});
  EXPECT_TRUE(view->moves.empty()) << "the raw setter is no move";

  auto check = [&](const char* kind, auto action) {
    SCOPED_TRACE(kind);
    view->moves.clear();
    Vec2 before = view->getInnerContainerPosition();
    action();
    EXPECT_FALSE(view->moves.empty());
    Vec2 moved = view->getInnerContainerPosition() - before;
    EXPECT_NEAR(view->sum().x, moved.x, 1e-3);
    EXPECT_NEAR(view->sum().y, moved.y, 1e-3);
    return moved;
  };

  Vec2 d = check("drag", [&] {
    h.touchDown({250, 300});
    for (int i = 1; i <= 4; ++i) {
      h.step(6);
      h.touchMove({250 - 10.f * i, 300 + 10.f * i});
    }
  });
  EXPECT_EQ(view->moves.size(), 4u);
  EXPECT_EQ(d, (Vec2{-40, 40}));
  h.touchUp({210, 340});
  h.step(40);

  h.drag({250, 300}, {250, 450}, 5, 1);
  check("release inertia", [&] { h.step(40); });
  view->jumpToTop();
  h.drag({250, 300}, {250, 200}, 5, 6);
  check("bounce-back", [&] { h.step(40); });
  check("automatic scroll", [&] {
    view->scrollToPercentHorizontal(100, 0.5f, true);
    h.step(40);
  });
  check("jump", [&] { view->jumpToLeft(); });
  EXPECT_EQ(view->moves.size(), 1u) << "a jump is one delta";
  check("jump right", [&] { view->jumpToRight(); });
  check("jump bottom", [&] { view->jumpToBottom(); });

  view->moves.clear();
  view->jumpToBottom();
  EXPECT_EQ(view->moves, (std::vector<Vec2>{{0, 0}})) << "a jump moves even when already there";
}

// A button in the view claims the touch; the view takes the gesture over only once the finger
// has left its start by more than 0.039 in (12.48 units at 320 dpi, 6.24 at 160 dpi). The move
// that passes the distance scrolls by its own step; the steps before it do not scroll.
struct FocusCase {
  const char* name;
  int dpi;
  float fingerDy;
  int steps;
  bool clicks;
  float scrolled;
};

TEST(ScrollViewFocusTest, AButtonKeepsSmallMovesAndLosesItsPressToAScroll) {
  const FocusCase cases[] = {
      {"small move clicks", 320, 10, 1, true, 0},
      {"just inside the distance", 320, 12, 1, true, 0},
      {"just past the distance", 320, 13, 1, false, 13},
      {"the small move at 160 dpi", 160, 10, 1, false, 10},
      {"past the distance, then on", 320, 30, 5, false, 18},  // 6, 12 kept; 18, 24, 30 scroll by 6
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    HarnessConfig config;
    config.dpi = c.dpi;
    ScrollFixture f(config);
    std::vector<std::string> journal;
    f.view->setInnerContainerPosition({0, -600});
    // Container y 700 … 740 shows at window y 100 … 140: world y 200 … 240.
    Widget* button = makeButton(f.view, {150, 720}, &journal);
    Vec2 at = f.h.worldCenter(button);
    ASSERT_EQ(at, (Vec2{250, 220}));
    f.h.drag(at, at + Vec2{0, c.fingerDy}, c.steps, 4);  // slow: no inertia
    f.h.step(40);
    EXPECT_EQ(journal.back(), c.clicks ? "click" : "Canceled");
    EXPECT_NEAR(f.y(), -600 + c.scrolled, 1e-3);
    EXPECT_FALSE(button->isHighlighted());
  }
}

TEST_F(ScrollViewTest, AButtonScrolledOutOfTheWindowCannotBePressed) {
  std::vector<std::string> journal;
  Widget* hidden = makeButton(view, {150, 300}, &journal);  // container y 300: window y −500
  Widget* shown = makeButton(view, {150, 1000}, &journal);  // window y 200: world y 300
  EXPECT_EQ(h.worldCenter(shown), (Vec2{250, 300}));
  h.tapNode(hidden);
  EXPECT_TRUE(journal.empty());
  h.tapNode(shown);
  EXPECT_EQ(journal, (std::vector<std::string>{"Began", "Ended", "click"}));

  view->setTouchEnabled(false);
  journal.clear();
  h.drag({250, 300}, {250, 318}, 3, 4);
  EXPECT_FLOAT_EQ(y(), -800) << "a view without touch does not take the gesture over";
  EXPECT_EQ(journal.back(), "click");
}

TEST_F(ScrollViewTest, AChildThatLeavesDuringItsTouchDoesNotLockTheView) {
  std::vector<std::string> journal;
  RefPtr<Widget> button = makeButton(view, {150, 1000}, &journal);
  h.touchDown(h.worldCenter(button.get()));
  button->removeFromParentAndCleanup(false);  // as a recycled cell: its listener falls silent
  h.touchUp({250, 300});
  EXPECT_EQ(journal, (std::vector<std::string>{"Began"}));
  h.drag({250, 400}, {250, 460}, 6, 4);
  EXPECT_FLOAT_EQ(y(), -740);
}

}  // namespace
