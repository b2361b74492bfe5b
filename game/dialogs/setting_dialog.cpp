/*
 * Runs the settings popup: three on/off switches, entries that open other dialogs, a sign-in entry
 * that follows the account state and an optional entry that deletes the user's data. makeContent
 * wires everything while PopupBase::init runs, so showDeleteData has to be settled before init; it
 * governs the panel height, the layout parameter and the entry's visibility. The toggles start
 * from the value stored in Settings, not from what a switch shows. Sign-in, sign-out and delete
 * dialogs hold a reference to this one for their callbacks, since they can outlast it.
 */
#include "game/dialogs/setting_dialog.h"

#include <exception>

#include "app/settings.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/net/network_utils.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/cheat/easter_egg.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/scene/transitions.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "game/dialogs/about_dialog.h"
#include "game/dialogs/account_dialogs.h"
#include "game/dialogs/dialog_buttons.h"
#include "game/dialogs/home_scene_hook.h"
#include "game/dialogs/language_dialog.h"
#include "game/dialogs/message_dialogs.h"
#include "game/dialogs/switcher.h"
#include "game/social/account_store.h"
#include "framework/ui/feedback/feedback_dialog.h"
#include "game/dialogs/feedback_helper.h"
#include "platform/stats.h"

namespace {

constexpr float kFrameRise = 30;
constexpr float kContentDrop = 10;

}  // namespace

bool SettingDialog::init() {
  const float height = kHeight + (showDeleteData ? kDeleteEntryHeight : 0);
  if (!PopupBase::init({kWidth, height}, 0)) return false;
  if (frame) frame->setPositionY(frame->getPositionY() + kFrameRise);
  // The content hangs in the frame, so it ends 20 above its centred place on screen: 30 up with
  // the panel, 10 back down inside it.
  if (content) content->setPositionY(content->getPositionY() - kContentDrop);
  setTitle(zorva::L_STR("SETTING"));
  // The title is looked at when the timer fires, not now; it stays null when its layout could not
  // be built.
  scheduleOnce(
      [this](float) {
        if (title) zorva::EasterEggTrigger::startTrigger(title, kEasterEggTaps);
      },
      kEasterEggDelay, "delay_add_trigger");
  return true;
}

void SettingDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/setting_dialog.xml", {{"height", showDeleteData ? "100" : "0"}});
  if (!content) {
    engine::log("[Settings] layout/setting_dialog.xml cannot be built");
    return;
  }
  // Nothing here touches the settings dialog, so the handler captures nothing; the click is
  // counted even if no scene can take the form.
  onButtonClick(content, "btn_contactUs", [] {
    Stats::onEvent("Contact_us_click");
    engine::Scene* scene = zorva::popupTargetScene();
    if (!scene) return;
    if (auto* form = zorva::create<zorva::FeedbackDialog>(FeedbackHelper::shared()))
      scene->addChild(form, zorva::kPopupLocalZ);
  });

  // A tap on a row and a tap on its switch do the same: the dialog's handler replaces the
  // switch's own.
  struct Row {
    const char* button;
    const char* switcher;
    // Points at the member that keeps the found switch, so the toggle can slide it later.
    Switcher** remembered;
    bool on;
    void (SettingDialog::*toggle)();
  };
  const Row rows[] = {
      {"btn_sound", "switcher_sound", &soundSwitch, Settings::getBool(Settings::kSoundOn, true),
       &SettingDialog::toggleSound},
      {"btn_music", "switcher_music", &musicSwitch, Settings::isMusicOn(true), &SettingDialog::toggleMusic},
      {"btn_vibration", "switcher_vibration", &vibrationSwitch, Settings::getBool(Settings::kVibrationOn, true),
       &SettingDialog::toggleVibration},
  };
  for (const Row& row : rows) {
    *row.remembered = zorva::findChildById<Switcher>(content, row.switcher);
    // The starting state is set without the slide. The member pointer is copied into the closures
    // because `rows` is gone once makeContent returns. A missing switch leaves its member null,
    // and the row's button still toggles the setting.
    if (*row.remembered) {
      (*row.remembered)->setStatus(row.on, false);
      (*row.remembered)->setCallBack([this, t = row.toggle] { (this->*t)(); });
    }
    onButtonClick(content, row.button, [this, t = row.toggle] { (this->*t)(); });
  }
  onButtonClick(content, "btn_language", [this] { clickLanguageBtn(); });
  onButtonClick(content, "btn_about", [] { zorva::show<AboutDialog>(); });

  Stats::onEvent("Setting_show");
  initDeleteDataCallback();
  updateSignButton();
}

namespace {

// Slides the switch first, then stores the new value, then reports it.
void flip(Switcher* switcher, const char* key, const char* offEvent, const char* onEvent) {
  // A key that was never stored counts as on, so the first tap reads true, stores false and
  // reports the off event.
  const bool old = Settings::getBool(key, true);
  if (switcher) switcher->setStatus(!old, true);
  Settings::set(key, !old);
  Stats::onEvent(old ? offEvent : onEvent);
}

}  // namespace

