/*
 * Drives the settings dialog with simulated taps and checks three things that must agree: the
 * value in Settings, the face the dialog shows, and the analytics event sent. Most tests open the
 * dialog through a helper that lets its entrance finish first, because taps are aimed at where
 * nodes come to rest. The easter egg tests skip that helper, since the moments right after opening
 * are what they measure. Sound effects are judged from the harness's audio log, and dialogs opened
 * from an entry are found by type among the scene's children.
 */
#include "game/dialogs/setting_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/launch/splash_scene.h"
#include "app/settings.h"
#include "app/sounds.h"
#include "engine/base/ref.h"
#include "engine/platform/file_system.h"
#include "engine/render/nine_slice_sprite.h"
#include "framework/ui/cheat/easter_egg.h"
#include "game/dialogs/about_dialog.h"
#include "game/dialogs/account_dialogs.h"
#include "game/dialogs/language_dialog.h"
#include "game/dialogs/switcher.h"
#include "framework/ui/feedback/feedback_dialog.h"
#include "game/dialogs/feedback_helper.h"
#include "settings_support.h"

namespace {

class SettingDialogTest : public settings_test::SettingsTest {
 protected:
  // Uses EXPECT because ASSERT macros need a void function, so a failed show comes back as null
  // and each caller must check the result before using it.
  SettingDialog* open() {
    auto* dialog = zorva::show<SettingDialog>();
    EXPECT_NE(dialog, nullptr);
    // Holding a reference keeps the dialog alive after it leaves the scene, so a test can still
    // ask for its parent once it has closed.
    if (dialog) kept.emplace_back(dialog);
    settleAnimations();
    return dialog;
  }
  // Looks only at the scene's direct children and returns the first whose dynamic type fits T, or
  // null when there is none. That lets one helper prove both that a dialog opened and that it has
  // gone.
  template <class T>
  T* shown() {
    for (engine::Node* child : scene->getChildren())
      if (auto* d = dynamic_cast<T*>(child)) return d;
    return nullptr;
  }
  // Counts over the whole audio log, which the tests here do not clear, so expected values are
  // running totals that include starts made before the dialog opened.
  int musicStarts() const {
    int n = 0;
    for (const auto& r : h.audio())
      if (r.op == "play" && r.file == Sounds::kBackgroundMusic) ++n;
    return n;
  }
  // Counts stop records whatever file they name, so a stop of anything else would raise the total
  // too.
  int musicStops() const {
    int n = 0;
    for (const auto& r : h.audio())
      if (r.op == "stop") ++n;
    return n;
  }
  std::vector<engine::RefPtr<SettingDialog>> kept;
};

TEST_F(SettingDialogTest, AFreshInstallShowsEverySwitchOnAndNoDeleteEntry) {
  SettingDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getPanelSize(), engine::Size(622, 930));
  for (Switcher* s : {dialog->getSoundSwitch(), dialog->getMusicSwitch(), dialog->getVibrationSwitch()}) {
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->getStatus());
  }
  EXPECT_FALSE(h.isShown(byId(dialog, "btn_delete_data")));
  EXPECT_FALSE(h.isShown(byId(dialog, "delete_line")));
  EXPECT_TRUE(sent("Setting_show"));

  // Only the close button closes it.
  h.pressBack();
  // A point near the screen corner, outside the 622 by 930 panel. Together with the back press
  // before it, this shows that neither way out dismisses the dialog.
  h.tap({10, 10});
  settleAnimations();
  ASSERT_EQ(dialog->getParent(), scene);
  h.tapNode(dialog->getFrame()->getChildByName("btn_close"));
  settleAnimations();
  EXPECT_EQ(dialog->getParent(), nullptr);
}

