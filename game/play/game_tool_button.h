#pragma once
// A tool button of the board's bottom bar (change, hints, refresh, wand): a flat button with the
// tool's icon and a badge showing how many of the tool the player holds, a plus while none. It
// listens to the item store while on stage, so the badge follows every gain and spend.
#include "framework/ui/button/flat_button.h"
#include "game/progression/virtual_item.h"

namespace engine {
class Label;
class NineSliceSprite;
class Sprite;
}  // namespace engine

class GameToolButton : public zorva::FlatButton, public CoinListener {
 public:
  using zorva::FlatButton::init;
  std::string typeName() const override { return "GameToolButton"; }

  // The tool's icons; false for an item type that is not one of the four tools.
  virtual bool init(VirtualItemType type);
  void onEnter() override;
  void onExit() override;
  void onVirtualItemChanged(VirtualItemType type) override;

  // The icon's attention pulses.
  void runTipAnimation();
  // The icon's bounce when an item flies into the button.
  void runGetAnimation();
  void showCount();
  void hideCount();
  // The type's normal icon again, with no pressed icon.
  void resetIcon();
  // The dark cover of a tool that has nothing to do; made once and reused.
  void maskTool();
  void removeCountIcon();

  VirtualItemType getItemType() const { return itemType_; }
  engine::Label* countLabel() const { return countLabel_; }
  engine::NineSliceSprite* countBadge() const { return countBadge_; }
  engine::Sprite* plusIcon() const { return plusIcon_; }
  engine::Sprite* maskSprite() const { return maskSprite_; }

  // The icon and pressed icon of a tool; null for any other item type.
  static const char* iconOf(VirtualItemType type);
  static const char* clickIconOf(VirtualItemType type);

 protected:
  void onPressStateChangedToNormal() override { FlatButton::onPressStateChangedToNormal(); }
  void onPressStateChangedToPressed() override { FlatButton::onPressStateChangedToPressed(); }

 private:
  engine::Label* countLabel_ = nullptr;  // child of the badge
  engine::NineSliceSprite* countBadge_ = nullptr;
  engine::Sprite* plusIcon_ = nullptr;
  engine::Sprite* maskSprite_ = nullptr;
  VirtualItemType itemType_ = kCoins;
  bool listening_ = false;
};
