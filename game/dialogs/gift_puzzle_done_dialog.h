#pragma once
// The result of a won hidden level: the level-complete dialog without the world picture. It
// shows "HIDDEN LEVEL", the stars, the coins and the lucky-spin bar only; no piece is earned, no
// chapter map follows, and continuing starts another hidden level.
#include "game/dialogs/done_dialog.h"

class GiftPuzzleDoneDialog : public DoneDialog {
 public:
  std::string typeName() const override { return "GiftPuzzleDoneDialog"; }

  void makeContent() override;
  void initPuzzleDoneData() override;
  void initGiftProgress() override;
  // The progress page does not slide to a picture page.
  void playChangeProgressAnim(float delay) override;
  void updateJigsawProgress(float delay) override;
};
