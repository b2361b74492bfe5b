#pragma once
// Small text helpers shared across the framework.
#include <string>

namespace zorva {

#if defined(__GNUC__)
#define ZORVA_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ZORVA_PRINTF(fmt, args)
#endif

// printf-style formatting into at most 127 characters; longer output is cut. The format must be
// a literal of the program: patterns that come from data go through checkedFormat instead.
std::string to_string(const char* format, ...) ZORVA_PRINTF(1, 2);

// Replaces every occurrence of `from`, left to right and without overlaps; the search goes on
// after the inserted text, so `to` is never searched. An empty `from` changes nothing.
void replaceAll(std::string& text, const std::string& from, const std::string& to);

// Cuts the text to at most maxBytes bytes without splitting a UTF-8 character: a character the
// limit would cut in two goes whole. Text that is not valid UTF-8 is cut at the byte limit.
void cutUtf8(std::string& text, size_t maxBytes);

// The folder part: the text before the last '/' or '\'; the whole text when it has neither.
std::string basename(const std::string& path);

// The file part after the last '/', provided the path has a '/' that is not its last character
// and has an extension (the engine's extension query); otherwise empty.
std::string baseFileName(const std::string& path);

}  // namespace zorva
