// Conversion between standard UTF-8 and the JVM's modified UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/jni/jni_helper.h"
#include "engine/text/utf8.h"

namespace engine::jni {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Modified UTF-8 of one scalar value.
void putModified(std::string& out, char32_t cp) {
  if (cp == 0) {
    out += static_cast<char>(0xC0);
    out += static_cast<char>(0x80);
  } else if (cp < 0x10000) {
    appendUtf8(out, cp);
  } else {
    char32_t v = cp - 0x10000;
    appendUtf8(out, 0xD800 | (v >> 10), SurrogateHalf::Encode);
    appendUtf8(out, 0xDC00 | (v & 0x3FF), SurrogateHalf::Encode);
  }
}

// Decodes one strict standard UTF-8 sequence at s[i]; on success advances i past it.
bool decodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
  const auto c0 = static_cast<unsigned char>(s[i]);
  if (c0 < 0x80) {
    cp = c0;
    i += 1;
    return true;
  }
  size_t len;
  char32_t min;
  if ((c0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = c0 & 0x1F;
  } else if ((c0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = c0 & 0x0F;
  } else if ((c0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = c0 & 0x07;
  } else {
    return false;
  }
  if (s.size() - i < len) return false;
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if (!isContinuation(c)) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += len;
  return true;
}

// Decodes one UTF-16 code unit written as modified UTF-8 (one, two or three bytes; C0 80 is
// U+0000). Surrogate halves come back as they are; the caller pairs them.
bool decodeUnit(std::string_view s, size_t& i, char32_t& unit) {
  const auto c0 = static_cast<unsigned char>(s[i]);
  if (c0 < 0x80) {
    unit = c0;
    i += 1;
    return true;
  }
  if ((c0 & 0xE0) == 0xC0) {
    if (s.size() - i < 2 || !isContinuation(static_cast<unsigned char>(s[i + 1]))) return false;
    unit = ((c0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
    if (unit < 0x80 && unit != 0) return false;  // only U+0000 may take the long form
    i += 2;
    return true;
  }
  if ((c0 & 0xF0) == 0xE0) {
    if (s.size() - i < 3) return false;
    const auto c1 = static_cast<unsigned char>(s[i + 1]);
    const auto c2 = static_cast<unsigned char>(s[i + 2]);
    if (!isContinuation(c1) || !isContinuation(c2)) return false;
    unit = ((c0 & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
    if (unit < 0x800) return false;
    i += 3;
    return true;
  }
  return false;
}

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string toModifiedUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2);
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp;
    if (decodeUtf8(utf8, i, cp)) {
      putModified(out, cp);
    } else {
      putModified(out, kReplacement);
      ++i;
    }
  }
  return out;
}

std::string fromModifiedUtf8(std::string_view m) {
  std::string out;
  out.reserve(m.size());
  size_t i = 0;
  while (i < m.size()) {
    char32_t unit;
    if (!decodeUnit(m, i, unit)) {
      // A JVM never hands out a four-byte sequence, but one that is well formed is kept.
      size_t j = i;
      char32_t cp;
      if (static_cast<unsigned char>(m[i]) >= 0xF0 && decodeUtf8(m, j, cp)) {
        appendUtf8(out, cp);
        i = j;
      } else {
        appendUtf8(out, kReplacement);
        ++i;
      }
      continue;
    }
    if (isHighSurrogate(unit)) {
      size_t j = i;
      char32_t low;
      if (j < m.size() && decodeUnit(m, j, low) && isLowSurrogate(low)) {
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i = j;
      } else {
        appendUtf8(out, kReplacement);  // a lone half has no UTF-8 form
      }
    } else if (isLowSurrogate(unit)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace engine::jni