// The row and its switch both toggle: a tap on each returns the setting to where it was, and
// the switch follows the stored value.
TEST_F(SettingDialogTest, ARowAndItsSwitchEachToggleTheStoredSetting) {
  struct Case {
    const char* row;
    const char* key;
    // A pointer to the getter lets one loop read three different switches. It is resolved against
    // the open dialog on each pass.
    Switcher* (SettingDialog::*switcher)() const;
    const char* off;
    const char* on;
  };
  const Case cases[] = {
      {"btn_sound", Settings::kSoundOn, &SettingDialog::getSoundSwitch, "Setting_sound_off", "Setting_sound_on"},
      {"btn_music", Settings::kMusicOn, &SettingDialog::getMusicSwitch, "Setting_music_off", "Setting_music_on"},
      {"btn_vibration", Settings::kVibrationOn, &SettingDialog::getVibrationSwitch, "Setting_vibrate_off",
       "Setting_vibrate_on"},
  };
  // The music has to be playing before the music row is tapped, or there would be nothing to stop.
  // This is also the first of the two starts counted at the end.
  Sounds::playBackgroundMusic();
  SettingDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Switcher* s = (dialog->*c.switcher)();
    ASSERT_NE(s, nullptr);
    // Drops the events of opening and of earlier rows, so the exact list compared at the end of
    // the pass holds just this row's off and on.
    events.events.clear();
    // The row's own area left of its switch.
    engine::Node* row = byId(dialog, c.row);
    h.tap(row->convertToWorldSpace({20, row->getContentSize().height / 2}));
    // Gives the switch time to finish sliding, and any click mute time to run out, before the
    // second tap of the pass.
    h.advance(0.6f);
    // The fallback is the opposite of the expected value, so a toggle that stored nothing would
    // fail here. The check after the second tap does the same with false.
    EXPECT_FALSE(Settings::getBool(c.key, true));
    EXPECT_FALSE(s->getStatus());
    if (c.key == Settings::kMusicOn) {
      EXPECT_EQ(musicStops(), 1) << "music off stops the music at once";
    }
    h.tapNode(s);
    h.advance(0.6f);
    EXPECT_TRUE(Settings::getBool(c.key, false));
    EXPECT_TRUE(s->getStatus());
    EXPECT_EQ(eventNames(), (std::vector<std::string>{c.off, c.on}));
  }
  // Still one after all three rows: the music row stopped it once, and the sound and vibration
  // rows added no stop.
  EXPECT_EQ(musicStops(), 1);
  EXPECT_EQ(musicStarts(), 2) << "once at the start, once when turned back on";
}

TEST_F(SettingDialogTest, SwitchesShowTheStoredValues) {
  // Both values are stored before the dialog opens, and music is left alone, so the mix of off,
  // on, off shows that each switch reads its own key.
  Settings::set(Settings::kSoundOn, false);
  Settings::set(Settings::kVibrationOn, false);
  SettingDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->getSoundSwitch()->getStatus());
  EXPECT_TRUE(dialog->getMusicSwitch()->getStatus());
  EXPECT_FALSE(dialog->getVibrationSwitch()->getStatus());
  // Called directly instead of through a tap. It starts from the stored false, so one call must
  // store true and send the "on" event.
  dialog->toggleSound();
  EXPECT_TRUE(Settings::getBool(Settings::kSoundOn, false));
  EXPECT_TRUE(sent("Setting_sound_on"));
}

