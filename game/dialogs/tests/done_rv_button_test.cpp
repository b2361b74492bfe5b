/*
 * Drives a button that pays coins for a watched video, using simulated touches, stepped time and
 * scripted ad answers. A test stores the coins and the count of buttons made before, builds the
 * button through the fixture, clicks it, then reads back the balance, the ad unit asked for and
 * the events sent. Coins, settings and ads sit in shared objects, so a test sets what it depends
 * on before the button is made.
 */
#include "game/dialogs/done_rv_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "dialog_support.h"
#include "engine/render/clipping_node.h"
#include "game/dialogs/fail_dialog.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"
#include "framework/ui/widgets/progress_widgets.h"

using engine::java::AdAnswer;

namespace {

class DoneRvButtonTest : public dialogs_test::DialogTest {
 protected:
  // Starts from the standard settings and replaces just these three keys, so a second call drops
  // the thresholds of the first.
  void configure(int firstShow, int doneLimit, int failLimit) {
    engine::java::DesktopJavaConfig config = engine::java::DesktopJavaConfig::standard();
    config.intConfig["done_rv_first_show"] = firstShow;
    config.intConfig["done_rv_coin_limit"] = doneLimit;
    config.intConfig["fail_rv_coin_limit"] = failLimit;
    engine::java::DesktopJavaSide(config).install();
  }
  // Finishes the first levels so that the current one is `level`.
  void reachLevel(int level) {
    WorldData* world = WorldManager::shared()->getWorlds().front();
    // For level 3 this finishes the puzzles at index 0 and 1, which leaves the third one current.
    for (int i = 0; i + 1 < level; ++i) {
      UserPuzzleStats stats;
      stats.finishCount = 1;
      stats.stars = 3;
      UserData::shared()->savePuzzleStats(world->getPuzzle(i), stats);
    }
    UserData::shared()->loadData();
    ASSERT_EQ(UserData::shared()->getCurrentPuzzle()->getLevel(), level);
  }
  DoneRvButton* makeButton(DoneRvButton::kRvState state, int madeBefore) {
    // Stored before the button is made, because making it reads the count and writes the new one.
    Settings::set(Settings::kDoneRvNormalTimes, madeBefore);
    auto* b = zorva::make<DoneRvButton>(scene, state);
    if (b) b->setPosition(375, 600);
    h.advance(0.6f);  // popped in, and a special one's shield gone
    return b;
  }
  // A click and its video's answers; a collect dialog it opens is claimed.
  void click(DoneRvButton* b) {
    h.tapNode(b);
    h.advance(0.6f);
    // A failed or unanswered video opens no collect dialog, so there is nothing to claim and the
    // balance stays as it was.
    if (auto* collect = open<CollectCoinDialog>()) {
      h.tapNode(collect->getClaimButton());
      h.advance(1);
    }
  }
  static int coins() { return CoinManager::shared()->getCoins(); }
  // The empty check matters because back() on an empty list is undefined.
  static int lastUnit(const engine::java::DesktopAds& ads) { return ads.shown().empty() ? 0 : ads.shown().back().unit; }
};

TEST_F(DoneRvButtonTest, IsReadyPastTheFirstShowLevelAndBelowTheHostsLimit) {
  // Both comparisons are strict: level 3 passes a first-show level of 2 but not one of 3, and 299
  // coins are below the fail limit of 300 while 300 are not. A first-show level of 0 or -1 turns
  // the button off, although 3 is greater. At 300 coins the level-complete host, with its limit of
  // 500, still offers it.
  const struct {
    int first, level, coins;
    bool done, fail;
  } cases[] = {
      {0, 3, 0, false, false},    {-1, 3, 0, false, false},  {3, 3, 0, false, false},
      {2, 3, 0, true, true},      {2, 3, 299, true, true},   {2, 3, 300, true, false},
      {2, 3, 500, false, false},
  };
  reachLevel(3);
  for (const auto& c : cases) {
    configure(c.first, 500, 300);
    CoinManager::shared()->setInt(kCoins, c.coins);
    EXPECT_EQ(DoneRvButton::isReady(DoneRvButton::kRvStateDone), c.done) << c.first << " " << c.coins;
    EXPECT_EQ(DoneRvButton::isReady(DoneRvButton::kRvStateFail), c.fail) << c.first << " " << c.coins;
  }
}

TEST_F(DoneRvButtonTest, EveryEleventhButtonIsSpecial) {
  // The stored count goes 0 to 1 and 9 to 10 for normal buttons. At 10 the next button is special
  // and sets it back to 0, whichever host makes it. The event name carries both the host and the
  // kind.
  const struct {
    int before;
    DoneRvButton::kRvState state;
    bool special;
    int after;
    const char* event;
  } cases[] = {{0, DoneRvButton::kRvStateFail, false, 1, "Fail_rv_normal_show"},
               {9, DoneRvButton::kRvStateDone, false, 10, "Done_rv_normal_show"},
               {10, DoneRvButton::kRvStateFail, true, 0, "Fail_rv_special_show"},
               {10, DoneRvButton::kRvStateDone, true, 0, "Done_rv_special_show"}};
  for (const auto& c : cases) {
    // Showing the button sends its event, so the list is emptied before it is made and must then
    // hold exactly one name.
    analytics.events.clear();
    DoneRvButton* b = makeButton(c.state, c.before);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isSpecial(), c.special) << c.before;
    EXPECT_EQ(Settings::getInt(Settings::kDoneRvNormalTimes, -1), c.after) << c.before;
    EXPECT_EQ(eventNames(), std::vector<std::string>{c.event});
    EXPECT_EQ(b->getDecoration() != nullptr, c.special);
    EXPECT_EQ(b->getLightSweep() != nullptr, !c.special);
    b->removeFromParent();
  }
}