void SettingDialog::toggleSound() { flip(soundSwitch, Settings::kSoundOn, "Setting_sound_off", "Setting_sound_on"); }

void SettingDialog::toggleVibration() {
  flip(vibrationSwitch, Settings::kVibrationOn, "Setting_vibrate_off", "Setting_vibrate_on");
}

void SettingDialog::toggleMusic() {
  // Through setMusicOn, so the background music stops or starts with the setting.
  const bool old = Settings::isMusicOn(true);
  if (musicSwitch) musicSwitch->setStatus(!old, true);
  Settings::setMusicOn(!old);
  Stats::onEvent(old ? "Setting_music_off" : "Setting_music_on");
}

void SettingDialog::clickLanguageBtn() { zorva::show<LanguageDialog>(); }

// Called once while the content is built and again each time a sign-in or sign-out dialog opened
// here leaves. Each run shows one of the two containers and replaces the click handler, so the
// `guest` value captured there matches the state on display.
void SettingDialog::updateSignButton() {
  auto* sign = zorva::findChildById<zorva::FlatButton>(content, "btn_sign");
  if (!sign) return;
  const bool guest = AccountStore::shared()->isGuest();
  if (engine::Node* in = zorva::findChildById(sign, "sign_in_container")) in->setVisible(guest);
  if (engine::Node* out = zorva::findChildById(sign, "sign_out_container")) out->setVisible(!guest);
  sign->setCallBack([this, guest] {
    if (!zorva::popupTargetScene()) return;
    zorva::DialogBase* shown = nullptr;
    if (guest)
      shown = zorva::show<SignInDialog>();
    else
      shown = zorva::show<SignOutDialog>();
    Stats::onEvent(guest ? "Setting_sign_in_click" : "Setting_sign_out_click");
    // The entry follows a sign-in or sign-out as soon as that dialog is gone. The settings
    // dialog may leave first (a language choice rebuilds the scene): the hook keeps it alive.
    if (shown) shown->setOnExitCallback([self = engine::RefPtr<SettingDialog>(this)] { self->updateSignButton(); });
  });
}

void SettingDialog::initDeleteDataCallback() {
  auto* entry = zorva::findChildById<zorva::FlatButton>(content, "btn_delete_data");
  if (!showDeleteData) {
    if (entry) entry->setVisible(false);
    if (engine::Node* line = zorva::findChildById(content, "delete_line")) line->setVisible(false);
  }
  if (!entry) return;
  entry->setCallBack([this] {
    engine::Scene* scene = zorva::popupTargetScene();
    if (!scene) return;
    auto* ask = zorva::create<DeleteDataDialog>(static_cast<int>(DeleteDataDialog::kWarning));
    if (!ask) return;
    scene->addChild(ask, zorva::kPopupLocalZ);
    // Any answer other than kConfirmed leaves the data alone. The counted reference keeps this
    // dialog alive as long as the question holds its callback, even if the dialog has left the
    // scene.
    ask->setCallback([self = engine::RefPtr<SettingDialog>(this)](int answer) {
      if (answer == DeleteDataDialog::kConfirmed) self->deleteData();
    });
  });
}

void SettingDialog::deleteData() {
  Stats::onEvent("Delete_data_confirm_click");
  zorva::exp::LoadingLayer::show("", 0);
  // The reply handler captures nothing, so it does not depend on this dialog still being there. A
  // refused request ends in the error dialog with the local data untouched.
  zorva::NetworkUtils::DELETE("user", [](bool ok, const std::string&) {
    if (!ok) {
      zorva::show<ErrorDialog>();
      zorva::exp::LoadingLayer::dismiss();
      Stats::onEvent("Delete_data_server_fail");
      return;
    }
    // Shared by both local failures, an exception while clearing and no way to start the home
    // scene; it takes the loading layer down itself, because no scene change will do it.
    const auto failed = [](const char* why) {
      engine::log("[Settings] deleting the local data failed: %s", why);
      zorva::exp::LoadingLayer::dismiss();
      zorva::Toast::show("Delete Data error");
      zorva::show<ErrorDialog>();
      Stats::onEvent("Delete_data_fail");
    };
    try {
      AccountStore::shared()->clearData();
    } catch (const std::exception& e) {
      failed(e.what());
      return;
    }
    Stats::onEvent("Delete_data_succes");
    // The loading layer goes with the old scene.
    engine::Scene* home = makeHomeScene();
    // A missing scene and a transition that cannot be created both leave `fade` null and end in
    // the same failure path.
    auto* fade = home ? zorva::TransitionCustom::create(home, "trans/fade_in") : nullptr;
    if (!fade) {
      failed("no home scene to start over at");
      return;
    }
    engine::Director::getInstance()->replaceScene(fade);
  });
}
