#pragma once
// Placing nodes in code: the chaining helper Align, the lookup of layout nodes by id, and
// opacity cascading down a whole tree.
#include <string>

#include "engine/math/geometry.h"
#include "engine/scene/node.h"

namespace zorva {

// A placement helper around one node (not retained). Every method sets the node's position or
// one coordinate of it and returns the helper. "Parent size" is the parent's content size
// times its scale, each zero component (or both, without a parent) replaced by the visible
// size; anchors count as 0 where the node ignores its anchor for positioning.
class Align {
 public:
  explicit Align(engine::Node* node) : node_(node) {}

  engine::Size getParentSize() const;

  // x = half the parent's unscaled width + dx (the visible width without a parent or when the
  // parent's size is 0 x 0); centerY the same along y.
  Align& centerX(float dx);
  Align& centerY(float dy);
  // x = parent width - dx.
  Align& right(float dx);
  // (parent width - dx, y).
  Align& rightBottom(float dx, float y);
  // (x, parent height - dy).
  Align& leftTop(float x, float dy);
  // y = parent height - m - anchor y x height x y scale.
  Align& topMargin(float m);
  // x = parent width - m - anchor x x width x x scale (the anchor x even when it is ignored).
  Align& rightMargin(float m);
  // Beside or below another node (which must not be null), at its y plus dy (or its x plus dx).
  Align& leftOf(const engine::Node* other, float gap, float dy);
  Align& rightOf(const engine::Node* other, float gap, float dy);
  Align& belowLeft(const engine::Node* other, float dx, float dy);

 private:
  engine::Node* node_;
};

// The content size of the nearest ancestor (from the node's parent up) whose size is not
// 0 x 0; the visible size when there is none.
engine::Size getParentSize(engine::Node* node);

// The node built from a layout with that id (its name). The children of root are examined from
// the last to the first; a child of that name ends the search (answering it cast to T, or null
// when it is not a T), otherwise the search goes on inside the child. Root itself is not tested.
template <class T = engine::Node>
T* findChildById(engine::Node* root, const std::string& id) {
  if (!root) return nullptr;
  const auto& children = root->getChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    engine::Node* child = *it;
    if (child->getName() == id) return dynamic_cast<T*>(child);
    if (T* found = findChildById<T>(child, id)) return found;
  }
  return nullptr;
}

// Opacity cascading on the node and every descendant.
void enableCascadeOpacityRecursively(engine::Node* node);

}  // namespace zorva
