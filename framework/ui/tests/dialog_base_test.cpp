// The modal dialog base through the harness, as a player meets it: closing on an outside touch or
// the back key only when the dialog allows it, touches and keys kept from what lies below, the
// shield over a closing dialog, the result callback, the enter and exit animations, the close
// button, and popups opened while a scene transition runs.
#include <memory>
#include <string>

#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/render/color_layer.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/transition.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/dialog_base.h"
#include "framework/ui/dialog/touch_shield.h"
#include "ui_test_support.h"

namespace {

using engine::Vec2;

// The defaults describe a dialog that neither an outside touch nor the back key closes, popping in
// without delay, so a test sets just the fields it is about.
struct DialogOptions {
  bool outside = false;
  bool back = false;
  zorva::DialogBase::AnimationStyle style = zorva::DialogBase::kPop;
  float delay = 0;
};

// A dialog whose content is a 200 x 200 board at the centre of the 750 x 1334 screen, with a
// 40 x 40 "button" on it that counts the touches that reach it.
class TestDialog : public zorva::DialogBase {
 public:
  // The two closing flags are set after the base has initialised; if the base fails, its false
  // goes straight back to the caller.
  bool init(DialogOptions o) {
    animationStyle = o.style;
    if (!DialogBase::init(o.delay)) return false;
    dismissOnTouchOutside = o.outside;
    dismissOnBackKey = o.back;
    return true;
  }
  void makeContent() override {
    auto* board = engine::ColorLayer::create(engine::Color4B(255, 255, 255, 255), 200, 200);
    board->setName("content");
    // Centred by hand: (750 - 200) / 2 = 275 and (1334 - 200) / 2 = 567. The slide tests measure
    // from this same resting place.
    board->setPosition(275, 567);
    content = board;
    button = engine::Node::create();
    button->setName("button");
    button->setContentSize({40, 40});
    // In the board's coordinates, since the button is its child and moves and scales with it.
    button->setPosition(20, 20);
    board->addChild(button);
  }
  // Runs on each entry, so a dialog taken off and added again registers another listener for the
  // button.
  void onEnter() override {
    DialogBase::onEnter();
    auto* listener = engine::TouchListener::create();
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
      // The button's box is in its parent's space, so the touch is converted into the board's
      // space before the two are compared. A miss returns false and leaves the touch to other
      // listeners.
      if (!button->getBoundingBox().containsPoint(content->convertToNodeSpace(t->getLocation()))) return false;
      ++buttonTouches;
      return true;
    };
    // A touch claimed by the button stops here, so one tap is counted once even when the button
    // has two listeners.
    listener->setSwallowTouches(true);
    getEventDispatcher()->addListener(listener, button);
  }
  engine::Node* contentNode() const { return content; }
  using DialogBase::notifyCallback;

  // Plain pointer, set in makeContent; the board holds the node as its child, so use it only while
  // the dialog lives.
  engine::Node* button = nullptr;
  int buttonTouches = 0;
};

// The board's centre: 275 + 100 = 375 and 567 + 100 = 667. The button sits near the board's
// lower-left corner, so a tap here hits the board and misses the button.
const Vec2 kInside{375, 667};
// Left of the board's edge at 275 and under its lower edge at 567.
const Vec2 kOutside{100, 100};

class DialogTest : public ui_test::UiTest {
 protected:
  // The base goes first, because scene() is used right after it.
  void SetUp() override {
    UiTest::SetUp();
    // What lies below every dialog: a node of the scene that hears touches and keys.
    below_ = engine::Node::create();
    below_->setName("below");
    scene()->addChild(below_);
    auto* touches = engine::TouchListener::create();
    // Claims whatever reaches it and counts it, so belowTouches stays 0 just as long as the
    // dialogs hold touches back.
    touches->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++belowTouches;
      return true;
    };
    below_->getEventDispatcher()->addListener(touches, below_);
    auto* keys = engine::KeyboardListener::create();
    // Counts releases, not presses; a key whose press alone leaked through would not show in
    // belowKeys.
    keys->onKeyReleased = [this](engine::KeyCode, engine::Event*) { ++belowKeys; };
    below_->getEventDispatcher()->addListener(keys, below_);
  }

  // Shows the dialog and waits half a second for its entrance. The pointer returned is not held: a
  // test that reads the dialog after it has closed must keep a RefPtr of its own. Tests of the
  // entrance itself call show directly, since this wait would skip it.
  TestDialog* open(DialogOptions o = {}) {
    auto* d = zorva::show<TestDialog>(o);
    EXPECT_NE(d, nullptr);
    h().advance(0.5f);  // entered and settled
    return d;
  }
  // A dialog playing its exit still counts as on screen until it is taken off the scene. The
  // pointer must still be valid, because its parent is read.
  bool onScreen(const engine::Node* d) const { return d && d->getParent() == scene(); }

  engine::Node* below_ = nullptr;
  int belowTouches = 0;
  int belowKeys = 0;
};

