#pragma once
// How layout and action files read their attribute texts: text, flag, number, integer, size,
// point, rectangle (colours: getColor in framework/services/util/colors.h), and the alignment
// names. Readers never fail: an absent key gives the caller's default, text that is not a
// number reads as 0, and every value read is finite.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/geometry.h"
#include "framework/services/util/colors.h"

namespace zorva {

using json = nlohmann::json;

// Whether the element is an object with that member (of any kind).
bool hasKey(const json& element, const std::string& key);

// The member's text; empty for an absent key, a value that is not a text, or an element that is
// not an object. Each backslash followed by 'n' becomes a line break.
std::string getString(const json& element, const std::string& key);

// "true"/"True" and "false"/"False"; anything else, absence included, is `def`.
bool getBool(const json& element, const std::string& key, bool def);

// The leading decimal number of the text (blanks before it skipped, optional sign, digits,
// decimal point, exponent); 0 when the text does not start with one. Beyond the float range
// it is the largest float of that sign.
float parseFloat(std::string_view text);
// The leading whole number (optional sign and digits), 0 when there is none; kept within int.
int parseInt(std::string_view text);

// The number or integer of a key, or `def` when the key is absent.
float getFloat(const json& element, const std::string& key, float def);
int getInt(const json& element, const std::string& key, int def);

// The pieces between the separators: consecutive separators give an empty piece, a final one
// gives none, and the empty text gives no pieces.
std::vector<std::string> split(const std::string& text, char separator);
// Every comma-separated piece read as a number.
std::vector<float> parseFloats(const std::string& text);

// "w,h" and "x,y": the first piece gives the width (x), the second the height (y); a missing
// piece leaves that component of *out as it was. A piece holding '%' is that share of the
// visible width (first piece) or height (second piece).
void parseSize(const std::string& text, engine::Size* out);
void parseVec2(const std::string& text, engine::Vec2* out);
// The key's size or point read over `start`; `start` itself when the key is absent.
engine::Size getSize(const json& element, const std::string& key, engine::Size start = {});
engine::Vec2 getVec2(const json& element, const std::string& key, engine::Vec2 start = {});

// Exactly four numbers "x,y,w,h"; any other count is the zero rectangle.
engine::Rect getRect(const json& element, const std::string& key);

// The visible size of the running view (zero without one).
engine::Size visibleSize();

// Whether the current language is written right to left (Arabic, Hebrew, Persian).
bool isRTL();

enum kAlignType : int {
  kAlignNone = 0,
  kAlignLeftBottom = 1,
  kAlignLeft = 2,
  kAlignLeftTop = 3,
  kAlignBottom = 4,
  kAlignCenter = 5,
  kAlignTop = 6,
  kAlignRightBottom = 7,
  kAlignRight = 8,
  kAlignRightTop = 9,
};

// The alignment of a name ("leftTop", ...); kAlignNone for any other text.
kAlignType alignTypeFromName(const std::string& name);

// A float cut toward zero into an int, kept within the int range (NaN is 0).
int truncToInt(float value);

}  // namespace zorva
