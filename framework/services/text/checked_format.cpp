#include "framework/services/text/checked_format.h"

#include <cstdio>
#include <vector>

namespace zorva {

namespace {

enum class Kind { Integer, Floating, Text };

struct Conversion {
  int index = 0;  // 1-based value number, 0 when the pattern does not number its conversions
  std::string flags;
  int width = -1;
  int precision = -1;  // -1: none; a lone '.' is precision 0
  char type = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads at most two digits; false when a third follows (a width or precision over 99).
bool readSmallNumber(std::string_view s, size_t& i, int& out) {
  out = 0;
  int digits = 0;
  while (i < s.size() && isDigit(s[i])) {
    if (++digits > 2) return false;
    out = out * 10 + (s[i] - '0');
    ++i;
  }
  return true;
}

Kind kindOf(char type) {
  switch (type) {
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
      return Kind::Floating;
    case 's':
      return Kind::Text;
    default:
      return Kind::Integer;
  }
}

bool isConversionLetter(char c) {
  static constexpr std::string_view letters = "diuoxXcfFeEgGaAs";
  return letters.find(c) != std::string_view::npos;
}

// Parses the conversion that starts after a '%' at i; on success i is past its letter.
bool parseConversion(std::string_view s, size_t& i, Conversion& out) {
  // A leading number followed by '$' is a value number; otherwise it was the width.
  size_t start = i;
  int number = 0;
  if (i < s.size() && isDigit(s[i]) && s[i] != '0') {
    if (!readSmallNumber(s, i, number)) return false;
    if (i < s.size() && s[i] == '$') {
      if (number < 1) return false;
      out.index = number;
      ++i;
    } else {
      i = start;
    }
  }
  while (i < s.size() && std::string_view("-+ #0").find(s[i]) != std::string_view::npos) {
    if (out.flags.find(s[i]) == std::string::npos) out.flags += s[i];
    ++i;
  }
  if (i < s.size() && isDigit(s[i])) {
    if (!readSmallNumber(s, i, out.width)) return false;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!readSmallNumber(s, i, out.precision)) return false;
  }
  // Length letters say nothing the value's own type does not.
  while (i < s.size() && std::string_view("hljztL").find(s[i]) != std::string_view::npos) ++i;
  if (i >= s.size() || !isConversionLetter(s[i])) return false;
  out.type = s[i++];

  const bool alternate = out.flags.find('#') != std::string::npos;
  const bool zeroPad = out.flags.find('0') != std::string::npos;
  if (alternate && !(kindOf(out.type) == Kind::Floating || out.type == 'o' || out.type == 'x' || out.type == 'X'))
    return false;
  if (zeroPad && (out.type == 's' || out.type == 'c')) return false;
  if (out.type == 'c' && out.precision >= 0) return false;
  return true;
}

bool matches(const FormatArg& arg, Kind kind) {
  switch (kind) {
    case Kind::Integer: return std::holds_alternative<long long>(arg.value());
    case Kind::Floating: return std::holds_alternative<double>(arg.value());
    case Kind::Text: return std::holds_alternative<std::string>(arg.value());
  }
  return false;
}

std::string render(const Conversion& c, const FormatArg& arg) {
  // The printf conversion below is built from pieces that were checked, for a value of the
  // matching type.
  std::string conv = "%" + c.flags;
  if (c.width >= 0) conv += std::to_string(c.width);
  if (c.precision >= 0) conv += "." + std::to_string(c.precision);
  const Kind kind = kindOf(c.type);
  if (kind == Kind::Integer && c.type != 'c') conv += "ll";
  conv += c.type;

  char buffer[512];
  int n = 0;
  switch (kind) {
    case Kind::Integer: {
      long long v = std::get<long long>(arg.value());
      if (c.type == 'c')
        n = std::snprintf(buffer, sizeof buffer, conv.c_str(), static_cast<int>(static_cast<unsigned char>(v)));
      else if (c.type == 'd' || c.type == 'i')
        n = std::snprintf(buffer, sizeof buffer, conv.c_str(), v);
      else
        n = std::snprintf(buffer, sizeof buffer, conv.c_str(), static_cast<unsigned long long>(v));
      break;
    }
    case Kind::Floating:
      n = std::snprintf(buffer, sizeof buffer, conv.c_str(), std::get<double>(arg.value()));
      break;
    case Kind::Text: {
      // Width and precision count bytes here, as printf does; the text itself may be long.
      const std::string& text = std::get<std::string>(arg.value());
      std::string piece = c.precision >= 0 ? text.substr(0, static_cast<size_t>(c.precision)) : text;
      const size_t width = c.width > 0 ? static_cast<size_t>(c.width) : 0;
      if (piece.size() < width) {
        const std::string pad(width - piece.size(), ' ');
        piece = c.flags.find('-') != std::string::npos ? piece + pad : pad + piece;
      }
      return piece;
    }
  }
  if (n < 0) return {};
  return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

}  // namespace

std::optional<std::string> checkedFormat(std::string_view pattern, FormatArgs args) {
  return checkedFormat(pattern, std::vector<FormatArg>(args));
}

std::optional<std::string> checkedFormat(std::string_view pattern, const std::vector<FormatArg>& values) {
  std::string out;
  out.reserve(pattern.size());
  size_t next = 0;  // values taken by unnumbered conversions
  int numbering = -1;  // -1 unknown, 0 unnumbered, 1 numbered
  size_t i = 0;
  while (i < pattern.size()) {
    char ch = pattern[i++];
    if (ch != '%') {
      out += ch;
      continue;
    }
    if (i < pattern.size() && pattern[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Conversion c;
    if (!parseConversion(pattern, i, c)) return std::nullopt;
    const int style = c.index > 0 ? 1 : 0;
    if (numbering >= 0 && numbering != style) return std::nullopt;
    numbering = style;
    const size_t slot = style ? static_cast<size_t>(c.index - 1) : next++;
    if (slot >= values.size() || !matches(values[slot], kindOf(c.type))) return std::nullopt;
    out += render(c, values[slot]);
  }
  return out;
}

}  // namespace zorva
