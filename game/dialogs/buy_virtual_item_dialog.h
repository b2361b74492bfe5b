#pragma once
// The buy-tool dialog: opened when the player uses a tool with none left. It offers three of the
// tool for 300 coins or one for a rewarded video; either way the tool is credited at once, its
// icon flies from the dialog to the scene's tool button, and the dialog closes. Too few coins
// shake the dialog's own coin counter and spend nothing; the dialog stays.
//
// The dialog pays only for the video it asked for itself, once, and stops listening when it
// starts to close. GL thread only.
#include <string>

#include "game/dialogs/popup_base.h"
#include "game/progression/virtual_item.h"
#include "game/social/ad_manager.h"

namespace engine {
class Sprite;
}
namespace zorva {
class FlatButton;
}

class BuyVirtualItemDialog : public DialogWithHud {
 public:
  static constexpr int kToolsForCoins = 3;
  static constexpr int kToolsForVideo = 1;

  // The stable entry for every caller: the dialog of that tool on the running scene, or null.
  static BuyVirtualItemDialog* show(VirtualItemType type);

  using DialogWithHud::init;
  std::string typeName() const override { return "BuyVirtualItemDialog"; }
  bool init(VirtualItemType type);
  void makeContent() override;
  void showExitAnimation() override;

  // The per-tool table: the title key, the price in coins, the video unit and the analytics
  // event of the dialog's opening. Outside the four tools: "", 0, unit 6 and no event.
  static std::string titleKey(VirtualItemType type);
  static int price(VirtualItemType type);
  static kAdUnit adUnit(VirtualItemType type);
  static const char* shownEvent(VirtualItemType type);
  static const char* toolIcon(VirtualItemType type);

  VirtualItemType getType() const { return type_; }
  kAdUnit getAdUnit() const { return adUnit(type_); }
  // A video of the dialog's own unit earned its reward: one tool flies in and the dialog closes.
  // Any other unit changes nothing.
  void onRewardReceived(kAdUnit unit);

 private:
  void buy();
  void watchVideo();

  VirtualItemType type_ = kChange;
  engine::Sprite* videoIcon_ = nullptr;  // "tool_name1"
  engine::Sprite* coinsIcon_ = nullptr;  // "tool_name2"
  RewardedVideo video_;
};
