#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/event_dispatcher.h"
#include "engine/scene/clipping_region.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/ui/widget.h"

using namespace engine;
using engine::test::Harness;
using engine::ui::TouchEventType;
using engine::ui::Widget;

namespace {

using Journal = std::vector<std::string>;

const char* eventName(TouchEventType t) {
  switch (t) {
    case TouchEventType::Began:
      return "Began";
    case TouchEventType::Moved:
      return "Moved";
    case TouchEventType::Ended:
      return "Ended";
    case TouchEventType::Canceled:
      break;
  }
  return "Canceled";
}

// Writes its press states, touch events, clicks and intercepted descendant events.
class Probe : public Widget {
 public:
  static Probe* create(const std::string& name, Journal* journal, Node* parent, Vec2 center, Size size) {
    auto* w = new Probe();
    w->journal_ = journal;
    w->setName(name);
    w->init();
    w->autorelease();
    w->setContentSize(size);
    w->setPosition(center);
    w->setTouchEnabled(true);
    w->setTouchEventListener([w](Ref*, TouchEventType t) { w->note(eventName(t)); });
    w->setClickListener([w](Ref* sender) { w->note(sender == w ? "click" : "click from elsewhere"); });
    parent->addChild(w);
    return w;
  }
  void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override {
    note(std::string("intercept ") + eventName(type) + " from " + sender->getName());
    if (onIntercept) onIntercept(type, sender);
    Widget::interceptTouchEvent(type, sender, touch);
  }
  std::function<void(TouchEventType, Widget*)> onIntercept;

 protected:
  void onPressStateChangedToNormal() override { note("normal"); }
  void onPressStateChangedToPressed() override { note("pressed"); }
  void onPressStateChangedToDisabled() override { note("disabled"); }

