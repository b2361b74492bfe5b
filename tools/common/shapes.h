// Flat shapes the placeholder generators share.
#pragma once

#include "tools/common/picture.h"

namespace tools {

// A box with round ends or corners: every pixel within `radius` of the inner rectangle.
inline Picture rounded(int w, int h, int radius, Rgba colour) {
  Picture pic(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double cx = x < radius ? radius : (x >= w - radius ? w - radius : x + 0.5);
      const double cy = y < radius ? radius : (y >= h - radius ? h - radius : y + 0.5);
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= static_cast<double>(radius) * radius) pic.set(x, y, colour);
    }
  return pic;
}

}  // namespace tools