TEST_F(DialogTest, OutsideTouchClosesOnlyWhenAllowed) {
  // All four pairs of permission and place; the one that closes is an outside touch with
  // permission.
  struct Case {
    bool allowed;
    Vec2 where;
    bool closes;
  } cases[] = {{false, kOutside, false}, {false, kInside, false}, {true, kInside, false}, {true, kOutside, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "allowed=" << c.allowed << " x=" << c.where.x);
    DialogOptions o;
    o.outside = c.allowed;
    auto* d = open(o);
    // Closing may drop the last other reference, and d is read afterwards.
    engine::RefPtr<TestDialog> keep(d);
    h().tap(c.where);
    h().advance(0.5f);
    EXPECT_EQ(!onScreen(d), c.closes);
    // The counter is not reset between rounds, so 0 covers the earlier cases as well.
    EXPECT_EQ(belowTouches, 0) << "the dialog claims every touch";
    // A dialog left open would lie under the next round's dialog and blur what is being tested.
    if (onScreen(d)) d->removeFromParent();
  }
}

TEST_F(DialogTest, BackKeyClosesTheTopDialogOnly) {
  DialogOptions o;
  o.back = true;
  auto* bottom = open(o);
  auto* top = open(o);
  engine::RefPtr<TestDialog> keepTop(top);  // read after it is gone
  h().pressBack();
  // Checked with no time advanced: the dismissal begins while the key is being handled, and the
  // exit plays afterwards.
  EXPECT_TRUE(top->isDismissing());
  EXPECT_FALSE(bottom->isDismissing());
  // While the top one leaves, its shield holds the back key back.
  h().pressBack();
  EXPECT_FALSE(bottom->isDismissing());
  h().advance(0.5f);
  EXPECT_FALSE(onScreen(top));
  EXPECT_TRUE(onScreen(bottom));
  h().pressBack();
  EXPECT_TRUE(bottom->isDismissing());
  EXPECT_EQ(belowKeys, 0);
}

TEST_F(DialogTest, BackKeyIgnoredWhenNotAllowedButStillHeldBack) {
  auto* d = open();
  h().pressBack();
  // Backspace is tried beside the back key; neither may close this dialog or reach the scene.
  h().keyDown(engine::KeyCode::Backspace);
  h().keyUp(engine::KeyCode::Backspace);
  h().advance(0.5f);
  EXPECT_TRUE(onScreen(d));
  EXPECT_FALSE(d->isDismissing());
  EXPECT_EQ(belowKeys, 0);
}

TEST_F(DialogTest, ReleaseAfterAnotherDialogOpenedGoesToTheOneThatSawThePress) {
  DialogOptions o;
  o.back = true;
  auto* first = open(o);
  // Press and release are split so that the second dialog opens between them. It is on top at the
  // release, yet the first dialog, which saw the press, is the one that closes.
  h().keyDown(engine::KeyCode::Back);
  auto* second = open(o);
  h().keyUp(engine::KeyCode::Back);
  EXPECT_FALSE(second->isDismissing()) << "it never saw the press";
  EXPECT_TRUE(first->isDismissing());
  EXPECT_EQ(belowKeys, 0);
}

TEST_F(DialogTest, OtherKeysAreHeldBackWithoutClosing) {
  DialogOptions o;
  o.back = true;
  auto* d = open(o);
  h().keyDown(engine::KeyCode::Enter);
  h().keyUp(engine::KeyCode::Enter);
  EXPECT_FALSE(d->isDismissing());
  EXPECT_EQ(belowKeys, 0);
}

TEST_F(DialogTest, ResultIsReportedThroughTheLatestCallbackAndNeverByDismiss) {
  auto* d = open();
  d->notifyCallback(5);  // no callback: nothing happens
  // The -1 start values differ from both codes used, so an untouched variable shows that its
  // callback never ran.
  int first = -1, second = -1, calls = 0;
  d->setCallback([&](int code) { first = code; ++calls; });
  // Setting a callback replaces the one before it: code 3 reaches the second and leaves the first
  // at -1.
  d->setCallback([&](int code) { second = code; ++calls; });
  d->notifyCallback(3);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, 3);
  d->dismiss();
  // Waits out the exit, so that a report made at its end would be counted too.
  h().advance(0.5f);
  EXPECT_EQ(calls, 1);
}

