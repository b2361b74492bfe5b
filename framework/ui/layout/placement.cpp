#include "framework/ui/layout/placement.h"

#include "framework/ui/layout/values.h"

namespace zorva {

namespace {

engine::Vec2 anchorOf(const engine::Node* node) {
  return node->isIgnoreAnchorForPosition() ? engine::Vec2() : node->getAnchorPoint();
}

}  // namespace

engine::Size Align::getParentSize() const {
  const engine::Size visible = visibleSize();
  engine::Node* parent = node_ ? node_->getParent() : nullptr;
  if (!parent) return visible;
  const engine::Size s = parent->getContentSize();
  engine::Size out(s.width * parent->getScaleX(), s.height * parent->getScaleY());
  if (out.width == 0) out.width = visible.width;
  if (out.height == 0) out.height = visible.height;
  return out;
}

namespace {

engine::Size unscaledParentSize(const engine::Node* node) {
  const engine::Node* parent = node->getParent();
  if (!parent || parent->getContentSize() == engine::Size::zero()) return visibleSize();
  return parent->getContentSize();
}

}  // namespace

Align& Align::centerX(float dx) {
  if (node_) node_->setPositionX(unscaledParentSize(node_).width * 0.5f + dx);
  return *this;
}

Align& Align::centerY(float dy) {
  if (node_) node_->setPositionY(unscaledParentSize(node_).height * 0.5f + dy);
  return *this;
}

Align& Align::right(float dx) {
  if (node_) node_->setPositionX(getParentSize().width - dx);
  return *this;
}

Align& Align::rightBottom(float dx, float y) {
  if (node_) node_->setPosition(getParentSize().width - dx, y);
  return *this;
}

Align& Align::leftTop(float x, float dy) {
  if (node_) node_->setPosition(x, getParentSize().height - dy);
  return *this;
}

Align& Align::topMargin(float m) {
  if (!node_) return *this;
  const float ay = anchorOf(node_).y;
  node_->setPositionY(getParentSize().height - m - ay * node_->getContentSize().height * node_->getScaleY());
  return *this;
}

Align& Align::rightMargin(float m) {
  if (!node_) return *this;
  const float ax = node_->getAnchorPoint().x;
  node_->setPositionX(getParentSize().width - m - ax * node_->getContentSize().width * node_->getScaleX());
  return *this;
}

Align& Align::leftOf(const engine::Node* other, float gap, float dy) {
  if (!node_ || !other) return *this;
  const float otherLeft = other->getPositionX() - anchorOf(other).x * other->getContentSize().width;
  const float ownWidth = node_->getContentSize().width * node_->getScaleX();
  node_->setPosition(otherLeft - (anchorOf(node_).x * ownWidth + gap), other->getPositionY() + dy);
  return *this;
}

Align& Align::rightOf(const engine::Node* other, float gap, float dy) {
  if (!node_ || !other) return *this;
  const float ownWidth = node_->getContentSize().width * node_->getScaleX();
  node_->setPosition(other->getPositionX() + anchorOf(other).x * other->getContentSize().width +
                         anchorOf(node_).x * ownWidth + gap,
                     other->getPositionY() + dy);
  return *this;
}

Align& Align::belowLeft(const engine::Node* other, float dx, float dy) {
  if (!node_ || !other) return *this;
  const engine::Vec2 a = anchorOf(other), b = anchorOf(node_);
  const engine::Size os = other->getContentSize(), ns = node_->getContentSize();
  node_->setPosition(other->getPositionX() - a.x * os.width + b.x * ns.width + dx,
                     other->getPositionY() - a.y * os.height - (1 - b.y) * ns.height - dy);
  return *this;
}

engine::Size getParentSize(engine::Node* node) {
  for (engine::Node* p = node ? node->getParent() : nullptr; p; p = p->getParent()) {
    const engine::Size s = p->getContentSize();
    if (!(s == engine::Size::zero())) return s;
  }
  return visibleSize();
}

void enableCascadeOpacityRecursively(engine::Node* node) {
  if (!node) return;
  node->setCascadeOpacityEnabled(true);
  for (engine::Node* child : node->getChildren()) enableCascadeOpacityRecursively(child);
}

}  // namespace zorva
