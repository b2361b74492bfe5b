// The finished world's picture, and the hidden delete-data entry of the settings with its
// two-page question and the server's answer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/base/ref.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/test/http_server.h"
#include "framework/services/config/deployment.h"
#include "game/dialogs/account_dialogs.h"
#include "game/dialogs/finished_world_dialog.h"
#include "game/dialogs/message_dialogs.h"
#include "game/dialogs/setting_dialog.h"
#include "game/play/world_data.h"
#include "settings_support.h"

namespace {

class FinishedWorldTest : public settings_test::SettingsTest {};

TEST_F(FinishedWorldTest, ShowsTheWorldsPictureAndATapOutsideClosesIt) {
  WorldManager* worlds = WorldManager::shared();
  ASSERT_NE(worlds, nullptr);
  ASSERT_FALSE(worlds->getWorlds().empty());
  WorldData* first = worlds->getWorlds().at(0);
  // Pins the index, because the picture's file number is one higher: index 0 goes with
  // worlds/1.webp below.
  ASSERT_EQ(first->getIndex(), 0);
  auto* dialog = zorva::show<FinshedWorldDialog>(first);
  ASSERT_NE(dialog, nullptr);
  // Holds a reference of its own, so the dialog can still be asked for its parent after it has
  // closed and the scene has let go of it.
  const engine::RefPtr<FinshedWorldDialog> keep(dialog);
  settleAnimations();
  auto* pic = byId<engine::Sprite>(dialog, "pic");
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->getResourceName(), "worlds/1.webp");
  EXPECT_FLOAT_EQ(pic->getScale(), FinshedWorldDialog::kPictureScale);
  EXPECT_EQ(dialog->getContentSize(), engine::Size(66, 66));
  EXPECT_EQ(dialog->getOpacity(), 0);

  h.tapNode(pic);  // on the picture: stays
  settleAnimations();
  ASSERT_EQ(dialog->getParent(), scene);
  h.tap({40, 40});
  settleAnimations();
  EXPECT_EQ(dialog->getParent(), nullptr);
}

// The settings as built never show the entry; this one does, to reach the flow behind it.
class SettingsWithDelete : public SettingDialog {
 public:
  // The flag has to be set before the base init runs, so that the panel is laid out with the entry
  // and its extra height from the start.
  bool init() override {
    showDeleteData = true;
    return SettingDialog::init();
  }
};

// Opens the settings with the delete entry against a local HTTP server whose reply each test can
// choose. The server counts the delete requests, which lets a test tell a cancelled question from
// a confirmed one.
class DeleteDataTest : public settings_test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The base address ends in "/api/", and the route below answers "/api/user". The address and
    // the handler are in place before the settings open.
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    h.http().on("DELETE", "/api/user", [this](const engine::test::Request&) {
      ++deletes;
      // The status is read when a request arrives, not when the handler is registered, so a test
      // can still switch it to 500 after SetUp.
      return engine::test::Reply(status.load(), "{}");
    });
    settings = zorva::show<SettingsWithDelete>();
    ASSERT_NE(settings, nullptr);
    // Keeps the settings alive when the scene changes; the confirming test asks for their parent
    // after that.
    kept = settings;
    settleAnimations();
  }
  template <class T>
  std::vector<T*> shown() {
    // Looks only at the scene's direct children and keeps their order, so the last entry is the
    // one added last among equals. Dialogs nested deeper are not found.
    std::vector<T*> out;
    for (engine::Node* child : scene->getChildren())
      if (auto* d = dynamic_cast<T*>(child)) out.push_back(d);
    return out;
  }
  // The top page of the question.
  DeleteDataDialog* page() {
    // The second page is added while the first is still there, so the last one found is the page
    // to tap. Without a question on screen the result is null.
    const auto pages = shown<DeleteDataDialog>();
    return pages.empty() ? nullptr : pages.back();
  }

  // Atomic, so that the server's handler may read the status and raise the count from a different
  // thread than the one the test runs on.
  std::atomic<int> status{200};
  std::atomic<int> deletes{0};
  SettingsWithDelete* settings = nullptr;
  engine::RefPtr<SettingDialog> kept;
};

