#pragma once
// Java strings are sequences of UTF-16 code units; these are the JVM's own conversions, kept
// apart from the engine's so the desktop environment checks the engine's rather than echoing it.
// Only the bytes of one code point come from the engine's encoder (engine/text/utf8.h).
#include <string>
#include <string_view>

namespace engine::java::utf16 {

// NewStringUTF's input: one, two or three bytes per code unit (C0 80 for U+0000). Anything else,
// a four-byte standard UTF-8 sequence included, is not modified UTF-8 and becomes U+FFFD per byte.
std::u16string fromModified(std::string_view modified);
// GetStringUTFChars' output.
std::string toModified(const std::u16string& units);
// Standard UTF-8 for handlers; a lone surrogate becomes U+FFFD.
std::string toUtf8(const std::u16string& units);
// Strict standard UTF-8; a malformed byte becomes U+FFFD.
std::u16string fromUtf8(std::string_view utf8);

}  // namespace engine::java::utf16
