#pragma once
// The UTF-8 bytes of one code point. Every writer of UTF-8 in the tree (text, the JNI
// conversions, the desktop Java side) goes through this one encoder.
#include <string>

namespace engine {

// What appendUtf8 writes for a UTF-16 surrogate half (U+D800..U+DFFF).
enum class SurrogateHalf {
  Replace,  // standard UTF-8 has no form for a half: U+FFFD
  Encode,   // three bytes, as the JVM's modified UTF-8 writes each half of a pair
};

// Appends one to four bytes; U+0000 is one zero byte. A value above U+10FFFF has no form and is
// written as U+FFFD.
inline void appendUtf8(std::string& out, char32_t cp, SurrogateHalf halves = SurrogateHalf::Replace) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF && halves == SurrogateHalf::Replace)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace engine
