#pragma once
// "CONTINUE?": the popup a failed level opens before it ends. It offers a revive by rewarded
// video and counts five seconds down on a ring; a completed video revives the level in its
// scene (the unit decides how: the time-up revive or the bomb revive), the count running out or
// the close button leads to the fail dialog of the same failure.
//
// Exactly one of those ends it: the count stops while a finger holds the continue button and
// while the video runs, and once the dialog starts to close it hears no video outcome and counts
// no further. The close button shows after 2 s.
#include <string>

#include "game/dialogs/popup_base.h"
#include "game/social/ad_manager.h"

namespace engine {
class Label;
}

class CountDownDialog : public DialogWithHud {
 public:
  static constexpr float kWidth = 608, kHeight = 850;
  static constexpr float kSeconds = 5;
  static constexpr float kCloseHiddenSeconds = 2;
  static constexpr float kRaise = 67;

  std::string typeName() const override { return "CountDownDialog"; }

  // The fail mode of the board scene (0 time up, 1 bomb); opened through zorva::show(mode).
  bool init(int mode);
  using DialogWithHud::init;
  bool init() override;
  void makeContent() override;
  void update(float dt) override;
  void showExitAnimation() override;

  float getElapsed() const { return elapsed; }
  engine::Label* getCountLabel() const { return countLabel; }
  int getFailMode() const { return failMode; }

 private:
  kAdUnit reviveUnit() const { return failMode != 0 ? kAdBomb : kAdTimeout; }
  void onClose();
  void onContinue();
  void onVideo(kAdUnit unit, bool rewarded);
  // Closes and opens the fail dialog.
  void toFailDialog();

  float elapsed = 0;
  engine::Label* countLabel = nullptr;
  int failMode = 0;
  RewardedVideo video;
};
