#pragma once
// 2D affine transforms: p' = (a·x + c·y + tx, b·x + d·y + ty).
#include "engine/math/geometry.h"

namespace engine {

struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr Affine identity() { return {}; }
  static Affine translation(float x, float y);
  // Counter-clockwise by the given angle in radians (y up).
  static Affine rotation(float radians);
  static Affine scale(float sx, float sy);

  Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The transform that applies this one first and then `then`.
  Affine concat(const Affine& then) const;
  // A singular transform (a zero scale) has no inverse; the identity is answered instead.
  Affine inverse() const;
  bool isInvertible() const;
  // The axis-aligned box of the four transformed corners.
  Rect applyToRect(const Rect& r) const;
  bool operator==(const Affine& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }
};

}  // namespace engine
