#pragma once
// What the board's asset generators share: the flat placeholder shapes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace board_art {

enum class Shape { Box, Disc, Ring, Star };

// Whether the pixel (px, py) of a w x h picture lies inside the shape.
inline bool inside(Shape shape, int w, int h, int px, int py) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
  const double dx = px + 0.5 - cx, dy = py + 0.5 - cy, d2 = dx * dx + dy * dy;
  switch (shape) {
    case Shape::Box: return true;
    case Shape::Disc: return d2 <= r * r;
    case Shape::Ring: return d2 <= r * r && d2 >= (r * 0.8) * (r * 0.8);
    case Shape::Star: return std::abs(dx) + std::abs(dy) <= r || d2 <= (r * 0.55) * (r * 0.55);
  }
  return false;
}

}  // namespace board_art
