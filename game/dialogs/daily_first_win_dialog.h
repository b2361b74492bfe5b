#pragma once
// The daily first win's gift box, between a won level and its level-complete dialog: three
// rewards, all taken by watching a rewarded video (unit 24), or forgone by closing. Today's gift
// counts as used as soon as the dialog is built. The rewards are credited the moment the video
// completes (the collect dialog opens and credits), once, and only for this dialog's own request.
// The opener goes on from the node's on-exit hook. GL thread only.
#include <functional>
#include <vector>

#include "framework/ui/dialog/dialog_base.h"
#include "game/progression/virtual_item.h"
#include "game/social/ad_manager.h"

namespace zorva {
class SpineAnimation;
}

class DailyFirstWinDialog : public zorva::DialogBase {
 public:
  // Label positions of the three rewards, relative to the box.
  static constexpr float kLabelX[3] = {-145, 145, 0};
  static constexpr float kLabelY[3] = {210, 210, 340};

  std::string typeName() const override { return "DailyFirstWinDialog"; }
  // Whether a won level now offers the box (settings, progress and the clock).
  static bool isReady();

  // False when the layout cannot be built.
  bool init(float delay = 0) override;
  void makeContent() override;
  void onExit() override;
  // Reports the three rewards: credited, then shown by the collect dialog.
  void claimReward();
  const std::vector<RewardItem>& getRewards() const { return rewards; }

 private:
  void showRewardsLabel();

  std::vector<RewardItem> rewards;
  engine::Node* box_ = nullptr;
  zorva::SpineAnimation* boxSpine = nullptr;
  bool claimed_ = false;
  RewardedVideo video_;
};

// Opens the box on the running scene when it is ready; null, opening nothing, when it is not
// ready or cannot be opened. The caller goes on from the box's on-exit hook.
DailyFirstWinDialog* showDailyFirstWin();
// The same, calling `then` when the box leaves; false when no box was opened.
bool showDailyFirstWinBefore(std::function<void()> then);
