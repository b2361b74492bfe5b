#pragma once
// Points, sizes and rectangles in design units (y up).
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0;
  float y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }

  float length() const { return std::sqrt(x * x + y * y); }
  float lengthSquared() const { return x * x + y * y; }
  float distance(const Vec2& o) const { return (*this - o).length(); }
  float dot(const Vec2& o) const { return x * o.x + y * o.y; }
  // The zero vector stays zero.
  Vec2 normalized() const {
    float len = length();
    return len > 0 ? Vec2{x / len, y / len} : Vec2{};
  }
  // Counter-clockwise by the given angle in radians.
  Vec2 rotate(float radians) const {
    float c = std::cos(radians), s = std::sin(radians);
    return {x * c - y * s, x * s + y * c};
  }

  static constexpr Vec2 zero() { return {0, 0}; }
};

constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Size {
  float width = 0;
  float height = 0;

  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}

  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  constexpr Size operator/(float s) const { return {width / s, height / s}; }
  constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
  constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }

  static constexpr Size zero() { return {0, 0}; }
};

struct Rect {
  Vec2 origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

  constexpr float minX() const { return origin.x; }
  constexpr float midX() const { return origin.x + size.width / 2; }
  constexpr float maxX() const { return origin.x + size.width; }
  constexpr float minY() const { return origin.y; }
  constexpr float midY() const { return origin.y + size.height / 2; }
  constexpr float maxY() const { return origin.y + size.height; }
  constexpr Vec2 center() const { return {midX(), midY()}; }

  // The edges belong to the rectangle.
  constexpr bool containsPoint(const Vec2& p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
  }
  // Rectangles that only touch along an edge intersect.
  constexpr bool intersectsRect(const Rect& o) const {
    return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
  }
  // The smallest rectangle holding both.
  Rect unionWith(const Rect& o) const {
    float x0 = std::fmin(minX(), o.minX()), y0 = std::fmin(minY(), o.minY());
    float x1 = std::fmax(maxX(), o.maxX()), y1 = std::fmax(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

  static constexpr Rect zero() { return {}; }
};

struct Margin {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  constexpr Margin() = default;
  constexpr Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  constexpr bool operator==(const Margin& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// A cubic curve from the start point through two control points to the end.
struct BezierConfig {
  Vec2 control1;
  Vec2 control2;
  Vec2 endPosition;
};

}  // namespace engine