// Each entry opens its dialog above the settings, which stay open underneath.
TEST_F(SettingDialogTest, EntriesOpenTheirDialogsAboveTheSettings) {
  SettingDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  struct Case {
    const char* entry;
    // Wraps the typed search so that three unrelated dialog classes fit one table. It is called
    // after the tap, when the dialog should exist.
    std::function<zorva::DialogBase*()> opened;
  };
  const Case cases[] = {
      {"btn_language", [this] { return shown<LanguageDialog>(); }},
      {"btn_about", [this] { return shown<AboutDialog>(); }},
      {"btn_contactUs", [this] { return shown<zorva::FeedbackDialog>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    tapId(dialog, c.entry);
    zorva::DialogBase* opened = c.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_GT(opened->getLocalZOrder(), 0);
    // Taken off directly, without its own closing path, so the settings are uncovered again before
    // the next entry is tapped.
    opened->removeFromParent();
    h.advance(0.6f);
  }
  EXPECT_TRUE(sent("Contact_us_click"));
  EXPECT_EQ(dialog->getParent(), scene);
  EXPECT_FALSE(dialog->isDismissing());
}

// A guest sees the sign-in face and gets the sign-in dialog; once that has gone the entry is
// read again.
TEST_F(SettingDialogTest, TheSignEntryFollowsTheAccount) {
  SettingDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // The sign-in half depends on starting as a guest, so the test stops here if an account is
  // already loaded.
  ASSERT_TRUE(AccountStore::shared()->isGuest());
  EXPECT_TRUE(byId(dialog, "sign_in_container")->isVisible());
  EXPECT_FALSE(byId(dialog, "sign_out_container")->isVisible());
  tapId(dialog, "btn_sign");
  SignInDialog* signIn = shown<SignInDialog>();
  ASSERT_NE(signIn, nullptr);
  EXPECT_TRUE(sent("Setting_sign_in_click"));
  EXPECT_FALSE(Settings::getBool(Settings::kRedDotSignIn, true));
  // The player signs in while the sign-in dialog is open; when it has gone the entry shows
  // the sign-out face, and the next tap opens the sign-out dialog.
  AccountInfo signedIn;
  signedIn.token = "t0k";
  signedIn.type = AccountType::Facebook;
  // The account file holds the account's JSON packed as MessagePack. Writing it and then loading
  // it again changes the shared store without going through a real sign-in.
  const engine::Data bytes(nlohmann::json::to_msgpack(toJson(signedIn)));
  ASSERT_TRUE(engine::FileSystem::getInstance()->writeData(bytes, getAccountFile()));
  AccountStore::shared()->loadData();
  EXPECT_TRUE(byId(dialog, "sign_in_container")->isVisible()) << "not before the dialog has gone";
  // Closing the sign-in dialog is what makes the entry read the account again. The load above
  // changed the store but left the old face showing.
  tapId(signIn, "btn_close");
  settleAnimations();
  EXPECT_EQ(shown<SignInDialog>(), nullptr);
  EXPECT_FALSE(byId(dialog, "sign_in_container")->isVisible());
  EXPECT_TRUE(byId(dialog, "sign_out_container")->isVisible());
  h.advance(0.6f);
  tapId(dialog, "btn_sign");
  SignOutDialog* signOut = shown<SignOutDialog>();
  ASSERT_NE(signOut, nullptr);
  EXPECT_TRUE(sent("Setting_sign_out_click"));

  // Signing out starts over at a fresh home scene as a guest.
  settleAnimations();
  tapId(signOut, "btn_sign_out");
  h.settle();
  EXPECT_TRUE(sent("Sign_out_confirm"));
  EXPECT_TRUE(AccountStore::shared()->isGuest());
  EXPECT_NE(dynamic_cast<SplashScene*>(engine::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(SettingDialogTest, TheEasterEggIsArmedHalfASecondAfterOpening) {
  // Shown directly because open() lets animations run, and that time could carry the test past the
  // delay it wants to observe.
  SettingDialog* dialog = zorva::show<SettingDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isScheduled("delay_add_trigger"));
  EXPECT_EQ(zorva::EasterEggDetector::current(), nullptr);
  h.advance(0.6f);
  EXPECT_FALSE(dialog->isScheduled("delay_add_trigger"));
  EXPECT_NE(zorva::EasterEggDetector::current(), nullptr);
}

TEST_F(SettingDialogTest, ClosingAtOnceNeverArmsTheEasterEgg) {
  SettingDialog* dialog = zorva::show<SettingDialog>();
  ASSERT_NE(dialog, nullptr);
  h.step();
  dialog->dismiss();
  // One second is twice the delay, so a timer that had survived the dismissal would have fired by
  // now.
  h.advance(1.0f);
  EXPECT_EQ(zorva::EasterEggDetector::current(), nullptr);
}

}  // namespace
