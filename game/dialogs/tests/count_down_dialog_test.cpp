/*
 * Runs the countdown dialog over a recording level double and checks where it leads: to the fail
 * dialog of the same mode, or to one revive call on the level. Time moves by simulated frames, and
 * a special ad answer is scripted before the tap that asks for the video. Opening the dialog runs
 * a new level scene, so the dialogs counted and the calls read belong to the latest one. The
 * analytics record outlives that change and is cleared before events are checked.
 */
#include "game/dialogs/count_down_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_support.h"
#include "engine/render/progress_timer.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "game/dialogs/fail_dialog.h"
#include "game/dialogs/game_play_flow.h"
#include "game/social/ad_manager.h"

using engine::java::AdAnswer;

namespace {

class CountDownTest : public dialogs_test::DialogTest {
 protected:
  CountDownDialog* openCountDown(int mode) {
    // The level runs first because open and countOf search the running scene's children; a dialog
    // shown earlier would stay behind in the old scene.
    level = runLevel();
    return zorva::show<CountDownDialog>(mode);
  }
  float ring(CountDownDialog* d) const {
    auto* timer = dynamic_cast<engine::ProgressTimer*>(h.find("progress", d));
    // A missing ring reads as -1, so it fails the checks instead of passing as an empty ring at 0.
    return timer ? timer->getPercentage() : -1;
  }
  std::string digit(CountDownDialog* d) const { return d->getCountLabel()->getString(); }
  // A closing dialog is skipped by open, so this holds only for a fail dialog still up that
  // carries the expected mode.
  bool failOpen(int mode) const {
    auto* fail = open<FailDialog>();
    return fail && fail->getFailMode() == mode;
  }
  void tapContinue(CountDownDialog* d) { tapButton("btn_continue", d); }

  dialogs_test::LevelDouble* level = nullptr;
};

TEST_F(CountDownTest, EachFailureShowsItsTextAndEvent) {
  const struct {
    int mode;
    const char* shown;
    const char* hidden;
    const char* event;
  } cases[] = {{0, "fail_desc", "bomb_wording", "Ad_timeout_show"}, {1, "bomb_wording", "fail_desc", "Ad_bomb_show"}};
  for (const auto& c : cases) {
    analytics.events.clear();
    CountDownDialog* d = openCountDown(c.mode);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(h.find(c.shown, d)->isVisible()) << c.mode;
    EXPECT_FALSE(h.find(c.hidden, d)->isVisible()) << c.mode;
    EXPECT_EQ(eventNames(), std::vector<std::string>{c.event});
    auto* title = dynamic_cast<engine::Label*>(h.find("title", d->getTitle()));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "CONTINUE?");
    EXPECT_NE(d->getCoinHud(), nullptr);
  }
}

TEST_F(CountDownTest, TheCountRunsFiveSecondsOnTheRingThenOpensTheFailDialog) {
  CountDownDialog* d = openCountDown(1);
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(ring(d), 0);
  EXPECT_EQ(digit(d), "5");
  h.advance(0.5f);
  EXPECT_EQ(digit(d), "5");
  h.advance(4.0f);  // 4.5 s
  // 4.5 of 5 seconds is 90 percent of the ring; the digit shows the remaining 0.5 rounded up, as
  // it showed 5 with 4.5 seconds left.
  EXPECT_EQ(digit(d), "1");
  EXPECT_NEAR(ring(d), 90, 1);
  EXPECT_FALSE(d->isDismissing());
  h.advance(0.6f);
  EXPECT_TRUE(d->isDismissing());
  EXPECT_FLOAT_EQ(ring(d), 100);
  EXPECT_EQ(digit(d), "0");
  EXPECT_TRUE(failOpen(1));
  EXPECT_EQ(countOf<FailDialog>(), 1);
  h.advance(1);
  EXPECT_EQ(countOf<CountDownDialog>(), 0);
  EXPECT_EQ(countOf<FailDialog>(), 1);
  EXPECT_TRUE(level->calls.empty());
}

