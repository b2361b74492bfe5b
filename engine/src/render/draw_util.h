#pragma once
// The one command a visual node of this folder records per visit.
#include <string>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace engine::detail {

inline DrawCommand commandFor(const Node* node, const char* kind, const Affine& transform, const std::string& resource) {
  DrawCommand c;
  c.node = node;
  c.kind = kind;
  c.transform = transform;
  c.opacity = node->getDisplayedOpacity();
  c.color = node->getDisplayedColor();
  c.globalZ = node->getGlobalZOrder();
  c.resource = resource;
  return c;
}

}  // namespace engine::detail
