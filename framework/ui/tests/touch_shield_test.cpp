// The touch shield and the toast: what a shield keeps from the nodes below it, and where, how big
// and how long a toast shows.
#include <string>

#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "ui_test_support.h"

namespace {

using engine::Vec2;

// A node of the scene that counts the touches and key releases it hears.
struct Listening {
  engine::Node* node = nullptr;
  int touches = 0;
  int keys = 0;

  // The listeners capture this, so an attached object must stay where it is and outlive its node's
  // listeners.
  void attach(engine::Node* parent, int localZ) {
    node = engine::Node::create();
    parent->addChild(node, localZ);
    auto* t = engine::TouchListener::create();
    t->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++touches;
      // Returning true claims the touch and swallowing ends its journey, so a touch heard by one
      // node does not reach those beneath it.
      return true;
    };
    t->setSwallowTouches(true);
    node->getEventDispatcher()->addListener(t, node);
    auto* k = engine::KeyboardListener::create();
    k->onKeyReleased = [this](engine::KeyCode, engine::Event*) { ++keys; };
    node->getEventDispatcher()->addListener(k, node);
  }
};

class ShieldTest : public ui_test::UiTest {};

TEST_F(ShieldTest, HoldsBackTouchesAndBackKeysFromBelowButNotFromAbove) {
  Listening below, above;
  below.attach(scene(), 0);
  // Same z order as the others: who is on top depends only on the order of adding.
  auto* shield = zorva::make<zorva::ShallowTouches>(scene());
  ASSERT_NE(shield, nullptr);
  above.attach(scene(), 0);  // added after the shield: drawn above it
  h().step();
  h().tap({10, 10});
  EXPECT_EQ(above.touches, 1);
  EXPECT_EQ(below.touches, 0);

  // Otherwise the upper node would swallow the touch before the shield could report it.
  above.node->removeFromParent();
  int ended = 0;
  shield->touchEndedCallback = [&] { ++ended; };
  // Near the corner opposite the first tap, so the shield has to cover the whole 750 by 1334 view.
  h().tap({700, 1300});
  EXPECT_EQ(below.touches, 0);
  EXPECT_EQ(ended, 1);

  // Both Back and Backspace are held, while Enter below goes through; the shield filters by key
  // and does not block the keyboard as a whole.
  h().pressBack();
  h().keyDown(engine::KeyCode::Backspace);
  h().keyUp(engine::KeyCode::Backspace);
  EXPECT_EQ(below.keys, 0);
  h().keyDown(engine::KeyCode::Enter);
  h().keyUp(engine::KeyCode::Enter);
  EXPECT_EQ(below.keys, 1) << "other keys pass";

  shield->removeFromParent();
  h().tap({10, 10});
  h().pressBack();
  EXPECT_EQ(below.touches, 1);
  // The earlier Enter plus this Back, which now gets through.
  EXPECT_EQ(below.keys, 2);
}

class ToastTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A toast needs its background picture to appear at all.
    picture("toast_bg.png", 32, 36);
  }
  // Null for none and also for several, so a doubled toast fails a test as well.
  zorva::Toast* onlyToast() {
    auto toasts = h().findAll([](engine::Node* n) { return dynamic_cast<zorva::Toast*>(n) != nullptr; });
    return toasts.size() == 1 ? static_cast<zorva::Toast*>(toasts[0]) : nullptr;
  }
  // Relies on the toast's structure: the background is its first child and the label is the
  // background's first child. at() throws when there is none.
  static engine::NineSliceSprite* background(zorva::Toast* t) {
    return dynamic_cast<engine::NineSliceSprite*>(t->getChildren().at(0));
  }
  static engine::Label* label(zorva::Toast* t) {
    return dynamic_cast<engine::Label*>(background(t)->getChildren().at(0));
  }
};

TEST_F(ToastTest, SitsAtZ1000AtAQuarterOfTheHeightAndWrapsLongTextAt400) {
  struct Case {
    std::string text;
    bool wraps;
  } cases[] = {{"Saved", false},
               {"This message is far too long to stay on a single line inside the toast box", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    zorva::Toast::show(c.text, {10, -20});
    zorva::Toast* toast = onlyToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getParent(), scene());
    EXPECT_EQ(toast->getLocalZOrder(), 1000);
    auto* bg = background(toast);
    auto* text = label(toast);
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), c.text);
    const engine::Size textSize = text->getContentSize();
    if (c.wraps) {
      EXPECT_FLOAT_EQ(text->getDimensions().width, 400);
      EXPECT_LE(textSize.width, 400);
      EXPECT_GT(textSize.height, 40) << "more than one line";
    } else {
      // A width of 0 means no wrapping, so short texts keep their natural size.
      EXPECT_FLOAT_EQ(text->getDimensions().width, 0);
    }
    // The background is the text plus 120 in width and 40 in height, whether or not it wraps.
    EXPECT_EQ(bg->getContentSize(), (textSize + engine::Size(120, 40)));
    // The offset is added to the middle of the width and a quarter of the height: 10 + 375 = 385
    // and -20 + 333.5 = 313.5.
    EXPECT_EQ(bg->getPosition(), (Vec2{10 + 375, -20 + 1334 * 0.25f}));
    EXPECT_EQ(text->getPosition(), (Vec2{bg->getContentSize().width / 2, bg->getContentSize().height / 2}));
    // Removed by hand, so the next round finds exactly one toast.
    toast->removeFromParent();
  }
}

TEST_F(ToastTest, FadesInStaysAndRemovesItselfAfterAboutOnePointFourSeconds) {
  zorva::Toast::show("Hello", {});
  zorva::Toast* toast = onlyToast();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->getOpacity(), 0);
  // The checkpoints add up: fully opaque at 0.25 seconds, already fading at 1.3, gone at 1.45.
  h().advance(0.25f);
  EXPECT_EQ(toast->getOpacity(), 255);
  EXPECT_EQ(label(toast)->getDisplayedOpacity(), 255) << "opacity cascades down to the text";
  h().advance(1.05f);
  ASSERT_EQ(onlyToast(), toast);
  EXPECT_LT(toast->getOpacity(), 255);
  h().advance(0.15f);
  EXPECT_EQ(onlyToast(), nullptr);
}

TEST_F(ToastTest, ShowsNothingWithoutItsBackground) {
  start({750, 1334}, {});  // a fresh engine without the picture, which the assets ship
  zorva::Toast::show("Hello", {});
  EXPECT_EQ(onlyToast(), nullptr);
}

}  // namespace
