#include "framework/ui/button/click_sound.h"

namespace zorva {

namespace {

ClickSoundPlayer& installed() {
  static ClickSoundPlayer player = nullptr;
  return player;
}

}  // namespace

void setClickSoundPlayer(ClickSoundPlayer play) { installed() = play; }

void playClickSound() {
  if (installed()) installed()();
}

}  // namespace zorva
