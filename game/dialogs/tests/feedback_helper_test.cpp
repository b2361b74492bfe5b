// The game's feedback helper: the facts a message carries as the feedback service reads them,
// and the framework's form built from the game's layouts answering through the helper's toasts.
#include "app/settings.h"
#include "engine/test/fixtures.h"
#include "engine/text/label.h"
#include "framework/services/config/deployment.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/feedback/feedback_dialog.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "game/dialogs/feedback_helper.h"
#include "game/dialogs/tests/dialog_support.h"
#include "game/play/user_data.h"
#include "game/progression/coin_manager.h"

namespace {

// Tests the shared helper directly for the texts it composes, and through the framework's form for
// what it shows on screen.
class FeedbackHelperTest : public dialogs_test::DialogTest {
 protected:
  FeedbackHelper* helper = FeedbackHelper::shared();

  // Finds each toast in the scene, then each label below it, and returns the label texts in the
  // order found. With no toast showing the list is empty. Labels outside toasts, such as those of
  // the form, are not collected.
  std::vector<std::string> toasts() {
    std::vector<std::string> texts;
    for (engine::Node* n : h.findAll([](engine::Node* n) { return dynamic_cast<zorva::Toast*>(n) != nullptr; }))
      for (engine::Node* l : h.findAll([](engine::Node* c) { return dynamic_cast<engine::Label*>(c) != nullptr; }, n))
        texts.push_back(static_cast<engine::Label*>(l)->getString());
    return texts;
  }
};

TEST_F(FeedbackHelperTest, TheStatusNamesCoinsSpentCoinsWorldAndFinishedPuzzlesInTheServicesOrder) {
  // Adds the difference to the present balance, so the test ends at 120 whatever it started from:
  // 50 coins get 70 more, and 200 get -80.
  CoinManager::shared()->addCoins(120 - CoinManager::shared()->getCoins());
  Settings::set(Settings::kCoinTotalUsed, 35);
  // The world index and the finished count are read from the live user data, so the expected line
  // doesn't rely on a particular starting progress.
  const std::string world = std::to_string(UserData::shared()->getCurWorldIndex());
  const std::string finished = std::to_string(UserData::shared()->getTotalFinished());
  // The comparison is exact: lt_coin_use stands both before and after coinCount, and the last two
  // entries have a space after their colon. Removing the repetition or the spaces changes the line
  // the service reads.
  EXPECT_EQ(helper->getStatusProperties(),
            "lt_coin_use:35;coinCount:120;lt_coin_use:35;WorldIndex: " + world + ";PuzzleFinished: " + finished);

  // Four different values are stored, so two swapped fields would show up in the line.
  Settings::set(Settings::kLastLaunchTime, 1700000000);
  Settings::set(Settings::kContinueLoginDays, 3);
  Settings::set(Settings::kMaxContinueLoginDays, 9);
  Settings::set(Settings::kLaunchDayCount, 40);
  EXPECT_EQ(helper->getTimeProperties(),
            "last_open_time:1700000000;continuous_login_days:3;max_continuous_login_days:9;lt_login_days:40");
  // Nothing in this test sets an ad value, so this is the line for zeros, with six decimals for
  // the first number and none for the second.
  EXPECT_EQ(helper->getValueProperties(), "lt_ad_value:0.000000;lt_ad_top30:0");
}

TEST_F(FeedbackHelperTest, WithoutAnInstallVersionTheLineEndsAtOnce) {
  Settings::set(Settings::kInstallVersion, "");
  const std::string info = helper->getOtherInfor();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check; the app version after it is left open.
  EXPECT_EQ(info.rfind("APP Name: Tile Vastel\nAPP Version: ", 0), 0u);
  // With an empty version the label, its colon and the space remain, and the device line follows
  // directly after the line break.
  EXPECT_NE(info.find("\nInstall Version: \nDevice: "), std::string::npos);
  EXPECT_EQ(info.back(), '\n');
  EXPECT_EQ(helper->getFirstInstallVersion(), "");
  Settings::set(Settings::kInstallVersion, "1.4.0");
  EXPECT_NE(helper->getOtherInfor().find("\nInstall Version: 1.4.0\n"), std::string::npos);
}

TEST_F(FeedbackHelperTest, TheKeyIsTheDeploymentsAndThreePicturesAtMost) {
  zorva::deployment().fileServiceApiKey = "00112233445566aa";
  EXPECT_EQ(helper->getApiKey(), "00112233445566aa");
  EXPECT_EQ(helper->getMaxAttachedPictureCount(), 3);
  EXPECT_EQ(helper->getOptions(),
            (std::vector<std::string>{"Too many ads", "Crash/Freeze/Bugs", "Game is difficult", "Game is fun"}));
  // Only the lengths are compared, so each option has a counterpart in the second list; the texts
  // of that list are not checked.
  EXPECT_EQ(helper->getLSTROptions().size(), helper->getOptions().size());
}

TEST_F(FeedbackHelperTest, TheGamesFormOpensWithItsFourReasonsAndAnswersWithToastsAndTheOverlay) {
  // Supplies a generated 32 by 36 picture under this file name before the form or a toast is
  // opened.
  engine::test::fixtures::virtualFile("toast_bg.png", engine::test::fixtures::png(32, 36));
  auto* form = zorva::show<zorva::FeedbackDialog>(helper);
  ASSERT_NE(form, nullptr);
  h.advance(0.5f);
  EXPECT_EQ(form->getOptionRows().size(), 4u);
  ASSERT_NE(form->getAddPictureButton(), nullptr);

  // Nothing has been chosen or typed yet, so submitting brings up the toast that asks for a
  // description.
  h.tapNode(zorva::findChildById<zorva::FlatButton>(form, "btn_submit"));
  EXPECT_EQ(toasts(), std::vector<std::string>{zorva::L_STR("FEED_BACK_DESC")});
  // Lets the first toast go away. The helper above returns the texts of all toasts in the scene,
  // so one left over would add a second entry to the next comparison.
  h.advance(3);
  helper->showThanks();
  EXPECT_EQ(toasts(), std::vector<std::string>{zorva::L_STR("FEED_BACK_THANKS")});

  helper->showLoadingLayer(true);
  h.advance(0.1f);
  EXPECT_NE(h.find(zorva::exp::LoadingLayer::kNodeName), nullptr);
  helper->showLoadingLayer(false);
  // Hiding the overlay is given a full second before its node is looked up again, whereas showing
  // it needs only a tenth.
  h.advance(1);
  EXPECT_EQ(h.find(zorva::exp::LoadingLayer::kNodeName), nullptr);
}

}  // namespace
