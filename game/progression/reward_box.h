#pragma once
// Rewards packed in an animated box. RewardBoxItem is one box that pops in, jumps, opens and
// reveals up to three items; its owner drives it and pays its items. The tables give the item
// positions by item count; a list longer than a table is cut to it.
#include <functional>
#include <string>
#include <vector>

#include "engine/math/geometry.h"
#include "engine/scene/node.h"
#include "game/progression/virtual_item.h"

namespace zorva {
class FlatButton;
class SpineAnimation;
}  // namespace zorva
namespace engine {
class Sprite;
}

// The picture of an item kind ("img_coins" ...); "" for a kind without one.
std::string spineRewardItemName(VirtualItemType type);
// "%d" for coins, "x%d" for the others.
std::string rewardAmountText(const RewardItem& item);
// The widget's position of item i of n (points from the widget's centre).
engine::Vec2 rewardBoxItemPosition(int n, int i);

class RewardBoxItem : public engine::Node {
 public:
  static constexpr int kMaxItems = 3;
  std::string typeName() const override { return "RewardBoxItem"; }
  bool init() override;
  void setBtnCallback(std::function<void()> fn);
  void setCliamBtnAd();
  void showOpenBtn(bool show);
  void playAnimAppear(float delay);
  void playAnimRewardIn(float delay);
  void playAnimStatic();
  void playAnimClose();
  void playAnimJump();
  void playAnimOpen();
  void showRewardLabel();
  void showBoxCollectAnim();
  void clearShowIcon() { shownIcons_.clear(); }

  void setItems(std::vector<RewardItem> items);
  const std::vector<RewardItem>& getItems() const { return items_; }
  const std::vector<engine::Sprite*>& getShownIcons() const { return shownIcons_; }
  zorva::FlatButton* getOpenButton() const { return openButton_; }
  bool isOpened() const { return opened_; }

 private:
  void play(const std::string& name, bool loop, int track = 1);
  zorva::SpineAnimation* box_ = nullptr;
  zorva::FlatButton* openButton_ = nullptr;
  zorva::FlatButton* tapArea_ = nullptr;
  std::vector<RewardItem> items_;
  std::vector<engine::Sprite*> shownIcons_;
  bool opened_ = false;
};