TEST_F(CountDownTest, TheCloseButtonWaitsTwoSecondsThenLeadsToTheFailDialog) {
  const struct {
    int mode;
    const char* event;
  } cases[] = {{0, "Game_timeout_close"}, {1, "Game_bomb_close"}};
  for (const auto& c : cases) {
    CountDownDialog* d = openCountDown(c.mode);
    ASSERT_NE(d, nullptr);
    engine::Node* close = d->getFrame()->getChildByName("btn_close");
    h.advance(1);
    EXPECT_FALSE(h.isShown(close));
    // At 1 s the button is hidden and a tap on it must do nothing; the next 1.5 s bring the count
    // to 2.5 s, past the wait yet well short of 5.
    h.tapNode(close);
    EXPECT_FALSE(d->isDismissing()) << c.mode;
    h.advance(1.5f);
    EXPECT_TRUE(h.isShown(close));
    analytics.events.clear();
    h.tapNode(close);
    EXPECT_TRUE(d->isDismissing());
    EXPECT_TRUE(failOpen(c.mode));
    EXPECT_EQ(analytics.named(c.event).size(), 1u);
    // The count stops with the close: no second fail dialog at 5 s.
    h.advance(4);
    EXPECT_EQ(countOf<FailDialog>(), 1);
  }
}