TEST_F(DialogTest, ShieldOverAClosingDialogSwallowsTaps) {
  auto* d = open();
  engine::RefPtr<TestDialog> keep(d);  // read after it is gone
  h().tapNode(d->button);
  // Proves that the button hears touches while the dialog is open; without this, an unchanged
  // count later would mean nothing.
  EXPECT_EQ(d->buttonTouches, 1);
  d->dismiss();
  d->dismiss();  // a double tap on close: one exit
  auto shields = h().findAll([](engine::Node* n) { return dynamic_cast<zorva::ShallowTouches*>(n) != nullptr; }, d);
  // Fatal on purpose, because shields[0] is read next.
  ASSERT_EQ(shields.size(), 1u);
  EXPECT_EQ(shields[0]->getParent(), d);
  EXPECT_EQ(shields[0]->getLocalZOrder(), 1000);
  h().tap(kInside);
  h().tap(kOutside);
  EXPECT_EQ(d->buttonTouches, 1);
  EXPECT_EQ(belowTouches, 0);
  // Enough for the exit to finish and the dialog to leave the scene.
  h().advance(0.31f);
  EXPECT_FALSE(onScreen(d));
  h().tap(kOutside);
  EXPECT_EQ(belowTouches, 1) << "once the dialog is gone the scene hears touches again";
}

TEST_F(DialogTest, OnExitRemovesOnlyTheDialogsOwnListeners) {
  auto* d = open();
  engine::RefPtr<TestDialog> keep(d);
  d->removeFromParentAndCleanup(false);
  // Put back by hand at 500, the same order that show gives a dialog.
  scene()->addChild(d, 500);
  // The dialog registered again on entering; the button's listener was never removed.
  h().tapNode(d->button);
  // The button now has its old listener and a new one from onEnter; the first to claim the tap
  // swallows it, so the count is 1 and not 2.
  EXPECT_EQ(d->buttonTouches, 1);
  h().tap(kOutside);
  EXPECT_EQ(belowTouches, 0);
  int dialogListeners = 0;
  for (const auto& info : h().runningScene()->getEventDispatcher()->listenersInOrder(engine::Event::Type::Touch)) {
    if (info.node == d) ++dialogListeners;
  }
  // A 2 here would mean that leaving the scene had kept the dialog's old listener beside the new
  // one.
  EXPECT_EQ(dialogListeners, 1);
}

TEST_F(DialogTest, PopWithDelayStaysHiddenThenPops) {
  DialogOptions o;
  o.delay = 0.5f;
  // Shown directly, since open() would use up the whole delay.
  auto* d = zorva::show<TestDialog>(o);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getLocalZOrder(), 500);
  h().advance(0.4f);
  // At 0.4 of the 0.5 seconds the pop has not begun, so the content is fully opaque but scaled to
  // nothing.
  EXPECT_FLOAT_EQ(d->contentNode()->getScale(), 0.f);
  EXPECT_EQ(d->contentNode()->getOpacity(), 255) << "the fade-in does not wait for the delay";
  EXPECT_EQ(d->getOpacity(), 0) << "the layer waits for the delay";
  h().advance(0.5f);
  EXPECT_FLOAT_EQ(d->contentNode()->getScale(), 1.f);
  // At 0.9 seconds both animations are over; the layer rests at 102, which is 0.4 of 255.
  EXPECT_EQ(d->getOpacity(), 102);
}

TEST_F(DialogTest, SlidesInFromEachSideAndLeavesTowardsIt) {
  struct Case {
    zorva::DialogBase::AnimationStyle style;
    // Each start is one whole screen away from the resting place: 567 + 1334 = 1901 for the top,
    // 275 - 750 = -475 for the left.
    Vec2 start;
  } cases[] = {{zorva::DialogBase::kFromTop, {275, 567 + 1334}},
               {zorva::DialogBase::kFromRight, {275 + 750, 567}},
               {zorva::DialogBase::kFromBottom, {275, 567 - 1334}},
               {zorva::DialogBase::kFromLeft, {275 - 750, 567}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    DialogOptions o;
    o.style = c.style;
    auto* d = zorva::show<TestDialog>(o);
    ASSERT_NE(d, nullptr);
    engine::RefPtr<TestDialog> keep(d);
    engine::Node* content = d->contentNode();
    EXPECT_LT(content->getPosition().distance(c.start), 0.01f);
    h().step();
    h().advance(0.1f);
    // Quartic ease-out: more than half the way after a quarter of the time.
    const float done = (content->getPosition() - c.start).length() / (Vec2{275, 567} - c.start).length();
    // A quartic ease-out at a quarter of the time has done 1 - 0.75^4, about 0.68 of the way;
    // linear motion would have done 0.25 and failed.
    EXPECT_GT(done, 0.5f);
    h().advance(0.35f);
    EXPECT_LT(content->getPosition().distance({275, 567}), 0.01f);
    d->dismiss();
    h().advance(0.31f);
    // The exit ends where the entrance began; the held reference lets the position be read after
    // removal.
    EXPECT_LT(content->getPosition().distance(c.start), 0.01f);
    EXPECT_EQ(d->getParent(), nullptr);
  }
}

TEST_F(DialogTest, SubtleKeepsTheLayerOpacityAndVanishesAtOnce) {
  DialogOptions o;
  o.style = zorva::DialogBase::kSubtle;
  o.back = true;
  auto* d = zorva::show<TestDialog>(o);
  ASSERT_NE(d, nullptr);
  engine::RefPtr<TestDialog> keep(d);
  // Checked at every step, so a fade of even a few frames would be caught.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(d->getOpacity(), 102);
    h().step();
  }
  EXPECT_FLOAT_EQ(d->contentNode()->getScale(), 1.f);
  h().pressBack();  // dismissed from inside its own key handler
  // No time passes between the key and this check: this style has no exit to wait for.
  EXPECT_EQ(d->getParent(), nullptr);

  o.outside = true;
  auto* touched = zorva::show<TestDialog>(o);
  ASSERT_NE(touched, nullptr);
  h().step();
  h().tap(kOutside);  // dismissed from inside its own touch handler, with nothing keeping it
  // The dialog may already be destroyed, so the tree is searched by type and the pointer is left
  // alone.
  EXPECT_EQ(h().findAll([](engine::Node* n) { return dynamic_cast<TestDialog*>(n) != nullptr; }).size(), 0u);
  EXPECT_EQ(belowTouches, 0);
}

