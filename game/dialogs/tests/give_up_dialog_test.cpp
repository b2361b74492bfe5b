/*
 * Checks the question asked before a level is left, in its two forms. The plain form passes a
 * number for the pressed button to its opener's callback and logs one event; the retry form calls
 * the level itself and does neither. Both are opened on a fresh level double whose progress and
 * puzzle name decide which title and progress line are shown. The level's recorded calls, the
 * callback's answers and the analytics events are then compared for each button.
 */
#include "game/dialogs/give_up_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_support.h"
#include "engine/text/label.h"

namespace {

class GiveUpDialogTest : public dialogs_test::DialogTest {
 protected:
  // Starts a new level each time, so its call list begins empty. Progress and name are set before
  // the dialog is created, because it is handed only the retry flag and has to take the rest from
  // the level. Events are cleared once the opening has played, so a test sees only what its own
  // presses log.
  GiveUpDialog* openForm(bool retry, int progress = 0, const std::string& name = "1-3") {
    level = runLevel();
    level->progress = progress;
    level->puzzle.name = name;
    GiveUpDialog* d = zorva::create<GiveUpDialog>(retry);
    if (d) level->addChild(d, zorva::kPopupLocalZ);
    h.advance(0.5f);
    analytics.events.clear();
    return d;
  }
  // Returns "(none)" when the dialog has no title node, which keeps a missing title apart from an
  // empty one.
  std::string titleOf(GiveUpDialog* d) const {
    if (!d->getTitle()) return "(none)";
    return dynamic_cast<engine::Label*>(h.find("title", d->getTitle()))->getString();
  }

  dialogs_test::LevelDouble* level = nullptr;
};

TEST_F(GiveUpDialogTest, ShowsTheLevelAndTheProgressPastTenPercent) {
  // 10 and 11 sit on either side of the limit: at 10 the line is hidden, at 11 it reads "11%". The
  // last row has an empty puzzle name, and then there is no title at all, though the line still
  // shows.
  const struct {
    int progress;
    const char* name;
    bool line;
    const char* title;
  } cases[] = {{10, "1-3", false, "LEVEL 0"}, {11, "1-3", true, "LEVEL 0"}, {60, "", true, "(none)"}};
  for (const auto& c : cases) {
    for (bool retry : {false, true}) {
      GiveUpDialog* d = openForm(retry, c.progress, c.name);
      ASSERT_NE(d, nullptr);
      auto* line = dynamic_cast<engine::Label*>(h.find("label_progress", d));
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->isVisible(), c.line) << c.progress;
      if (c.line) {
        EXPECT_NE(line->getString().find(std::to_string(c.progress) + "%"), std::string::npos) << line->getString();
      }
      EXPECT_EQ(titleOf(d), c.title) << c.progress;
    }
  }
  // Lowered by 30 when there is no progress line.
  const float lowered = h.find("text", openForm(false, 10))->getPositionY();
  // The two forms differ only in one point of progress, so the gap of 30 comes from the missing
  // line alone. A larger y is higher up, hence plain minus lowered.
  const float plain = h.find("text", openForm(false, 11))->getPositionY();
  EXPECT_FLOAT_EQ(plain - lowered, 30);
}

TEST_F(GiveUpDialogTest, TheGiveUpFormAnswersItsOpenerWithOneEventAPress) {
  const struct {
    const char* button;
    int state;
    const char* event;
  } cases[] = {{"btn_yes", 1, "Pause_exit_yes"}, {"btn_no", 2, "Pause_exit_no"}, {"btn_close", 3, "Pause_exit_close"}};
  // Yes answers 1, no answers 2 and close answers 3.
  for (const auto& c : cases) {
    GiveUpDialog* d = openForm(false);
    ASSERT_NE(d, nullptr);
    std::vector<int> answers;
    d->setCallback([&](int s) { answers.push_back(s); });
    tapButton(c.button, d);
    // The helper's tap has already started the closing, so this one is aimed at the button's
    // position. One answer and one event in the lists below show that it was ignored.
    h.tap(h.worldCenter(h.find(c.button, d)));  // a second press of a closing dialog
    EXPECT_EQ(answers, std::vector<int>{c.state}) << c.button;
    EXPECT_EQ(eventNames(), std::vector<std::string>{c.event});
    EXPECT_TRUE(d->isDismissing());
    // In this form the level is left alone; acting on the answer is up to the opener.
    EXPECT_TRUE(level->calls.empty());
  }
}

TEST_F(GiveUpDialogTest, TheRetryFormActsOnTheLevelWithoutEvents) {
  const struct {
    const char* button;
    const char* call;
  } cases[] = {{"btn_yes", "restart"}, {"btn_no", "giveUp"}};
  for (const auto& c : cases) {
    GiveUpDialog* d = openForm(true);
    ASSERT_NE(d, nullptr);
    // The retry form offers no way out besides its two buttons.
    EXPECT_EQ(d->getFrame()->getChildByName("btn_close"), nullptr);
    std::vector<int> answers;
    // A callback is set although none is expected to run, so the empty list below proves that it
    // was not called.
    d->setCallback([&](int s) { answers.push_back(s); });
    tapButton(c.button, d);
    EXPECT_EQ(level->calls, std::vector<std::string>{c.call});
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_TRUE(d->isDismissing());
  }
}

TEST_F(GiveUpDialogTest, EventNamesOfTheClickStates) {
  level = runLevel();
  GiveUpDialog* d = zorva::create<GiveUpDialog>(false);
  ASSERT_NE(d, nullptr);
  // Only 1 to 3 have names. The values just outside, 0 and 4, and a negative one give an empty
  // string.
  const std::pair<int, const char*> cases[] = {
      {0, ""}, {1, "Pause_exit_yes"}, {2, "Pause_exit_no"}, {3, "Pause_exit_close"}, {4, ""}, {-1, ""}};
  for (const auto& [state, name] : cases) EXPECT_EQ(d->getEventString(state), name) << state;
}

}  // namespace
