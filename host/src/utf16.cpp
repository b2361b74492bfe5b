#include "utf16.h"

#include <cstdint>

#include "engine/text/utf8.h"

namespace engine::java::utf16 {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool cont(unsigned char c) { return (c & 0xC0) == 0x80; }

bool high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::u16string fromModified(std::string_view s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 >= 0x01 && b0 < 0x80) {
      out += static_cast<char16_t>(b0);
      i += 1;
    } else if ((b0 & 0xE0) == 0xC0 && i + 1 < s.size() && cont(static_cast<unsigned char>(s[i + 1]))) {
      const uint32_t u = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      out += (u >= 0x80 || u == 0) ? static_cast<char16_t>(u) : kReplacement;
      i += 2;
    } else if ((b0 & 0xF0) == 0xE0 && i + 2 < s.size() && cont(static_cast<unsigned char>(s[i + 1])) &&
               cont(static_cast<unsigned char>(s[i + 2]))) {
      const uint32_t u = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                         (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      out += u >= 0x800 ? static_cast<char16_t>(u) : kReplacement;
      i += 3;
    } else {
      out += kReplacement;
      i += 1;
    }
  }
  return out;
}

std::string toModified(const std::u16string& units) {
  std::string out;
  for (char16_t u : units) {
    if (u == 0) {
      out += static_cast<char>(0xC0);
      out += static_cast<char>(0x80);
    } else {
      appendUtf8(out, u, SurrogateHalf::Encode);  // surrogate halves too: three bytes each
    }
  }
  return out;
}

std::string toUtf8(const std::u16string& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (high(u) && i + 1 < units.size() && low(units[i + 1])) {
      appendUtf8(out, 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else if (high(u) || low(u)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

std::u16string fromUtf8(std::string_view s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1Fu) : len == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
    bool ok = len > 0 && s.size() - i >= len;
    for (size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      ok = cont(b);
      cp = (cp << 6) | (b & 0x3Fu);
    }
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok) {
      out += kReplacement;
      i += 1;
      continue;
    }
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

}  // namespace engine::java::utf16
