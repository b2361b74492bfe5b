#pragma once
// Colours: 8-bit channels (Color3B, Color4B) and unit floats (Color4F), convertible both ways.
#include <cstdint>

namespace engine {

struct Color4B;
struct Color4F;

struct Color3B {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;

  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  explicit Color3B(const Color4B& c);
  explicit Color3B(const Color4F& c);
  constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }

  static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, MAGENTA, ORANGE, GRAY;
};

struct Color4B {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;

  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  explicit constexpr Color4B(const Color3B& c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
  explicit Color4B(const Color4F& c);
  constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

  static const Color4B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, MAGENTA, ORANGE, GRAY;
};

struct Color4F {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  constexpr Color4F() = default;
  constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  explicit constexpr Color4F(const Color3B& c, float a_ = 1)
      : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
  explicit constexpr Color4F(const Color4B& c)
      : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
  constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

  static const Color4F WHITE, BLACK, RED, GREEN, BLUE, YELLOW, MAGENTA, ORANGE, GRAY;
};

}  // namespace engine
