#pragma once
// The lucky-spin wheel: eight prize sectors on a disc that the player spins, a free spin and
// then one spin paid by a rewarded video (unit 20); opened from the map's wheel button only the
// video spin. The rules (weights, stop angle, prizes) are in game/progression/lucky_spin.h.
//
// A spin's prize is credited the moment its sector is drawn: the collect dialog opens then,
// hidden, and shows itself when the disc stops, so leaving or a kill in the middle of a spin loses
// nothing and pays nothing twice. A second press while a spin runs does nothing. Its opener
// learns of its end only through the node's on-exit hook. GL thread only.
#include <vector>

#include "framework/ui/dialog/dialog_base.h"
#include "game/dialogs/popup_base.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/progression/virtual_item.h"
#include "game/social/ad_manager.h"

namespace engine {
class Sprite;
}
namespace zorva {
class FlatButton;
class ShallowTouches;
class SpineAnimation;
}  // namespace zorva

class TurntableDialog : public zorva::DialogBase {
 public:
  using zorva::DialogBase::init;
  std::string typeName() const override { return "TurntableDialog"; }
  // freeSpin: the level-complete dialog's wheel, which starts with the free spin; false: only
  // the video spin. False when the layout cannot be built.
  bool init(bool freeSpin);
  void makeContent() override;
  void showEnterAnimation(float delay) override;
  void onExit() override;
  bool hasFreeSpin() const { return !openedFromMap; }

  // The spin button's state: the video spin once the free one is used.
  void updateUI();
  void randRewards();
  void randomAnswer();
  // The absolute rotation at which the disc stops for selectedIndex.
  float getTargetAngle();
  // One spin; false (nothing started) while a spin runs.
  bool startLottery();
  void stopLottery();

  // The wheel open on the running scene, or null.
  static TurntableDialog* getCurrent();

  int getSelectedIndex() const { return selectedIndex; }
  int getSpinIndex() const { return spinIndex; }
  bool isSpinning() const { return spinning_; }
  const std::vector<RewardItem>& getRewards() const { return rewards; }

 private:
  void onSpinClick();
  void showSelectLight();
  // The key that turns on the disc as it speeds up, left there invisible.
  void showKeyAnim();
  void initReward();
  void initLights(engine::Node* parent, int count, float radius, float dy, std::vector<engine::Sprite*>& out);
  static void showRunningLightAnim(const std::vector<engine::Sprite*>& lights);
  static void showStopLightAnim(const std::vector<engine::Sprite*>& lights);

  int selectedIndex = -1;
  int spinIndex = 0;
  bool openedFromMap = false;
  bool spinning_ = false;
  engine::Node* spinBg = nullptr;
  engine::Node* centerFace = nullptr;
  engine::Node* spinBoard = nullptr;
  engine::Sprite* selectLight = nullptr;
  zorva::SpineAnimation* pointer = nullptr;
  zorva::ShallowTouches* touchBlocker = nullptr;
  zorva::FlatButton* spinButton_ = nullptr;
  zorva::FlatButton* infoButton_ = nullptr;
  std::vector<RewardItem> rewards;
  std::vector<engine::Sprite*> outsideLights;
  std::vector<engine::Sprite*> insideLights;
  engine::RefPtr<CollectCoinDialog> prize_;  // opened hidden at the draw, shown at the stop
  float stopAngle_ = 0;
  RewardedVideo video_;
  bool sheetHeld_ = false;  // "res/turntable", from init until the wheel leaves
};

// The wheel's information popup.
class TurntableDescDialog : public PopupBase {
 public:
  using PopupBase::init;
  std::string typeName() const override { return "TurntableDescDialog"; }
  bool init();
  void makeContent() override;
};
