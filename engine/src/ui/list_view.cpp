#include "engine/ui/list_view.h"

#include <algorithm>

#include "../render/node_text.h"
#include "engine/scene/describer.h"
#include "placement.h"

namespace engine::ui {

ListView* ListView::create() {
  auto* v = new ListView();
  if (!v->init()) {
    delete v;
    return nullptr;
  }
  v->autorelease();
  return v;
}

bool ListView::init() {
  if (!ScrollView::init()) return false;
  setDirection(Direction::Vertical);
  return true;
}

void ListView::describe(Describer& out) const {
  ScrollView::describe(out);
  out.number("items", static_cast<double>(items_.size()));
  out.raw("itemMargin", node_text::number(itemMargin_));
}

// ---------------------------------------------------------------- items

void ListView::pushBackItem(Widget* item) {
  if (item) addChild(item);
}

void ListView::insertItem(Widget* item, ssize_t index) {
  if (!item) return;
  insertAt_ = std::clamp<ssize_t>(index, 0, static_cast<ssize_t>(items_.size()));
  addChild(item);
  insertAt_ = -1;
}

void ListView::removeItem(ssize_t index) {
  if (Widget* item = getItem(index)) removeChild(item, true);
}

void ListView::removeLastItem() { removeItem(static_cast<ssize_t>(items_.size()) - 1); }

void ListView::removeAllItems() {
  std::vector<Widget*> copy = items_;
  RefVector<Widget> hold;
  for (Widget* w : copy) hold.pushBack(w);
  for (Widget* w : copy)
    if (w->getParent() == getInnerContainer()) removeChild(w, true);
}

Widget* ListView::getItem(ssize_t index) const {
  if (index < 0 || index >= static_cast<ssize_t>(items_.size())) return nullptr;
  return items_[static_cast<size_t>(index)];
}

ssize_t ListView::getIndex(const Widget* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : it - items_.begin();
}

void ListView::onInnerChildAdded(Node* child) {
  auto* w = dynamic_cast<Widget*>(child);
  if (!w) return;
  if (insertAt_ >= 0 && insertAt_ <= static_cast<ssize_t>(items_.size()))
    items_.insert(items_.begin() + insertAt_, w);
  else
    items_.push_back(w);
  insertAt_ = -1;
  onItemListChanged();
}

void ListView::onInnerChildRemoved(Node* child) {
  auto it = std::find(items_.begin(), items_.end(), child);
  if (it == items_.end()) return;
  items_.erase(it);
  onItemListChanged();
}

void ListView::onItemListChanged() { requestDoLayout(); }

// ---------------------------------------------------------------- settings

void ListView::setItemMargin(float margin) {
  if (margin == itemMargin_) return;
  itemMargin_ = margin;
  requestDoLayout();
}

void ListView::setGravity(Gravity gravity) {
  if (gravity == gravity_) return;
  gravity_ = gravity;
  requestDoLayout();
}

void ListView::setPadding(float left, float top, float right, float bottom) {
  Margin m{left, top, right, bottom};
  if (m == padding_) return;
  padding_ = m;
  requestDoLayout();
}

void ListView::setDirection(Direction direction) {
  if (direction == getDirection()) return;
  ScrollView::setDirection(direction);
  requestDoLayout();
}

// ---------------------------------------------------------------- layout

void ListView::remedyLayoutParameter(Widget* item) {
  if (!item) return;
  auto* p = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
  if (!p) {
    p = LinearLayoutParameter::create();
    item->setLayoutParameter(p);
  }
  bool horizontal = getDirection() == Direction::Horizontal;
  Gravity g = gravity_;
  if (g == Gravity::None) g = horizontal ? Gravity::CenterVertical : Gravity::CenterHorizontal;
  p->setGravity(g);
  float before = getIndex(item) > 0 ? itemMargin_ : 0;
  p->setMargin(horizontal ? Margin{before, 0, 0, 0} : Margin{0, before, 0, 0});
}

void ListView::doLayout() {
  markLayoutDone();
  std::vector<Widget*> copy = items_;
  for (Widget* w : copy) remedyLayoutParameter(w);
  layoutItems(padding_);
}

void ListView::layoutItems(const Margin& pad) {
  using G = Gravity;
  bool horizontal = getDirection() == Direction::Horizontal;
  const Size& window = Node::getContentSize();
  std::vector<Widget*> items = items_;
  RefVector<Widget> hold;
  for (Widget* w : items) hold.pushBack(w);

  auto marginOf = [](const Widget* w) {
    const LayoutParameter* p = w->getLayoutParameter();
    return p ? p->getMargin() : Margin{};
  };
  auto gravityOf = [](const Widget* w) {
    auto* p = dynamic_cast<const LinearLayoutParameter*>(w->getLayoutParameter());
    return p ? p->getGravity() : G::None;
  };

  float total = horizontal ? pad.left + pad.right : pad.top + pad.bottom;
  for (Widget* w : items) {
    Size e = placement::extent(w);
    Margin m = marginOf(w);
    total += horizontal ? m.left + e.width + m.right : m.top + e.height + m.bottom;
  }
  setInnerContainerSize(horizontal ? Size{total, window.height} : Size{window.width, total});
  const Size& box = getInnerContainer()->getContentSize();

  float cursor = horizontal ? pad.left : box.height - pad.top;
  for (Widget* w : items) {
    Size e = placement::extent(w);
    Margin m = marginOf(w);
    G g = gravityOf(w);
    Vec2 corner;
    if (horizontal) {
      corner.x = cursor + m.left;
      if (g == G::Top)
        corner.y = box.height - pad.top - m.top - e.height;
      else if (g == G::Bottom)
        corner.y = pad.bottom + m.bottom;
      else
        corner.y = pad.bottom + (box.height - pad.top - pad.bottom - e.height) / 2 + (m.bottom - m.top) / 2;
      cursor = corner.x + e.width + m.right;
    } else {
      corner.y = cursor - m.top - e.height;
      if (g == G::Left)
        corner.x = pad.left + m.left;
      else if (g == G::Right)
        corner.x = box.width - pad.right - m.right - e.width;
      else
        corner.x = pad.left + (box.width - pad.left - pad.right - e.width) / 2 + (m.left - m.right) / 2;
      cursor = corner.y - m.bottom;
    }
    placement::placeCorner(w, corner);
  }
}

// ---------------------------------------------------------------- jumps

void ListView::jumpToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchor) {
  layoutIfDirty();
  Widget* item = getItem(index);
  if (!item) return;
  Rect box = item->getBoundingBox();
  Vec2 at{box.minX() + box.size.width * itemAnchor.x, box.minY() + box.size.height * itemAnchor.y};
  const Size& window = Node::getContentSize();
  jumpToDestination({window.width * positionRatioInView.x - at.x, window.height * positionRatioInView.y - at.y});
}

void ListView::scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchor, float seconds) {
  layoutIfDirty();
  Widget* item = getItem(index);
  if (!item) return;
  Rect box = item->getBoundingBox();
  Vec2 at{box.minX() + box.size.width * itemAnchor.x, box.minY() + box.size.height * itemAnchor.y};
  const Size& window = Node::getContentSize();
  startAutoScrollToDestination(
      {window.width * positionRatioInView.x - at.x, window.height * positionRatioInView.y - at.y}, seconds, true);
}

}  // namespace engine::ui
