#pragma once
// The question before leaving a level, in two forms. The give-up form (the pause menu's) tells
// its opener which button closed it through the int callback (kClickState) and sends one event
// per press; the retry form acts on the running level by itself (yes restarts it, no gives it
// up), has no close button and sends no event. Both are titled with the level number (the
// hidden level has no title) and show the progress the player would lose past 10 %.
#include <string>

#include "game/dialogs/popup_base.h"

class GiveUpDialog : public PopupBase {
 public:
  enum kClickState { kClickYes = 1, kClickNo = 2, kClickClose = 3 };
  static constexpr float kWidth = 622, kHeight = 495;
  static constexpr float kRaise = 88;
  // The progress line shows from this share on.
  static constexpr int kProgressShownFrom = 11;

  std::string typeName() const override { return "GiveUpDialog"; }

  // Made through zorva::create<GiveUpDialog>(retry); the opener adds it to the scene.
  virtual bool init(bool retry);
  // "Pause_exit_yes", "Pause_exit_no", "Pause_exit_close"; empty for any other value.
  virtual std::string getEventString(int state) const;
  void makeContent() override;

  bool isRetry() const { return retry; }

 private:
  using PopupBase::init;
  void answer(kClickState state);

  bool retry = false;
};
