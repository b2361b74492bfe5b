/*
 * Checks the sign-in dialog, the rule that offers it as a guide, and the pages of the delete-data
 * dialog. The fixture saves an account to the account file and loads the shared store from it, so
 * the tests begin from saved state as a started game does. A sign-in is played in two halves: a
 * tap on the dialog's button, then the platform's answer handed to the store by the test. The
 * dialogs are then looked up again to see which of them the answer left open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/settings.h"
#include "engine/platform/file_system.h"
#include "engine/text/label.h"
#include "engine/ui/scroll_view.h"
#include "framework/services/util/documents.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/widgets/embed_scroll_view.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "game/dialogs/account_dialogs.h"
#include "game/play/user_data.h"
#include "game/social/account_store.h"
#include "host/desktop_java_side.h"
#include "settings_support.h"

namespace {

using engine::test::Reply;
using engine::test::Request;

// A guest account on the device and a server whose bind answer the test sets; the cloud copy is
// not found, so a bind's sync fails.
class AccountDialogsTest : public settings_test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    // The handler reads bindStatus when a request arrives, so a test can still change the answer
    // after the set-up.
    h.http().on("POST", "/api/user/bindFacebook", [this](const Request&) { return Reply(bindStatus, "{}"); });
    AccountInfo guest;
    guest.token = "tok-guest";
    guest.id = 7;
    const engine::Data bytes(nlohmann::json::to_msgpack(toJson(guest)));
    ASSERT_TRUE(engine::FileSystem::getInstance()->writeData(bytes, getAccountFile()));
    // The file has to be written first: the store takes the guest from it here.
    AccountStore::shared()->loadData();
  }
  bool overlayShown() const { return h.runningScene()->getChildByName(zorva::exp::LoadingLayer::kNodeName); }

  int bindStatus = 200;
};

TEST_F(AccountDialogsTest, AFailedSignInShowsTheFailureAboveTheStillOpenSignInDialog) {
  SignInDialog* signIn = zorva::show<SignInDialog>();
  ASSERT_NE(signIn, nullptr);
  EXPECT_EQ(signIn->getPanelSize(), engine::Size(622, 830)) << "Apple is not offered here";
  EXPECT_EQ(byId(signIn, "btn_app"), nullptr);
  settleAnimations();

  tapId(signIn, "btn_fb");
  EXPECT_TRUE(sent("Sign_in_fb_click"));
  // The overlay covers the wait for the platform; it has to be up before the answer and gone after
  // it.
  EXPECT_TRUE(overlayShown());
  AccountStore::shared()->onFacebookRsp("", "", "", "");  // the player cancelled on the platform
  settleAnimations();
  EXPECT_FALSE(overlayShown());
  SignInFailedDialog* failed = open<SignInFailedDialog>();
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(sent("sign_in_fail_dlalog_show"));
  // Compares pointers, so a sign-in dialog that was closed and opened anew would not pass.
  EXPECT_EQ(open<SignInDialog>(), signIn);
  EXPECT_GE(failed->getLocalZOrder(), signIn->getLocalZOrder());
  EXPECT_TRUE(AccountStore::shared()->isGuest());

  tapId(failed, "btn_ok");
  settleAnimations();
  EXPECT_EQ(open<SignInFailedDialog>(), nullptr);
  EXPECT_EQ(open<SignInDialog>(), signIn) << "the player may try again";
}

TEST_F(AccountDialogsTest, ACompletedSignInClosesTheSignInDialog) {
  SignInDialog* signIn = zorva::show<SignInDialog>();
  ASSERT_NE(signIn, nullptr);
  settleAnimations();
  tapId(signIn, "btn_fb");
  AccountStore::shared()->onFacebookRsp("fb-1", "access-1", "Ann", "");
  // The bind goes to the server over HTTP, so the test has to run frames until the account change
  // is reported instead of checking straight after the answer.
  ASSERT_TRUE(h.runUntil([&] { return sent("Sign_in_account_change"); })) << "even though the cloud sync fails";
  settleAnimations();
  EXPECT_EQ(open<SignInDialog>(), nullptr);
  EXPECT_EQ(open<SignInFailedDialog>(), nullptr);
  EXPECT_FALSE(overlayShown());
  EXPECT_FALSE(AccountStore::shared()->isGuest());
}

// The gate's own rule has its table beside the gate; here: that the guide reads the right inputs
// and is never offered to a signed-in player.
TEST_F(AccountDialogsTest, TheGuideIsReadyForAGuestWhoseFinishedLevelsReachTheNextThreshold) {
  engine::java::DesktopJavaConfig config = engine::java::DesktopJavaConfig::standard();
  config.stringConfig["login_guide_interval"] = "5,20,50";
  config.stringConfig["rate_interval"] = "1";  // another prompt's thresholds are not read
  engine::java::DesktopJavaSide(config).install();
  struct Case {
    AccountType type;
    int shown, finished;
    bool ready;
    int shownAfter;
  };
  // The shown count says how many thresholds are used up: 0 waits for 5 finished levels, 1 for 20,
  // 2 for 50, and 3 has none left. With 0 shown and 25 finished, both 5 and 20 are passed, so the
  // count moves to 1 and the guide is ready. With 1 shown, 19 is still one short of 20. The last
  // two rows have enough levels, so only the account type holds the guide back, and their counts
  // stay as they were.
  const Case cases[] = {
      {AccountType::Guest, 0, 4, false, 0},
      {AccountType::Guest, 0, 5, true, 0},
      {AccountType::Guest, 0, 25, true, 1},  // first asked past 20: skips to it
      {AccountType::Guest, 1, 19, false, 1},
      {AccountType::Guest, 3, 900, false, 3},  // every threshold used
      {AccountType::Facebook, 0, 25, false, 0},
      {AccountType::Google, 1, 60, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " shown " << c.shown << " @" << c.finished);
    AccountInfo account;
    account.token = "tok";
    account.type = c.type;
    ASSERT_TRUE(engine::FileSystem::getInstance()->writeData(engine::Data(nlohmann::json::to_msgpack(toJson(account))),
                                                             getAccountFile()));
    AccountStore::shared()->loadData();
    UserData::shared()->clear();
    // Stored between clear and loadData, so that the load finds this case's number and nothing is
    // left of the case before.
    Settings::set(Settings::kTotalFinished, c.finished);
    UserData::shared()->loadData();
    Settings::set(Settings::kLoginGuideShownCount, c.shown);
    // Asking can itself move the stored count on, so the count is checked after the answer.
    EXPECT_EQ(SignInDialog::isReady(), c.ready);
    EXPECT_EQ(Settings::getInt(Settings::kLoginGuideShownCount, -1), c.shownAfter);
  }
}

// The inner area follows the texts; the scroll view keeps it at least as large as itself, so only
// a text longer than the area scrolls.
TEST_F(AccountDialogsTest, EachDeletePageSizesItsScrollAreaToItsTexts) {
  // Forty sentences of 50 characters make 2000, far more than an area 420 high can show at once.
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "Everything you have earned will be gone for good. ";
  const std::string folder = h.writableDir() + "long_texts";
  ASSERT_TRUE(engine::FileSystem::getInstance()->makeDirectory(folder + "/i18n"));
  const std::string table = nlohmann::json({{"MELLIX_DELETE_ACCOUNT_DESC4", longText}}).dump();
  ASSERT_TRUE(engine::FileSystem::getInstance()->writeText(table, folder + "/i18n/en.json"));
  // Has to be set before the pages are made, since they take their texts as they are built. The
  // table replaces one text, the one the confirm page shows.
  zorva::setExtraStringTableDir(folder);

  for (int style : {DeleteDataDialog::kWarning, DeleteDataDialog::kConfirm, DeleteDataDialog::kNotice}) {
    SCOPED_TRACE(style);
    // The page is never put on a scene, so this reference is what keeps it alive through the
    // checks.
    engine::RefPtr<DeleteDataDialog> page(zorva::create<DeleteDataDialog>(style));
    ASSERT_NE(page, nullptr);
    auto* scroll = byId<zorva::EmbedScrollView>(page.get(), "scroll");
    auto* title = byId<engine::Label>(page.get(), "label_title");
    auto* text = byId<engine::Label>(page.get(), "label_content");
    ASSERT_TRUE(scroll && title && text);
    EXPECT_FALSE(title->getString().empty());
    EXPECT_FALSE(text->getString().empty());
    EXPECT_EQ(scroll->getContentSize(), engine::Size(600, 420));
    EXPECT_EQ(scroll->getDirection(), engine::ui::ScrollView::Direction::Vertical);
    const float th = title->getContentSize().height;
    const float height = th + text->getContentSize().height + DeleteDataDialog::kTextMargin;
    if (style == DeleteDataDialog::kConfirm) {
      EXPECT_GT(height, 420) << "the long text needs to scroll";
    }
    // Texts that need 300 still get an inner area of 420, while texts that need 700 get 700.
    EXPECT_FLOAT_EQ(scroll->getInnerContainerSize().height, std::max(height, 420.0f));
    // Positions count up from the bottom, so both texts hang from the total height: with a title
    // 50 high and a total of 500, the title is at 480 and the text at 410.
    EXPECT_FLOAT_EQ(title->getPositionY(), height - 20);
    EXPECT_FLOAT_EQ(text->getPositionY(), height - th - 40);
  }
}

}  // namespace
