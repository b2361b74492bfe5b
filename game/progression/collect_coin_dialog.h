#pragma once
// The collect dialog: how most rewards are paid out where the player sees them. It shows one to
// four reward rows (an item's icon and its amount) and a CLAIM button. The items are credited to
// the item store the moment the rows are built, before the player presses anything, so closing
// the dialog, leaving the screen or a kill never loses or repeats a reward. GL thread only.
#include <map>
#include <vector>

#include "engine/scene/node.h"
#include "framework/ui/dialog/dialog_base.h"
#include "game/progression/virtual_item.h"

namespace zorva {
class FlatButton;
}

// One row of the collect dialog: the layout "layout/collect_item.xml" with the parameters "icon"
// (the item's picture) and "amount" (the count in decimal).
class CollectItem : public engine::Node {
 public:
  using engine::Node::init;
  std::string typeName() const override { return "CollectItem"; }
  // False when the row's layout cannot be built.
  bool init(VirtualItemType type, int n);
};

class CollectCoinDialog : public zorva::DialogBase {
 public:
  // The callback's result when CLAIM is pressed.
  static constexpr int kClaimed = 1;
  static constexpr uint8_t kDimOpacity = 238;

  using zorva::DialogBase::init;
  std::string typeName() const override { return "CollectCoinDialog"; }

  // n coins.
  bool init(int n, EventWay way);
  // n coins the caller has credited already: the rows only show them.
  bool init(int n, EventWay way, bool alreadyCredited);
  // A count for each item kind, indexed by kind; kinds with a count of 0 or less get no row.
  bool init(const std::vector<int>& counts, EventWay way);
  // The rows, the credit, the sound and the CLAIM button.
  void makeContent() override;

  // The picture of an item kind's row; null for the kinds no reward pays this way (the jigsaw
  // kind and iq times).
  static const char* itemIcon(VirtualItemType type);
  // Where the row of entry i of n sits, from the content's centre.
  static engine::Vec2 rowPosition(int i, int n);

  const std::map<VirtualItemType, int>& getItems() const { return items_; }
  zorva::FlatButton* getClaimButton() const { return claim_; }

 private:
  void claim();

  std::map<VirtualItemType, int> items_;
  EventWay way_ = kWayNone;
  bool credited_ = false;
  zorva::FlatButton* claim_ = nullptr;
};

// Shows a collect dialog for n coins on the running scene (or the incoming one of a transition),
// above the other popups; null when there is no scene to show it on.
CollectCoinDialog* showCollectAnimation(int n, EventWay way);
// The same for n coins credited already (a reward paid where it was earned, shown afterwards).
CollectCoinDialog* showCollectedCoins(int n, EventWay way);
// The same for a count of each item kind, indexed by kind.
CollectCoinDialog* showCollectAnimation(const std::vector<int>& counts, EventWay way);
