#pragma once
// The pause menu of the level scenes: three on/off settings (sound, music, vibration) each
// toggled by its row or its switch, the app version, how-to-play, restart, exit (after the
// give-up question) and continue. The back key closes it; the scene that opened it resumes when
// it leaves the stage.
//
// The how-to-play dialogs live above this module, so they come in through an opener the game
// installs at launch; without one the button logs and the menu stays.
#include <functional>
#include <string>

#include "game/dialogs/popup_base.h"

class Switcher;

class MenuDialog : public DialogWithHud {
 public:
  static constexpr float kWidth = 622, kHeight = 860;
  static constexpr uint8_t kDimOpacity = 230;
  static constexpr float kRaise = 34;

  // Opens the how-to-play dialog of the running level scene on the running scene and answers it
  // (null when none opened); its int callback is the menu's to set.
  using HowToPlayOpener = std::function<zorva::DialogBase*()>;
  static void setHowToPlayOpener(HowToPlayOpener opener);

  std::string typeName() const override { return "MenuDialog"; }

  using DialogWithHud::init;
  bool init() override;
  void makeContent() override;

  void toggleSound();
  void toggleMusic();
  void toggleVibration();
  void showGiveUpDialog();

  Switcher* getSoundSwitcher() const { return soundSwitcher; }
  Switcher* getMusicSwitcher() const { return musicSwitcher; }
  Switcher* getVibrationSwitcher() const { return vibrationSwitcher; }

 private:
  void showHowToPlay();
  void restartLevel();

  Switcher* musicSwitcher = nullptr;
  Switcher* soundSwitcher = nullptr;
  Switcher* vibrationSwitcher = nullptr;
};
