#include "framework/services/util/screen.h"

#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "framework/services/platform_seam.h"

namespace zorva {

namespace {

engine::Rect& cachedSafeArea() {
  static engine::Rect rect;  // a zero size means not computed yet
  return rect;
}

}  // namespace

engine::Rect getSafeAreaRect() {
  engine::Rect& rect = cachedSafeArea();
  if (rect.size.width != 0 || rect.size.height != 0) return rect;
  rect = engine::Rect({0, 0}, engine::Director::getInstance()->getVisibleSize());
  const std::array<float, 4> insets = callSeam(platformSeam().getDisplayCutout);
  const float bottom = insets[0], left = insets[1], right = insets[2], top = insets[3];
  if (bottom > 0) {
    rect.origin.y += bottom;
    rect.size.height -= bottom;
  }
  if (left > 0) {
    rect.origin.x += left;
    rect.size.width -= left;
  }
  if (right > 0) rect.size.width -= right;
  if (top > 0) rect.size.height -= top;
  return rect;
}

void resetSafeAreaRect() { cachedSafeArea() = engine::Rect(); }

void setGlobalZOrderRecursively(engine::Node* node, int z) {
  if (!node) return;
  node->setGlobalZOrder(static_cast<float>(z));
  for (engine::Node* child : node->getChildren()) setGlobalZOrderRecursively(child, z);
}

}  // namespace zorva
