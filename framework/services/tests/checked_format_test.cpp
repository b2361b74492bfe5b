#include "framework/services/text/checked_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using zorva::checkedFormat;

namespace {

TEST(CheckedFormatTest, SubstitutesOnlyConversionsThatFitTheValues) {
  struct Case {
    const char* pattern;
    std::vector<zorva::FormatArg> args;
    std::optional<std::string> expected;
  };
  const std::nullopt_t no = std::nullopt;
  const std::vector<Case> cases = {
      {"LEVEL %d", {5}, "LEVEL 5"},
      {"%1$02dd %2$02dh", {1, 1}, "01d 01h"},
      {"%2$02dh %1$02dd", {3, 14}, "14h 03d"},
      {"%02d:%02d:%02d", {1, 2, 3}, "01:02:03"},
      {"%s and %s", {"privacy", "terms"}, "privacy and terms"},
      {"%2$s / %1$s", {"a", "b"}, "b / a"},
      {"100%% sure, %d%%", {7}, "100% sure, 7%"},
      {"%5s|%-5s|%.2s", {"ab", "cd", "xyz"}, "   ab|cd   |xy"},
      {"%x %X %o %u %c", {255, 255, 8, 3, 65}, "ff FF 10 3 A"},
      {"%#x %+d % d", {255, 4, 4}, "0xff +4  4"},
      {"%.1f %e", {2.25, 1000.0}, "2.2 1.000000e+03"},
      {"%ld %lld %zu %hhd", {1, 2, 3, 4}, "1 2 3 4"},
      {"no conversion", {1, "unused"}, "no conversion"},
      {"%1$d %1$d", {9}, "9 9"},
      {"", {}, ""},
      // A translation that asks for another type, or for more values, does not fit.
      {"NIVEAU %s", {5}, no},
      {"LEVEL %d", {"5"}, no},
      {"%f", {1}, no},
      {"%d %d", {1}, no},
      {"%3$d", {1, 2}, no},
      {"%0$d", {1}, no},
      {"%1$d %d", {1, 2}, no},
      {"%d %1$d", {1, 2}, no},
      // Conversions that read or write memory, take their width from the values, or are cut off.
      {"%n", {1}, no},
      {"%p", {1}, no},
      {"%*d", {3, 1}, no},
      {"%.*s", {3, "abc"}, no},
      {"trailing %", {}, no},
      {"%5%", {}, no},
      {"%q", {}, no},
      {"%100d", {1}, no},
      {"%.100f", {1.0}, no},
      {"%#d", {1}, no},
      {"%05s", {"a"}, no},
      {"%.2c", {65}, no},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(checkedFormat(c.pattern, c.args), c.expected);
  }
}

TEST(CheckedFormatTest, LongTextsAndWideNumbersAreWrittenWhole) {
  const std::string text(5000, 'x');
  EXPECT_EQ(checkedFormat("[%s]", {text}), "[" + text + "]");
  EXPECT_EQ(checkedFormat("%99.99f", {-1e300})->size(), 1 + 301 + 1 + 99u);
  EXPECT_EQ(checkedFormat("%s", {std::string("a\0b", 3)}), std::string("a\0b", 3));
}

}  // namespace
