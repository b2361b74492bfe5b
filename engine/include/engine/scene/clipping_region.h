#pragma once
// Implemented by a node that clips what its children show (a widget container with clipping
// switched on). Widgets below it accept a touch only where every such ancestor lets it through,
// so a button scrolled out of a clipped view cannot be pressed.
#include "engine/math/geometry.h"

namespace engine {

class ClippingRegion {
 public:
  virtual ~ClippingRegion() = default;
  // Whether a world point lies where the children are shown; true while clipping is off.
  virtual bool clipContains(const Vec2& worldPoint) const = 0;
};

}  // namespace engine