TEST_F(DeleteDataTest, TheEntryShowsOnlyWhenAskedForAndMakesThePanelTaller) {
  EXPECT_EQ(settings->getPanelSize(), engine::Size(622, 1030));
  EXPECT_TRUE(h.isShown(byId(settings, "btn_delete_data")));
  EXPECT_TRUE(h.isShown(byId(settings, "delete_line")));
}

TEST_F(DeleteDataTest, CancellingOnEitherPageDeletesNothing) {
  // The first round cancels on page one, the second goes on to page two and cancels there.
  for (bool secondPage : {false, true}) {
    SCOPED_TRACE(secondPage);
    // Events are dropped at the start of each round; otherwise the second round could pass or fail
    // on names recorded in the first.
    events.events.clear();
    tapId(settings, "btn_delete_data");
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(sent("Delete_data_dialog_show"));
    if (secondPage) {
      tapId(page(), "btn_yes");
      settleAnimations();
      // The first page stays underneath the second, hence two. Cancelling on the second has to
      // remove both.
      ASSERT_EQ(shown<DeleteDataDialog>().size(), 2u);
      EXPECT_EQ(page()->getStyle(), DeleteDataDialog::kConfirm);
      EXPECT_TRUE(sent("Delete_data_confirm_dialog_show"));
    }
    tapId(page(), "btn_cancel");
    settleAnimations();
    EXPECT_TRUE(shown<DeleteDataDialog>().empty()) << "both pages are gone";
    EXPECT_TRUE(sent(secondPage ? "Delete_data_confirm_close_click" : "Delete_data_close_click"));
    EXPECT_FALSE(sent("Delete_data_confirm_click"));
    // Waits before the next round taps the same settings button again, since buttons ignore
    // presses for a short while after one.
    h.advance(0.6f);
  }
  // Gives a request sent by mistake time to reach the server before the count is read.
  h.settle();
  EXPECT_EQ(deletes.load(), 0);
}

TEST_F(DeleteDataTest, ConfirmingTwiceDeletesOnTheServerAndStartsOverAtHome) {
  engine::Scene* before = engine::Director::getInstance()->getRunningScene();
  // A value other than the default 0, so the wipe can be seen: afterwards the key reads 0 again.
  Settings::set(Settings::kRateUsShownCount, 9);
  tapId(settings, "btn_delete_data");
  tapId(page(), "btn_yes");
  settleAnimations();
  tapId(page(), "btn_yes");
  EXPECT_TRUE(sent("Delete_data_confirm_click"));
  // The request is answered asynchronously, so the test runs frames until the success event
  // appears instead of waiting a fixed time.
  ASSERT_TRUE(h.runUntil([&] { return sent("Delete_data_succes"); }));
  h.settle();
  EXPECT_EQ(deletes.load(), 1);
  EXPECT_EQ(Settings::getInt(Settings::kRateUsShownCount, 0), 0) << "the local data is wiped";
  EXPECT_NE(engine::Director::getInstance()->getRunningScene(), before);
  EXPECT_EQ(settings->getParent(), nullptr);
}

TEST_F(DeleteDataTest, AServerRefusalShowsTheErrorAndKeepsEverything) {
  // Set before the confirming tap, so the request is answered with a server error.
  status = 500;
  Settings::set(Settings::kRateUsShownCount, 9);
  tapId(settings, "btn_delete_data");
  tapId(page(), "btn_yes");
  settleAnimations();
  tapId(page(), "btn_yes");
  ASSERT_TRUE(h.runUntil([&] { return sent("Delete_data_server_fail"); }));
  EXPECT_FALSE(shown<ErrorDialog>().empty());
  // The count of 9 is still stored and the settings are still on the scene: local data is wiped
  // only after the server has agreed, not when the user confirms.
  EXPECT_EQ(Settings::getInt(Settings::kRateUsShownCount, 0), 9);
  EXPECT_EQ(settings->getParent(), scene);
}

}  // namespace