TEST_F(DoneRvButtonTest, ANormalButtonPaysAHundredForEachOwnVideo) {
  CoinManager::shared()->setInt(kCoins, 10);
  DoneRvButton* b = makeButton(DoneRvButton::kRvStateFail, 0);
  ASSERT_NE(b, nullptr);
  click(b);
  EXPECT_EQ(lastUnit(ads), kAdFailNormalCoin);
  EXPECT_EQ(coins(), 110);
  click(b);  // still usable
  EXPECT_EQ(coins(), 210);
  // A video that fails, or another caller's, pays nothing.
  ads.push({true, AdAnswer::kFailed});
  click(b);
  // The unit is the button's own, but the request does not come from a click on it, so the balance
  // must stay at 210.
  AdManager::shared()->showRewardAd(kAdFailNormalCoin);
  h.advance(0.5f);
  EXPECT_EQ(coins(), 210);
}

TEST_F(DoneRvButtonTest, ASpecialButtonPaysTwoHundredThenTurnsNormal) {
  CoinManager::shared()->setInt(kCoins, 0);
  analytics.events.clear();
  DoneRvButton* b = makeButton(DoneRvButton::kRvStateFail, 10);
  ASSERT_NE(b, nullptr);
  // Drops the event of the special button's own showing, so what is counted below comes from the
  // click.
  analytics.events.clear();
  click(b);
  EXPECT_EQ(lastUnit(ads), kAdFailSpecialCoin);
  EXPECT_EQ(coins(), 200);
  // The kind changes with the payment and the looks follow later: the decoration is gone after the
  // swap, and the light sweep returns about two seconds after that.
  EXPECT_FALSE(b->isSpecial());
  // The same event in the fail host as in the level-complete one.
  EXPECT_EQ(analytics.named("Done_rv_normal_show").size(), 1u);
  h.advance(0.4f);  // the swap
  EXPECT_EQ(b->getDecoration(), nullptr);
  EXPECT_EQ(b->getLightSweep(), nullptr);
  h.advance(2.1f);
  EXPECT_NE(b->getLightSweep(), nullptr);
  click(b);
  EXPECT_EQ(lastUnit(ads), kAdFailNormalCoin);
  EXPECT_EQ(coins(), 300);
}

