#pragma once
// The coin counter at the top of the game's screens and of the popups that carry one. It shows
// the item store's coin count: it counts up when coins arrive and drops at once when they are
// spent, pulses when a reward lands, shakes when a purchase fails for lack of coins, and is the
// point coin fly-ins aim at.
//
// Every live counter hears every item change. The most recently made one that is still alive is
// the current one (a popup's counter while the popup is open, the screen's again afterwards); a
// spend the store refuses shakes that one. GL thread only.
#include "engine/math/geometry.h"
#include "framework/ui/button/flat_button.h"
#include "game/progression/virtual_item.h"

namespace zorva {
class ScoreController;
}

class CoinHud : public zorva::FlatButton, public CoinListener {
 public:
  static CoinHud* create();
  CoinHud();
  ~CoinHud() override;
  CoinHud(const CoinHud&) = delete;
  CoinHud& operator=(const CoinHud&) = delete;

  using zorva::FlatButton::init;
  bool init() override;
  std::string typeName() const override { return "CoinHud"; }

  // The most recently constructed counter still alive, or null.
  static CoinHud* getCurrent();

  void showCollectAnim();
  void showNotEnoughAnimation();
  // The centre in world coordinates (of the visible size while the counter has no size).
  engine::Vec2 getWorldPosition() const;

  void onVirtualItemChanged(VirtualItemType type) override;

  // The counter carries the tag kTag. In a shop it and its descendants draw at global z 600 (0
  // outside); it has no plus icon, so showPlusIcon does nothing.
  static constexpr int kTag = 9;
  void setInShop(bool inShop);
  void showPlusIcon(bool, bool) {}

  zorva::ScoreController* getNumberAnimator() const { return animator_; }

 protected:
  void ensureClickMask() override;

 private:
  engine::Node* background_ = nullptr;
  zorva::ScoreController* animator_ = nullptr;
};
