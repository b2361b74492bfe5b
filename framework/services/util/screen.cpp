#include "framework/services/util/screen.h"

#include <utility>
#include <vector>

#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "platform/mellix/mellix.h"

namespace zorva {

namespace {

engine::Rect& cachedSafeArea() {
  static engine::Rect rect;  // a zero size means not computed yet
  return rect;
}

// The cutout insets come in pixels; the bridge divides them by the GL view's scale at the time
// of the call. Without a view yet the scale is 1.
std::pair<float, float> directorViewScale() {
  const engine::GLView* view = engine::Director::getInstance()->getView();
  if (!view) return {1.0f, 1.0f};
  return {view->getScaleX(), view->getScaleY()};
}

// Points the bridge at the director's GL view, once: the view may come and go, the source
// asks for it at each call.
void useDirectorViewScale() {
  static const bool pointed = [] {
    mellix::setViewScaleSource(directorViewScale);
    return true;
  }();
  (void)pointed;
}

}  // namespace

engine::Rect getSafeAreaRect() {
  engine::Rect& rect = cachedSafeArea();
  if (rect.size.width != 0 || rect.size.height != 0) return rect;
  rect = engine::Rect({0, 0}, engine::Director::getInstance()->getVisibleSize());
  useDirectorViewScale();
  const std::vector<float> insets = mellix::getDisplayCutout();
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