TEST_F(DoneRvButtonTest, TheBarRunsOutIntoANormalButton) {
  CoinManager::shared()->setInt(kCoins, 0);
  DoneRvButton* b = makeButton(DoneRvButton::kRvStateDone, 10);
  ASSERT_NE(b, nullptr);
  h.advance(5);
  // Half left after five seconds means a full bar lasts about ten; the tolerance of 2 percent
  // covers about 0.2 seconds. The next 5.2 seconds carry it past the end.
  EXPECT_NEAR(b->getProgress()->getPercentage(), 50, 2);
  EXPECT_TRUE(b->isSpecial());
  h.advance(5.2f);
  EXPECT_FALSE(b->isSpecial());
  h.advance(0.5f);
  click(b);
  EXPECT_EQ(lastUnit(ads), kAdDoneNormalCoin);
  EXPECT_EQ(coins(), 100);
}

TEST_F(DoneRvButtonTest, AFailedVideoOrACancelledTouchResumesTheBarAndAClickHoldsIt) {
  DoneRvButton* b = makeButton(DoneRvButton::kRvStateFail, 10);
  ASSERT_NE(b, nullptr);
  h.advance(2);
  // A click holds it while the video runs (here: never answers until the time-out).
  ads.push({true, AdAnswer::kNoAnswer});
  h.tapNode(b);
  const float held = b->getRemaining();
  h.advance(5);
  EXPECT_FLOAT_EQ(b->getRemaining(), held);
  // With the five seconds already waited, this ends about five seconds after the time-out, long
  // enough for the released bar to lose more than one.
  h.advance(AdManager::kAnswerTimeout);
  EXPECT_LT(b->getRemaining(), held - 1);
  // A finger down holds it; sliding away lets it run.
  const float before = b->getRemaining();
  h.touchDown(h.worldCenter(b));
  h.advance(1);
  EXPECT_FLOAT_EQ(b->getRemaining(), before);
  // A cancelled touch is not a click, so no video starts and the bar is free to run again.
  h.touchCancel();
  h.advance(1);
  EXPECT_LT(b->getRemaining(), before - 0.5f);
}

TEST_F(DoneRvButtonTest, AClosingButtonTakesNoReward) {
  CoinManager::shared()->setInt(kCoins, 0);
  DoneRvButton* b = makeButton(DoneRvButton::kRvStateFail, 0);
  ASSERT_NE(b, nullptr);
  ads.push({true, AdAnswer::kNoAnswer});
  h.tapNode(b);
  b->showExitAnimation();
  // The video was left unanswered, so its completion and closing are delivered by hand, after the
  // exit has begun. The reward must then be ignored.
  AdManager::shared()->onRewardAdCompleted();
  AdManager::shared()->onRewardAdClosed();
  h.advance(1);
  EXPECT_EQ(coins(), 0);
  EXPECT_FLOAT_EQ(b->getScale(), 0);
}

TEST_F(DoneRvButtonTest, TheFailDialogCarriesTheButtonOnlyWhenItIsReady) {
  reachLevel(3);
  for (bool ready : {false, true}) {
    // On level 3 a first-show level of 2 makes the button ready and 3 does not; zero coins keep
    // the limit out of the matter.
    configure(ready ? 2 : 3, 500, 300);
    CoinManager::shared()->setInt(kCoins, 0);
    runLevel();
    FailDialog* d = zorva::show<FailDialog>(0);
    ASSERT_NE(d, nullptr);
    auto* rv = dynamic_cast<DoneRvButton*>(d->getFrame()->getChildByName("rv_button"));
    EXPECT_EQ(rv != nullptr, ready);
    if (!rv) continue;
    EXPECT_EQ(rv->getRvState(), DoneRvButton::kRvStateFail);
    EXPECT_FLOAT_EQ(rv->getPositionX(), FailDialog::kWidth / 2 + 20);
    // Taking the anchor's share of the height away again puts the button's lower edge at -240,
    // below the frame's origin.
    EXPECT_FLOAT_EQ(rv->getPositionY(), rv->getAnchorPoint().y * rv->getContentSize().height - 240);
    d->dismiss();
    // Read early in the closing, when the button must already be shrinking along with its dialog.
    h.advance(0.1f);
    EXPECT_LT(rv->getScale(), 1);
  }
}

}  // namespace
