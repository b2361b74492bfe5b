#include "game/dialogs/fail_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_support.h"
#include "engine/text/label.h"
#include "game/progression/coin_hud.h"
#include "game/progression/coin_manager.h"
#include "game/social/ad_manager.h"

namespace {

class FailDialogTest : public dialogs_test::DialogTest {
 protected:
  // The level runs and has its progress before the dialog is shown, since the dialog's text
  // depends on it. The half second lets the dialog settle before a test taps it.
  FailDialog* openFail(int mode, int progress = 0) {
    level = runLevel();
    level->progress = progress;
    FailDialog* d = zorva::show<FailDialog>(mode);
    if (d) h.advance(0.5f);
    return d;
  }
  void useOsVersion(const std::string& version) {
    engine::java::DesktopJavaConfig config = engine::java::DesktopJavaConfig::standard();
    config.osVersion = version;
    engine::java::DesktopJavaSide(config).install();
  }
  static CoinManager& coins() { return *CoinManager::shared(); }

  // Set by openFail, so it points to the level under the dialog opened last.
  dialogs_test::LevelDouble* level = nullptr;
};

TEST_F(FailDialogTest, TheProgressLineNeedsMoreThanTenPercentAndANewEnoughSystem) {
  // Progress must be above 10, so 10 keeps the plain line and 11 does not, and the system must be
  // at least 28. A version that is no number, such as "beta", counts as too old even at 50
  // percent. Exactly one of the two lines is visible.
  const struct {
    int progress;
    const char* os;
    bool line;
  } cases[] = {{10, "28", false}, {11, "28", true}, {11, "27", false}, {90, "33", true}, {50, "beta", false}, {0, "33", false}};
  for (const auto& c : cases) {
    useOsVersion(c.os);
    FailDialog* d = openFail(0, c.progress);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(h.find("fail_desc_with_progress", d)->isVisible(), c.line) << c.progress << " " << c.os;
    EXPECT_EQ(h.find("fail_desc", d)->isVisible(), !c.line) << c.progress << " " << c.os;
    if (c.line) {
      auto* text = dynamic_cast<engine::Label*>(h.find("label_progress", d));
      EXPECT_NE(text->getString().find(std::to_string(c.progress) + "%"), std::string::npos) << text->getString();
    }
  }
}

TEST_F(FailDialogTest, ACoinReviveSpendsAHundredAndRevivesByTheFailure) {
  const struct {
    int mode;
    const char* call;
  } cases[] = {{0, "revive"}, {1, "bombRevive"}};
  for (const auto& c : cases) {
    coins().setInt(kCoins, 150);
    FailDialog* d = openFail(c.mode);
    ASSERT_NE(d, nullptr);
    // Cleared for each case, so that the single click counted below belongs to this dialog.
    analytics.events.clear();
    tapButton("btn_revive_coin", d);
    EXPECT_EQ(coins().getCoins(), 50);
    EXPECT_EQ(level->calls, std::vector<std::string>{c.call});
    EXPECT_TRUE(d->isDismissing());
    const auto clicks = analytics.named("Game_revive_click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].params["type"], "coin");
  }
}

TEST_F(FailDialogTest, TooFewCoinsSpendNothingAndShakeTheCounter) {
  // One coin short of the price of a hundred.
  coins().setInt(kCoins, 99);
  FailDialog* d = openFail(0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(CoinHud::getCurrent(), d->getCoinHud());
  analytics.events.clear();
  tapButton("btn_revive_coin", d);
  EXPECT_EQ(coins().getCoins(), 99);
  EXPECT_TRUE(level->calls.empty());
  EXPECT_FALSE(d->isDismissing());
  EXPECT_TRUE(analytics.named("Game_revive_click").empty());
  // Read during the shake, while the counter is still enlarged.
  h.advance(0.1f);
  EXPECT_GT(d->getCoinHud()->getScale(), 1.f);
}

TEST_F(FailDialogTest, CloseRecordsTheFailureAndRestarts) {
  const struct {
    int mode;
    const char* reason;
  } cases[] = {{0, "report:timeout"}, {1, "report:bomb"}};
  for (const auto& c : cases) {
    FailDialog* d = openFail(c.mode);
    ASSERT_NE(d, nullptr);
    analytics.events.clear();
    h.tapNode(d->getFrame()->getChildByName("btn_close"));
    // The whole list is compared, so the order counts too: the failure is saved and reported
    // before the restart.
    EXPECT_EQ(level->calls, (std::vector<std::string>{"saveFailed", c.reason, "restart"}));
    EXPECT_TRUE(d->isDismissing());
    EXPECT_EQ(eventNames(), std::vector<std::string>{"Fail_close"});
  }
}

TEST_F(FailDialogTest, AVideoRewardOfAnotherRequestIsNotTaken) {
  FailDialog* d = openFail(0);
  ASSERT_NE(d, nullptr);
  // Asked for by the test and not by a button of the dialog, so the reward must neither revive the
  // level nor close the dialog.
  AdManager::shared()->showRewardAd(kAdTimeout);
  h.step(10);
  EXPECT_TRUE(level->calls.empty());
  EXPECT_FALSE(d->isDismissing());
}

}  // namespace
