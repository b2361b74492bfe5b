#pragma once
// A scroll view that stacks its items: vertical lists from the top of the inner container
// (top padding, item, item margin, item, ..., bottom padding), horizontal lists from the left.
// Across the stacking direction the gravity places each item (centred by default). Every
// widget that enters the inner container is an item (appended, or where insertItem puts it);
// other nodes stay where they are put. The container becomes the padded sum of the items (at
// least the window) and keeps its top.
//
// Layout is lazy: adding or removing items, padding, margin, gravity, direction or size
// changes mark it due; it runs at the next visit, before any jump or scroll, before the inner
// container's size or position is read, and at a touch.
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/ui/scroll_view.h"

namespace engine::ui {

class ListView : public ScrollView {
 public:
  using Gravity = LinearLayoutParameter::Gravity;

  static ListView* create();
  // A vertical scroll view without items.
  bool init() override;
  std::string typeName() const override { return "ListView"; }
  // items=<n> itemMargin=<m>
  void describe(Describer& out) const override;

  void pushBackItem(Widget* item);
  // index is brought into 0 … number of items.
  void insertItem(Widget* item, ssize_t index);
  void removeItem(ssize_t index);
  void removeLastItem();
  void removeAllItems();
  // Null outside the list.
  Widget* getItem(ssize_t index) const;
  const std::vector<Widget*>& getItems() const { return items_; }
  // −1 when not an item.
  ssize_t getIndex(const Widget* item) const;

  void setItemMargin(float margin);
  float getItemMargin() const { return itemMargin_; }
  // None centres the items across the list.
  void setGravity(Gravity gravity);
  Gravity getGravity() const { return gravity_; }
  void setPadding(float left, float top, float right, float bottom);
  const Margin& getPadding() const { return padding_; }
  void setDirection(Direction direction) override;

  // Puts the point `itemAnchor` of the item (fractions of its box) at the window point
  // positionRatioInView × window, as far as the container's travel allows.
  void jumpToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchor);
  // The same as an attenuated automatic scroll.
  void scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchor, float seconds);

  // The layout, only when due.
  void layoutNow() { layoutIfDirty(); }
  // The layout, now.
  void doLayout() override;

 protected:
  // Gives the item its linear parameter: the list's gravity, and the item margin before every
  // item but the first.
  virtual void remedyLayoutParameter(Widget* item);
  // Items came or went: the layout is due.
  virtual void onItemListChanged();

  void onInnerChildAdded(Node* child) override;
  void onInnerChildRemoved(Node* child) override;

  // Stacks the items with the given padding, after their parameters were set.
  void layoutItems(const Margin& padding);

 private:
  std::vector<Widget*> items_;  // children of the inner container, held by it
  float itemMargin_ = 0;
  Gravity gravity_ = Gravity::None;
  Margin padding_;
  ssize_t insertAt_ = -1;
};

}  // namespace engine::ui
