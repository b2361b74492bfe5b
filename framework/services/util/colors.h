#pragma once
// Colours from text, and a conversion to CIE L*a*b*.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/math/color.h"

namespace zorva {

// "#rgb" (each digit doubled), "#rrggbb" or "#aarrggbb", hexadecimal in either case; anything
// else is white. A character that is not a hexadecimal digit counts as 0.
engine::Color4B toColor4B(std::string_view text);

// toColor4B of the text member `key` of a JSON element; a missing member or one that is not a
// text reads as the empty text, which is white.
engine::Color4B getColor(const nlohmann::json& element, const std::string& key);

struct LabColor {
  float l = 0;
  float a = 0;
  float b = 0;
  float alpha = 0;
};

// sRGB channels in 0..1 to L*, a*, b* under the D65 white point; alpha passes through.
LabColor rgb2lab(const engine::Color4F& color);

}  // namespace zorva
