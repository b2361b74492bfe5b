#include "framework/ui/layout/values.h"

#include <cctype>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "engine/scene/director.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/json_read.h"

namespace zorva {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

float clampToFloat(double v) {
  if (std::isnan(v)) return 0;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

}  // namespace

bool hasKey(const json& element, const std::string& key) { return findMember(element, key) != nullptr; }

std::string getString(const json& element, const std::string& key) {
  const json* m = findMember(element, key);
  if (!m || !m->is_string()) return {};
  const std::string& raw = m->get_ref<const std::string&>();
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
      text.push_back('\n');
      ++i;
    } else {
      text.push_back(raw[i]);
    }
  }
  return text;
}

bool getBool(const json& element, const std::string& key, bool def) {
  const std::string text = getString(element, key);
  if (text == "true" || text == "True") return true;
  if (text == "false" || text == "False") return false;
  return def;
}

float parseFloat(std::string_view text) {
  size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t mantissa = i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  size_t end = i;
  bool negativeExponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      end = j;
    }
  }
  double value = 0;
  const auto r = std::from_chars(text.data() + mantissa, text.data() + end, value);
  if (r.ec == std::errc::result_out_of_range) value = negativeExponent ? 0.0 : DBL_MAX;
  else if (r.ec != std::errc()) value = 0;
  return clampToFloat(negative ? -value : value);
}

int parseInt(std::string_view text) {
  size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float getFloat(const json& element, const std::string& key, float def) {
  return hasKey(element, key) ? parseFloat(getString(element, key)) : def;
}

int getInt(const json& element, const std::string& key, int def) {
  return hasKey(element, key) ? parseInt(getString(element, key)) : def;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t from = 0;
  while (from < text.size()) {
    size_t at = text.find(separator, from);
    if (at == std::string::npos) at = text.size();
    pieces.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  return pieces;
}

std::vector<float> parseFloats(const std::string& text) {
  std::vector<float> out;
  for (const std::string& piece : split(text, ',')) out.push_back(parseFloat(piece));
  return out;
}

namespace {

float readPiece(const std::string& piece, float visibleLength) {
  const size_t percent = piece.find('%');
  if (percent == std::string::npos) return parseFloat(piece);
  return clampToFloat(static_cast<double>(parseFloat(piece.substr(0, percent))) / 100.0 * visibleLength);
}

}  // namespace

void parseSize(const std::string& text, engine::Size* out) {
  if (!out) return;
  const std::vector<std::string> pieces = split(text, ',');
  const engine::Size visible = visibleSize();
  if (pieces.size() > 0) out->width = readPiece(pieces[0], visible.width);
  if (pieces.size() > 1) out->height = readPiece(pieces[1], visible.height);
}

void parseVec2(const std::string& text, engine::Vec2* out) {
  if (!out) return;
  engine::Size s(out->x, out->y);
  parseSize(text, &s);
  *out = engine::Vec2(s.width, s.height);
}

engine::Size getSize(const json& element, const std::string& key, engine::Size start) {
  if (hasKey(element, key)) parseSize(getString(element, key), &start);
  return start;
}

engine::Vec2 getVec2(const json& element, const std::string& key, engine::Vec2 start) {
  if (hasKey(element, key)) parseVec2(getString(element, key), &start);
  return start;
}

engine::Rect getRect(const json& element, const std::string& key) {
  const std::vector<float> v = parseFloats(getString(element, key));
  if (v.size() != 4) return engine::Rect::zero();
  return engine::Rect(v[0], v[1], v[2], v[3]);
}

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

bool isRTL() { return isRightToLeft(getLang()); }

kAlignType alignTypeFromName(const std::string& name) {
  static const std::unordered_map<std::string, kAlignType> kNames = {
      {"none", kAlignNone},         {"leftBottom", kAlignLeftBottom},   {"left", kAlignLeft},
      {"leftTop", kAlignLeftTop},   {"bottom", kAlignBottom},           {"center", kAlignCenter},
      {"top", kAlignTop},           {"rightBottom", kAlignRightBottom}, {"right", kAlignRight},
      {"rightTop", kAlignRightTop},
  };
  const auto it = kNames.find(name);
  return it == kNames.end() ? kAlignNone : it->second;
}

int truncToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace zorva
