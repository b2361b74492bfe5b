#include "engine/math/affine.h"

#include <algorithm>
#include <cmath>

namespace engine {

Affine Affine::translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

Affine Affine::rotation(float radians) {
  float cs = std::cos(radians), sn = std::sin(radians);
  return {cs, sn, -sn, cs, 0, 0};
}

Affine Affine::scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

Affine Affine::concat(const Affine& t) const {
  // Matrix product t × this: a point goes through this transform, then through t.
  return {t.a * a + t.c * b,         t.b * a + t.d * b,         t.a * c + t.c * d,
          t.b * c + t.d * d,         t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty};
}

bool Affine::isInvertible() const {
  float det = a * d - b * c;
  return det != 0 && std::isfinite(det);
}

Affine Affine::inverse() const {
  if (!isInvertible()) return identity();
  float det = a * d - b * c;
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect Affine::applyToRect(const Rect& r) const {
  Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
               apply({r.maxX(), r.maxY()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
