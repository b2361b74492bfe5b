#pragma once
// The box a node covers in its parent and how to move that box's lower-left corner somewhere,
// for the containers that stack and align their children.
#include "engine/scene/node.h"

namespace engine::ui::placement {

// The node's bounding box size (content size through scale and rotation).
inline Size extent(const Node* n) { return n->getBoundingBox().size; }

// Moves the node so that the lower-left corner of its bounding box lands on `corner`.
inline void placeCorner(Node* n, const Vec2& corner) {
  Vec2 p = corner + (n->getPosition() - n->getBoundingBox().origin);
  if (!(p == n->getPosition())) n->setPosition(p);
}

}  // namespace engine::ui::placement