 private:
  void note(const std::string& what) {
    if (journal_) journal_->push_back(getName() + " " + what);
  }
  Journal* journal_ = nullptr;
};

// Clips its children to its own box while `clipping` is on.
class ClipBox : public Node, public ClippingRegion {
 public:
  static ClipBox* create(Rect box) {
    auto* c = new ClipBox();
    c->setPosition(box.origin);
    c->setContentSize(box.size);
    c->autorelease();
    return c;
  }
  bool clipContains(const Vec2& world) const override {
    const Size& s = getContentSize();
    return !clipping || Rect(0, 0, s.width, s.height).containsPoint(convertToNodeSpace(world));
  }
  bool clipping = true;
};

struct WidgetTest : ::testing::Test {
  void SetUp() override {
    h.runScene(Scene::create());
    scene = h.runningScene();
    button = Probe::create("button", &j, scene, {200, 300}, {100, 40});  // x 150..250, y 280..320
    j.clear();
  }
  Journal j;  // outlives the harness
  Harness h;
  Scene* scene = nullptr;
  Probe* button = nullptr;
};

TEST_F(WidgetTest, PressStatesFollowTheFingerAndAReleaseInsideClicks) {
  EXPECT_EQ(button->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
  EXPECT_TRUE(button->isCascadeOpacityEnabled());

  h.touchDown({160, 290});
  h.touchMove({260, 300});  // outside
  h.touchMove({249, 319});  // back inside
  h.touchUp({249, 319});
  EXPECT_EQ(j, (Journal{"button pressed", "button Began", "button normal", "button Moved", "button pressed",
                        "button Moved", "button normal", "button Ended", "button click"}));
  EXPECT_EQ(button->getTouchBeganPosition(), (Vec2{160, 290}));
  EXPECT_EQ(button->getTouchMovePosition(), (Vec2{249, 319}));
  EXPECT_EQ(button->getTouchEndPosition(), (Vec2{249, 319}));

  j.clear();
  h.touchDown({200, 300});
  h.touchMove({400, 300});
  h.touchUp({400, 300});
  EXPECT_EQ(j, (Journal{"button pressed", "button Began", "button normal", "button Moved", "button Canceled"}))
      << "released outside: no click";

  j.clear();
  h.touchDown({200, 300});
  h.touchCancel();
  EXPECT_EQ(j, (Journal{"button pressed", "button Began", "button normal", "button Canceled"}));

  j.clear();
  h.tap({149, 300});
  EXPECT_TRUE(j.empty()) << "outside the box nothing is claimed";
}

TEST_F(WidgetTest, ADisabledWidgetShowsItAndClaimsNothing) {
  Probe* below = Probe::create("below", &j, scene, {200, 300}, {300, 300});
  scene->reorderChild(below, -1);
  j.clear();
  button->setEnabled(false);
  EXPECT_EQ(j, (Journal{"button disabled"}));
  h.tap({200, 300});
  EXPECT_EQ(j, (Journal{"button disabled", "below pressed", "below Began", "below normal", "below Ended",
                        "below click"}))
      << "the touch goes on to what lies below";

  j.clear();
  button->setEnabled(true);
  EXPECT_EQ(j, (Journal{"button normal"}));

  // Disabled while pressed: the release is no click.
  j.clear();
  h.touchDown({200, 300});
  button->setEnabled(false);
  h.touchUp({200, 300});
  EXPECT_EQ(j, (Journal{"button pressed", "button Began", "button disabled", "button Canceled"}));
}

TEST_F(WidgetTest, HiddenWidgetsAndHiddenAncestorsClaimNothing) {
  Node* holder = Node::create();
  scene->addChild(holder, 5);
  Probe* inner = Probe::create("inner", &j, holder, {200, 300}, {100, 40});
  holder->setVisible(false);
  button->setVisible(false);
  j.clear();
  h.tap({200, 300});
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(h.topListenersAt({200, 300}), std::vector<std::string>{});
  holder->setVisible(true);
  EXPECT_EQ(h.topListenersAt({200, 300}), std::vector<std::string>{"inner"});
  (void)inner;
}

TEST_F(WidgetTest, ClippingAncestorsLimitWhereAWidgetCanBeTouched) {
  // The clip shows x 100..200; the button inside spans x 150..250 in world space.
  ClipBox* clip = ClipBox::create({100, 200, 100, 200});
  scene->addChild(clip, 1);
  Node* mid = Node::create();
  clip->addChild(mid);
  Probe* clipped = Probe::create("clipped", &j, mid, {100, 100}, {100, 40});
  clipped->setName("clipped");
  j.clear();

  h.tap({190, 300});
  EXPECT_EQ(j.back(), "clipped click");
  j.clear();
  h.tap({230, 300});
  EXPECT_EQ(j, (Journal{"button pressed", "button Began", "button normal", "button Ended", "button click"}))
      << "what the clip hides is not the widget's";
  EXPECT_EQ(h.topListenersAt({230, 300}), std::vector<std::string>{"button"});
  EXPECT_EQ(h.topListenersAt({190, 300}), std::vector<std::string>{"clipped"});

  // Leaving the shown area while pressed counts as leaving the widget.
  j.clear();
  h.touchDown({190, 300});
  h.touchMove({230, 300});
  h.touchUp({230, 300});
  EXPECT_EQ(j.back(), "clipped Canceled");

  clip->clipping = false;
  j.clear();
  h.tap({230, 300});
  EXPECT_EQ(j.back(), "clipped click");
}

TEST_F(WidgetTest, PhasesReachTheNearestAncestorWidgetWhichMayTakeTheGestureOver) {
  Probe* outer = Probe::create("outer", &j, scene, {200, 300}, {400, 400});
  Node* plain = Node::create();
  outer->addChild(plain);
  Probe* view = Probe::create("view", &j, plain, {200, 200}, {400, 400});
  Probe* child = Probe::create("child", &j, view, {200, 200}, {100, 40});
  j.clear();
  // Like a scroll view: a move takes the child's highlight away, so its release is no click.
  view->onIntercept = [&](TouchEventType t, Widget* sender) {
    if (t == TouchEventType::Moved) sender->setHighlighted(false);
  };
  Vec2 at = h.worldCenter(child);
  h.touchDown(at);
  h.touchMove(at + Vec2{0, 5});
  h.touchUp(at + Vec2{0, 5});
  EXPECT_EQ(j, (Journal{"child pressed", "view intercept Began from child", "outer intercept Began from child",
                        "child Began", "view intercept Moved from child", "child normal",
                        "outer intercept Moved from child", "child Moved", "view intercept Ended from child",
                        "outer intercept Ended from child", "child Canceled"}))
      << "the child claims and swallows: the ancestors hear it only through interception";

  j.clear();
  child->setPropagateTouchEvents(false);
  h.touchDown(at);
  h.touchCancel();
  EXPECT_EQ(j, (Journal{"child pressed", "child Began", "child normal", "child Canceled"}));

  // Without swallowing, the view's own listener is asked after the child.
  j.clear();
  child->setSwallowTouches(false);
  EXPECT_EQ(h.topListenersAt(at), (std::vector<std::string>{"child", "view"}));
}

TEST_F(WidgetTest, TouchComesBackAfterACleanupAndANewParent) {
  RefPtr<Probe> keep(button);
  button->removeFromParent();
  EXPECT_EQ(button->getTouchListener()->isRegistered(), false);
  scene->addChild(button);
  j.clear();
  h.tap({200, 300});
  EXPECT_EQ(j.back(), "button click");

  button->setTouchEnabled(false);
  j.clear();
  h.tap({200, 300});
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(button->getTouchListener(), nullptr);
}

}  // namespace
