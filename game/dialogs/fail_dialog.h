#pragma once
// "REVIVE": the last offer after a failed level, opened by the revive countdown with the same
// failure. A revive costs 100 coins (too few: the coin counter shakes and nothing is spent);
// the close button records the failure and restarts the level. Past 10 % of the board cleared
// (on OS versions above 27) it says how far the player got. Players short of coins get the
// rewarded coin button below the panel, which pays by itself.
//
// The dialog asks for no video of its own, so it takes no video reward.
#include <string>

#include "game/dialogs/popup_base.h"

class FailDialog : public DialogWithHud {
 public:
  static constexpr float kWidth = 622, kHeight = 486;
  static constexpr int kRevivePrice = 100;
  static constexpr int kProgressShownAbove = 10;
  static constexpr int kProgressOsAbove = 27;
  static constexpr float kRaise = 34;

  std::string typeName() const override { return "FailDialog"; }

  // The fail mode (0 time up, 1 bomb); opened through zorva::show(mode).
  bool init(int mode);
  using DialogWithHud::init;
  bool init() override;
  void makeContent() override;
  void showExitAnimation() override;

  int getFailMode() const { return failMode; }

 private:
  void onRevive();
  void onClose();

  int failMode = 0;
};
