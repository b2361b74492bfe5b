#include "framework/ui/widgets/padding.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"

namespace zorva {

Padding::~Padding() = default;

bool Padding::init() { return engine::NineSliceSprite::init(); }

bool Padding::init(const std::string& frameName, const engine::Rect& capInsets) {
  return initWithSpriteFrameName(frameName, capInsets);
}

void Padding::addChild(engine::Node* child, int localZ, int tag) {
  engine::NineSliceSprite::addChild(child, localZ, tag);
  dirty_ = true;
}

void Padding::addChild(engine::Node* child, int localZ, const std::string& name) {
  engine::NineSliceSprite::addChild(child, localZ, name);
  dirty_ = true;
}

void Padding::setBackground(const std::string& frameName, const engine::Rect& capInsets) {
  engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) {
    engine::log("[Padding] background frame \"%s\" is not loaded", frameName.c_str());
    return;
  }
  setSpriteFrame(frame, capInsets);
}

void Padding::setPadding(const engine::Rect& padding) {
  padding_ = padding;
  dirty_ = true;
}

void Padding::setMinSize(const engine::Size& size) {
  minSize_ = size;
  dirty_ = true;
}

void Padding::setMaxSize(const engine::Size& size) {
  maxSize_ = size;
  dirty_ = true;
}

engine::Size Padding::getChildContentSize() const {
  const std::vector<engine::Node*>& children = getChildren();
  return children.empty() ? engine::Size() : children.front()->getContentSize();
}

bool Padding::isLayoutDirty() const { return dirty_ || !(getChildContentSize() == lastChildSize_); }

const engine::Size& Padding::getContentSize() const {
  if (dirty_ && !inLayout_) const_cast<Padding*>(this)->doLayout();
  return engine::NineSliceSprite::getContentSize();
}

void Padding::visit(engine::Renderer* renderer, const engine::Affine& parentTransform, uint32_t parentFlags) {
  if (!inLayout_ && isLayoutDirty()) doLayout();
  engine::NineSliceSprite::visit(renderer, parentTransform, parentFlags);
}

void Padding::doLayout() {
  const engine::Size childSize = getChildContentSize();
  if (!dirty_ && childSize == lastChildSize_) return;
  inLayout_ = true;
  lastChildSize_ = childSize;

  float left = padding_.origin.x, bottom = padding_.origin.y;
  float right = padding_.size.width, top = padding_.size.height;
  engine::Size box(childSize.width + left + right, childSize.height + bottom + top);
  if (maxSize_.width > 0 && box.width > maxSize_.width) box.width = maxSize_.width;
  if (maxSize_.height > 0 && box.height > maxSize_.height) box.height = maxSize_.height;
  if (box.width < minSize_.width) {
    const float extra = (minSize_.width - box.width) / 2;
    box.width = minSize_.width;
    left += extra;
    right += extra;
  }
  if (box.height < minSize_.height) {
    const float extra = (minSize_.height - box.height) / 2;
    box.height = minSize_.height;
    bottom += extra;
    top += extra;
  }
  setContentSize(box);

  const std::vector<engine::Node*>& children = getChildren();
  if (!children.empty()) {
    engine::Node* child = children.front();
    const float availW = box.width - left - right, availH = box.height - bottom - top;
    float scale = 1;
    if (childSize.width > availW || childSize.height > availH) {
      // A side of zero length fits at any scale; a padding wider than the capped box leaves no
      // room at all, which shrinks the child to nothing rather than mirroring it.
      float fit = INFINITY;
      if (childSize.width > 0) fit = std::min(fit, availW / childSize.width);
      if (childSize.height > 0) fit = std::min(fit, availH / childSize.height);
      scale = std::isfinite(fit) ? std::max(0.0f, fit) : 1;
      child->setScale(scale);
    }
    const engine::Vec2 anchor = child->getAnchorPoint();
    child->setPosition(left + scale * anchor.x * childSize.width, bottom + scale * anchor.y * childSize.height);
  }
  inLayout_ = false;
  dirty_ = false;
}

}  // namespace zorva
