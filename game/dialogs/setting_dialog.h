#pragma once
// The home scene's settings popup: switches for sound, music and vibration, the language
// chooser, the about page, the feedback form, a sign-in or sign-out entry that follows the
// account, and a delete-my-data entry that is hidden as the dialog is built. Ten taps on the
// title open the framework's easter egg. Only its close button closes it; the dialogs it opens
// leave it open underneath, and a language choice rebuilds the whole home scene with it.
//
// The home scene opens it with zorva::show<SettingDialog>(). GL thread only.
#include <string>

#include "game/dialogs/popup_base.h"

class Switcher;

class SettingDialog : public PopupBase {
 public:
  static constexpr float kWidth = 622;
  static constexpr float kHeight = 930;
  // The extra height of the delete-data entry.
  static constexpr float kDeleteEntryHeight = 100;
  static constexpr int kEasterEggTaps = 10;
  static constexpr float kEasterEggDelay = 0.5f;

  std::string typeName() const override { return "SettingDialog"; }

  bool init() override;
  void makeContent() override;

  // The sign-in face for a guest, the sign-out face for a signed-in player, and the handler
  // that opens the matching dialog; runs again when that dialog leaves the stage.
  void updateSignButton();
  void initDeleteDataCallback();
  // Each inverts its stored setting (default on), slides its switch and sends its event.
  void toggleSound();
  void toggleMusic();
  void toggleVibration();
  void clickLanguageBtn();

  Switcher* getSoundSwitch() const { return soundSwitch; }
  Switcher* getMusicSwitch() const { return musicSwitch; }
  Switcher* getVibrationSwitch() const { return vibrationSwitch; }

 protected:
  // Shows the delete-data entry and makes the panel taller; nothing in the game sets it.
  bool showDeleteData = false;

 private:
  using PopupBase::init;
  void deleteData();

  Switcher* musicSwitch = nullptr;
  Switcher* soundSwitch = nullptr;
  Switcher* vibrationSwitch = nullptr;
};
