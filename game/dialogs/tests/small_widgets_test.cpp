/*
 * Checks the remaining-time text, the countdown timer, the bubble toast and the red dot marker.
 * The timer tests set end times relative to the engine's wall clock and then advance the harness,
 * so the label, the end callback and the scheduled tick can be compared at known moments. The
 * bubble and red dot tests mostly compare geometry against a parent of known size.
 */
#include "game/dialogs/small_widgets.h"

#include <gtest/gtest.h>

#include <string>

#include "dialog_support.h"
#include "engine/base/clock.h"
#include "engine/render/nine_slice_sprite.h"
#include "framework/ui/text/default_fonts.h"

namespace {

class SmallWidgetsTest : public dialogs_test::DialogTest {
 protected:
  // End times are built from the engine's clock in whole seconds, the same clock that the harness
  // moves, so a count of three seconds does not depend on real time.
  static int64_t now() { return engine::clock::wallSeconds(); }
};

TEST(FormatRemainTime, SwitchesFormAtAnHourAndAtTwoDays) {
  // The rows sit on both sides of each change of form. 172799 is 47 h 59 min 59 s and still shows
  // hours, while 172800 is exactly two days. 200000 leaves 27200 s after two days, which is 7 full
  // hours, and the minutes are dropped. A negative time is shown as zero.
  const std::pair<int, const char*> cases[] = {
      {0, "00:00"},        {59, "00:59"},          {3599, "59:59"},       {3600, "01:00:00"},
      {172799, "47:59:59"}, {172800, "2d 0h"},     {200000, "2d 7h"},     {-5, "00:00"},
  };
  for (const auto& [s, text] : cases) EXPECT_EQ(formatRemainTime(s), text) << s;
}

TEST_F(SmallWidgetsTest, APastEndShowsZeroAndTheFirstTickEndsTheCountOnce) {
  int ends = 0;
  auto* timer = zorva::make<CountDownTimer>(scene, now() - 30, 22, engine::Color4B::WHITE, false);
  ASSERT_NE(timer, nullptr);
  // The callback can be set only after the timer is built, so an end already in the past is
  // reported on the first tick and not during creation.
  timer->setOnEnd([&] { ++ends; });
  EXPECT_EQ(timer->getLabel()->getString(), "00:00");
  h.advance(1.1f);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(timer->isScheduled(CountDownTimer::kTimerKey));
  h.advance(3);
  EXPECT_EQ(ends, 1);
}

TEST_F(SmallWidgetsTest, CountsDownOnceASecondAndStopsWhenTheClockPassesTheEnd) {
  int ends = 0;
  auto* timer = zorva::make<CountDownTimer>(scene, now() + 3, 22, engine::Color4B::WHITE, true);
  ASSERT_NE(timer, nullptr);
  timer->setOnEnd([&] { ++ends; });
  EXPECT_EQ(timer->getLabel()->getString(), "00:03");
  // Just over a second, enough for one tick but not two, so three seconds left become two.
  h.advance(1.05f);
  EXPECT_EQ(timer->getLabel()->getString(), "00:02");
  // A long frame jumps past the end between two ticks.
  h.step(1, 4.0f);
  // One ordinary frame after the long one, so the checks hold whether the end is noticed during
  // the jump or on the frame after it.
  h.step(1);
  EXPECT_EQ(timer->getLabel()->getString(), "00:00");
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(timer->isScheduled(CountDownTimer::kTimerKey));
  // A reset starts it again.
  timer->reset(now() + 7200);
  EXPECT_EQ(timer->getLabel()->getString(), "02:00:00");
  EXPECT_TRUE(timer->isScheduled(CountDownTimer::kTimerKey));
}

TEST_F(SmallWidgetsTest, TheTimedInitGivesTheSameLabelAsTheUntimedOne) {
  for (bool bold : {false, true}) {
    // Without an end time the label stays empty and no tick is scheduled.
    auto* untimed = zorva::make<CountDownTimer>(scene, 30, engine::Color4B::WHITE, bold);
    auto* timed = zorva::make<CountDownTimer>(scene, now() + 60, 30, engine::Color4B::WHITE, bold);
    ASSERT_NE(untimed, nullptr);
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(dialogs_test::fontOf(timed->getLabel()), dialogs_test::fontOf(untimed->getLabel())) << bold;
    EXPECT_EQ(dialogs_test::fontOf(timed->getLabel()), bold ? zorva::defaultBoldFontName() : zorva::defaultFontName());
    EXPECT_EQ(untimed->getLabel()->getString(), "");
    EXPECT_FALSE(untimed->isScheduled(CountDownTimer::kTimerKey));
    EXPECT_GT(timed->getContentWidth(), 0);
  }
}

TEST_F(SmallWidgetsTest, ABubbleWrapsItsTextInsideAndScalesOnlyAWiderLabel) {
  // One unbroken word, so the wrapping cannot rely on spaces.
  const std::string longText(200, 'w');
  auto* wide = zorva::make<BubbleToast>(scene, engine::Size(300, 120), longText, 24);
  ASSERT_NE(wide, nullptr);
  engine::Label* label = wide->getLabel();
  // The 300 wide bubble leaves 28 for margins, which is 14 on each side as the label is centred at
  // x 150.
  EXPECT_FLOAT_EQ(label->getDimensions().width, 272);
  EXPECT_LE(label->getContentSize().width, 272.5f);
  EXPECT_GT(label->getStringNumLines(), 1);
  EXPECT_EQ(label->getPosition(), engine::Vec2(150, 69));
  EXPECT_EQ(label->getTextColor(), engine::Color4B(104, 62, 33, 255));
  EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlign::Center);
  wide->enbaleAutoScale();
  EXPECT_FLOAT_EQ(label->getScale(), 1);

  // Without a box the label runs on one line; the bubble's width then limits it.
  wide->setLabelWidth(0);
  // The scaling check needs a label wider than the bubble. The scale is then the bubble's width
  // over the label's, so a label 3000 wide would get 0.1.
  ASSERT_GT(label->getContentSize().width, 300);
  wide->enbaleAutoScale();
  EXPECT_NEAR(label->getContentSize().width * label->getScale(), 300, 0.5f);
}

TEST_F(SmallWidgetsTest, TheRedDotGoesOnAndComesOff) {
  engine::Node* node = engine::Node::create();
  node->setContentSize(engine::Size(200, 100));
  scene->addChild(node);
  removeRedDot(node);  // nothing to take off
  makeRedDot(node);
  engine::Node* dot = node->getChildByName("red_dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->getLocalZOrder(), 100);
  // On a 200 by 100 node the dot sits 10 in from the right edge and 16 below the top.
  EXPECT_EQ(dot->getPosition(), engine::Vec2(190, 84));
  removeRedDot(node);
  EXPECT_EQ(node->getChildByName("red_dot"), nullptr);
}

}  // namespace
