#include "framework/services/util/colors.h"

#include <cmath>

#include "framework/services/util/json_read.h"

namespace zorva {

namespace {

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

uint8_t pair(std::string_view s, size_t at) { return static_cast<uint8_t>(nibble(s[at]) * 16 + nibble(s[at + 1])); }

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float f(float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f; }

}  // namespace

engine::Color4B toColor4B(std::string_view text) {
  if (text.empty() || text[0] != '#') return engine::Color4B::WHITE;
  switch (text.size()) {
    case 4:
      return {static_cast<uint8_t>(nibble(text[1]) * 17), static_cast<uint8_t>(nibble(text[2]) * 17),
              static_cast<uint8_t>(nibble(text[3]) * 17), 255};
    case 7:
      return {pair(text, 1), pair(text, 3), pair(text, 5), 255};
    case 9:
      return {pair(text, 3), pair(text, 5), pair(text, 7), pair(text, 1)};
    default:
      return engine::Color4B::WHITE;
  }
}

engine::Color4B getColor(const nlohmann::json& element, const std::string& key) {
  return toColor4B(readString(element, key));
}

LabColor rgb2lab(const engine::Color4F& color) {
  const float r = linear(color.r), g = linear(color.g), b = linear(color.b);
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  return {116.f * f(y) - 16.f, 500.f * (f(x) - f(y)), 200.f * (f(y) - f(z)), color.a};
}

}  // namespace zorva
