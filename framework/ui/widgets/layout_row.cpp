#include "framework/ui/widgets/layout_row.h"

#include <vector>

#include "framework/ui/layout/values.h"

namespace zorva {

LayoutRow::~LayoutRow() = default;

bool LayoutRow::init(bool enableRTL) {
  if (!engine::Node::init()) return false;
  enableRTL_ = enableRTL;
  return true;
}

void LayoutRow::addChild(engine::Node* child, int localZ, int tag) {
  engine::Node::addChild(child, localZ, tag);
  dirty_ = true;
}

void LayoutRow::addChild(engine::Node* child, int localZ, const std::string& name) {
  engine::Node::addChild(child, localZ, name);
  dirty_ = true;
}

void LayoutRow::removeChild(engine::Node* child, bool cleanup) {
  unmirrored_.erase(child);
  engine::Node::removeChild(child, cleanup);
}

bool LayoutRow::isLayoutDirty() const { return dirty_ && enableRTL_ && isRTL(); }

void LayoutRow::visit(engine::Renderer* renderer, const engine::Affine& parentTransform, uint32_t parentFlags) {
  if (isLayoutDirty()) doLayout();
  engine::Node::visit(renderer, parentTransform, parentFlags);
}

void LayoutRow::doLayout() {
  if (!enableRTL_ || !isRTL()) return;
  if (getContentSize() == engine::Size::zero()) {
    engine::Size size = visibleSize();
    for (engine::Node* p = getParent(); p; p = p->getParent()) {
      if (!(p->getContentSize() == engine::Size::zero())) {
        size = p->getContentSize();
        break;
      }
    }
    setContentSize(size);
  }
  const float rowWidth = getContentSize().width;
  const std::vector<engine::Node*> children = getChildren();
  for (engine::Node* child : children) {
    // A child still where the last run put it is mirrored again from where it was before;
    // anything else (a new child, one moved since) counts as unmirrored.
    auto found = unmirrored_.find(child);
    if (found == unmirrored_.end() || found->second.mirroredX != child->getPositionX() ||
        !(found->second.mirroredAnchor == child->getAnchorPoint())) {
      Placement fresh;
      fresh.x = child->getPositionX();
      fresh.anchor = child->getAnchorPoint();
      found = unmirrored_.insert_or_assign(child, fresh).first;
    }
    Placement& p = found->second;
    const float w = child->getContentSize().width;
    const float s = child->getScaleX();
    if (child->isIgnoreAnchorForPosition()) {
      // The position is the lower-left corner whatever the anchor: keep the anchor and move the
      // box so that its right edge lands where its left edge was, seen from the other side.
      child->setAnchorPoint(p.anchor);
      child->setPositionX(p.x);
      const engine::Rect box = child->getBoundingBox();
      const float left = box.minX();
      child->setPositionX(p.x + (rowWidth - left - box.size.width) - left);
    } else {
      const float left = p.x - p.anchor.x * w * s;
      child->setAnchorPoint({1, p.anchor.y});
      child->setPositionX(rowWidth - left);
    }
    p.mirroredX = child->getPositionX();
    p.mirroredAnchor = child->getAnchorPoint();
  }
  dirty_ = false;
}

}  // namespace zorva