TEST_F(DialogTest, ShowDuringATransitionLandsOnTheIncomingScene) {
  auto* next = engine::Scene::create();
  auto* transition = engine::SceneTransition::create(1.0f, next);
  ASSERT_NE(transition, nullptr);
  engine::Director::getInstance()->replaceScene(transition);
  h().step();
  // During the change the running scene is the transition itself, so a dialog put on the running
  // scene would land on the wrong node.
  ASSERT_EQ(h().runningScene(), transition);
  auto* d = zorva::show<TestDialog>(DialogOptions{});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getParent(), next);
  EXPECT_EQ(d->getLocalZOrder(), 500);
  // Longer than the transition's 1.0 second, so the incoming scene has taken over.
  h().advance(1.2f);
  ASSERT_EQ(h().runningScene(), next);
  EXPECT_EQ(d->getParent(), next);
  EXPECT_TRUE(d->isRunning());
}

TEST_F(DialogTest, KeptDialogsMoveIntoTheNewSceneOnce) {
  auto* a = open();
  auto* b = open();
  a->setKeepDuringTransition();
  // Asked twice on purpose: the dialog must still be moved once, which the child count of 2
  // confirms.
  a->setKeepDuringTransition();
  b->setKeepDuringTransition();
  const Vec2 screenA = a->convertToWorldSpace({0, 0});
  auto* next = engine::Scene::create();
  // This scene is never run, so the test itself has to keep it alive.
  engine::RefPtr<engine::Scene> keepNext(next);
  zorva::DialogBase::transit2NewSceneIfAny(next);
  EXPECT_EQ(a->getParent(), next);
  EXPECT_EQ(b->getParent(), next);
  EXPECT_EQ(next->getChildrenCount(), 2);
  // Changing parents must not shift the dialog on screen.
  EXPECT_LT(a->convertToWorldSpace({0, 0}).distance(screenA), 0.01f);
  // Leaving the old scene took them off the list: a second call moves nothing.
  auto* other = engine::Scene::create();
  engine::RefPtr<engine::Scene> keepOther(other);
  zorva::DialogBase::transit2NewSceneIfAny(other);
  EXPECT_EQ(other->getChildrenCount(), 0);
}

TEST_F(DialogTest, TheCloseButtonSitsInTheContentsCornerAndDismisses) {
  // Registered before the button is made, so that its icon can be found.
  picture("ic_close_white.png", 40, 40);
  auto* d = open();
  engine::RefPtr<TestDialog> keep(d);
  zorva::FlatButton* close = d->createCloseBtn();
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->getParent(), d->contentNode());
  EXPECT_EQ(close->getPosition(), Vec2(152, 152)) << "48 in from the 200 x 200 board's top-right corner";
  ASSERT_NE(close->getIcon(), nullptr);
  EXPECT_EQ(close->getIconFrame(), "ic_close_white.png");
  EXPECT_EQ(close->getIcon()->getColor(), engine::Color3B::BLACK);
  h().step();
  h().tapNode(close);
  EXPECT_TRUE(d->isDismissing());
  EXPECT_EQ(belowTouches, 0);
  h().advance(0.5f);
  EXPECT_FALSE(onScreen(d));

  // Without a content node there is nothing to put the button on.
  struct Bare : zorva::DialogBase {};
  // Bare does not override makeContent, so its content stays null; the call then returns null and
  // logs the reason.
  auto* bare = zorva::create<Bare>(0.0f);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->createCloseBtn(), nullptr);
  EXPECT_TRUE(logged("[Dialog] a close button needs the content"));
}

}  // namespace
