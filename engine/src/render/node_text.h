#pragma once
// Short text forms of numbers, colours and points for tree dumps: at most two decimals, no "-0".
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/math/color.h"
#include "engine/math/geometry.h"

namespace engine::node_text {

inline std::string number(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
  double r = std::round(v * 100) / 100;
  if (r == 0) r = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", r);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

inline std::string point(const Vec2& p) { return "(" + number(p.x) + "," + number(p.y) + ")"; }

inline std::string rgba(const Color3B& c, uint8_t alpha) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, alpha);
  return buf;
}

}  // namespace engine::node_text
