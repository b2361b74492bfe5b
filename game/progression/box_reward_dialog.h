#pragma once
// One box that opens on up to four reward items, offered as they are or twice over for a
// rewarded video (unit 0: no video). The items are credited on the claim, the doubled ones
// only for this dialog's own video request; one claim, after which every touch is held. The
// callback receives 1 after the claim. A list longer than four items is cut to four.
#include <functional>
#include <string>
#include <vector>

#include "framework/ui/dialog/dialog_base.h"
#include "game/progression/virtual_item.h"
#include "game/social/ad_manager.h"

namespace engine {
class Label;
}
namespace zorva {
class SpineAnimation;
}

// Lets a box skeleton's opening drive what follows it: "loop_show" loops `light` on track 2 and
// throws the box stars into `host` at the box plus (0, 170), "sound_show" plays the box sound,
// "label_show" calls showLabels. It replaces the skeleton's event listener.
void followBoxOpening(zorva::SpineAnimation* box, engine::Node* host, const std::string& light,
                      std::function<void()> showLabels);

class BoxRewardDialog : public zorva::DialogBase {
 public:
  enum BoxType { kNormal = 0, kGift = 1, kRed = 2 };
  static constexpr int kMaxItems = 4;

  using zorva::DialogBase::init;
  std::string typeName() const override { return "BoxRewardDialog"; }
  bool init(kAdUnit unit, const std::vector<RewardItem>& items, BoxType type);
  void makeContent() override;
  void showExitAnimation() override;

  // The box type's open animation followed by the item count ("gift_open_3").
  std::string getAnimationName() const;
  void playAnimOpen();
  void initSpineAnimation() { playAnimOpen(); }
  void showRewardsLabel();
  void claimRewards(bool doubled);

  bool isClaimed() const { return claimed_; }
  const std::vector<engine::Label*>& getLabels() const { return labels_; }

 private:
  kAdUnit unit_ = kAdUnitNone;
  BoxType type_ = kNormal;
  std::vector<RewardItem> items_;
  std::vector<engine::Label*> labels_;
  engine::Node* box_ = nullptr;
  bool claimed_ = false;
  RewardedVideo video_;
};