TEST_F(CountDownTest, ACompletedVideoRevivesByItsUnitOnce) {
  const struct {
    int mode;
    int unit;
    const char* call;
  } cases[] = {{0, kAdTimeout, "revive"}, {1, kAdBomb, "bombRevive"}};
  for (const auto& c : cases) {
    CountDownDialog* d = openCountDown(c.mode);
    ASSERT_NE(d, nullptr);
    h.advance(1);
    analytics.events.clear();
    tapContinue(d);
    ASSERT_FALSE(ads.shown().empty());
    EXPECT_EQ(ads.shown().back().unit, c.unit);
    const auto clicks = analytics.named("Game_revive_click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].params["type"], "rv");
    EXPECT_EQ(clicks[0].params["level"], "01-003");
    EXPECT_EQ(clicks[0].params["game_type"], "flip");  // a level scene that is not the board
    h.step(10);
    EXPECT_EQ(level->calls, std::vector<std::string>{c.call});
    EXPECT_TRUE(d->isDismissing());
    // With 1 s before the tap, 6 more pass the 5 s mark, so a count still running would open a
    // fail dialog here.
    h.advance(6);
    EXPECT_EQ(countOf<FailDialog>(), 0);
    EXPECT_EQ(level->calls, std::vector<std::string>{c.call});
  }
}

TEST_F(CountDownTest, AVideoWithoutRewardResumesTheCountWhereItStopped) {
  const struct {
    const char* name;
    AdAnswer answer;
    float frozen;  // seconds surely before the outcome
  } cases[] = {{"closed early", AdAnswer::kClosedEarly, 0},
               {"failed", AdAnswer::kFailed, 0},
               {"no answer", AdAnswer::kNoAnswer, AdManager::kAnswerTimeout - 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountDownDialog* d = openCountDown(0);
    ASSERT_NE(d, nullptr);
    h.advance(2);
    ads.push({true, c.answer});
    tapContinue(d);
    const float held = d->getElapsed();
    h.advance(c.frozen);
    // Frozen until the outcome, then counting on from the same place.
    EXPECT_FLOAT_EQ(d->getElapsed(), held);
    // For the unanswered video about half of this second goes to the rest of the timeout and half
    // to the count; the other two resume within a few frames. The bounds of 0.3 and 1 s fit both.
    h.advance(1);
    EXPECT_FALSE(d->isDismissing());
    EXPECT_GT(d->getElapsed(), held + 0.3f);
    EXPECT_LT(d->getElapsed(), held + 1.f);
    // The count stood at about 2 s and has gained over 0.3, so 3 more seconds take it past 5.
    h.advance(3);
    EXPECT_TRUE(failOpen(0));
    EXPECT_TRUE(level->calls.empty());
  }
}

TEST_F(CountDownTest, AFingerOnContinueHoldsTheCountUntilItSlidesAway) {
  CountDownDialog* d = openCountDown(0);
  ASSERT_NE(d, nullptr);
  h.advance(1);
  const engine::Vec2 at = h.worldCenter(h.find("btn_continue", d));
  h.touchDown(at);
  // Without the hold the count would reach 7 s and close the dialog; the 1.2 s limit leaves 0.2 s
  // for the press to take effect.
  h.advance(6);
  EXPECT_FALSE(d->isDismissing());
  EXPECT_LT(d->getElapsed(), 1.2f);
  // A cancelled touch is no tap, so no video is asked for; the count goes on from about 1 s and
  // 4.5 s more end it.
  h.touchCancel();
  h.advance(4.5f);
  EXPECT_TRUE(failOpen(0));
  EXPECT_TRUE(ads.shown().empty());
}

TEST_F(CountDownTest, ATapOnTheLastFrameOfTheCountGivesOneResult) {
  CountDownDialog* d = openCountDown(0);
  ASSERT_NE(d, nullptr);
  // Frames up to just before the end, then the tap between two frames.
  while (d->getElapsed() + 1.f / 60 < CountDownDialog::kSeconds) h.step();
  tapContinue(d);
  h.advance(8);
  // Either outcome is accepted, the revive or the fail dialog, but the sum must be 1: 0 would
  // leave the player stuck and 2 would give both.
  const int results = countOf<FailDialog>() + static_cast<int>(level->calls.size());
  EXPECT_EQ(results, 1);
  // And after the end: the closing dialog takes no tap and hears no video.
  CountDownDialog* late = openCountDown(0);
  while (!late->isDismissing()) h.step();
  h.tap(h.worldCenter(h.find("btn_continue", late)));
  h.advance(8);
  EXPECT_EQ(countOf<FailDialog>(), 1);
  EXPECT_TRUE(level->calls.empty());
}

TEST_F(CountDownTest, AVideoThatEndsAfterTheCloseRevivesNothing) {
  CountDownDialog* d = openCountDown(0);
  ASSERT_NE(d, nullptr);
  h.advance(2.5f);
  // With no answer the video is still pending when the close button, available after 2 s, is
  // tapped.
  ads.push({true, AdAnswer::kNoAnswer});
  tapContinue(d);
  h.tapNode(d->getFrame()->getChildByName("btn_close"));
  ASSERT_TRUE(d->isDismissing());
  // The ad layer answers late, as completed.
  AdManager::shared()->onRewardAdCompleted();
  AdManager::shared()->onRewardAdClosed();
  h.advance(2);
  EXPECT_TRUE(level->calls.empty());
  EXPECT_TRUE(failOpen(0));
}

TEST_F(CountDownTest, RewardsOfOtherRequestsAreNotTaken) {
  CountDownDialog* d = openCountDown(0);
  ASSERT_NE(d, nullptr);
  // Another caller's videos of the revive unit and of a coin unit, both completed.
  AdManager::shared()->showRewardAd(kAdTimeout);
  // The two waits are 20 frames, about a third of a second, so the count cannot have ended: a
  // dialog closing here would have taken a reward it did not ask for.
  h.step(10);
  AdManager::shared()->showRewardAd(kAdFailNormalCoin);
  h.step(10);
  EXPECT_TRUE(level->calls.empty());
  EXPECT_FALSE(d->isDismissing());
}

TEST_F(CountDownTest, ThePlayFlowOpensTheCountdownAndThePauseMenu) {
  level = runLevel();
  PlayFlow* flow = playflow::installed();
  ASSERT_EQ(flow, GamePlayFlow::shared());
  EXPECT_TRUE(flow->showCountDown(nullptr, 1));
  CountDownDialog* d = open<CountDownDialog>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getFailMode(), 1);
  EXPECT_EQ(d->getLocalZOrder(), zorva::kPopupLocalZ);
  // Given no scene, the flow answers a finished level with false and a log line, and a pause
  // request with null.
  EXPECT_FALSE(flow->showLevelComplete(nullptr, 3));
  EXPECT_TRUE(logged("no level-complete dialog"));
  EXPECT_EQ(flow->showPauseMenu(nullptr), nullptr);
}

}  // namespace
