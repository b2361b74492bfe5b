#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/font_metrics.h"
#include "engine/text/utf8.h"

using engine::appendUtf8;
using engine::SurrogateHalf;

namespace {

std::string bytes(char32_t cp, SurrogateHalf halves) {
  std::string out = "<";  // appends, so what is there stays
  appendUtf8(out, cp, halves);
  return out;
}

}  // namespace

TEST(Utf8, EachCodePointTakesTheShortestFormAndHalvesAreWrittenOnlyWhenAskedFor) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    char32_t cp;
    std::string replaced;  // SurrogateHalf::Replace
    std::string encoded;   // SurrogateHalf::Encode
  };
  const std::vector<Case> cases = {
      {0x0000, std::string(1, '\0'), std::string(1, '\0')},
      {0x007F, "\x7F", "\x7F"},
      {0x0080, "\xC2\x80", "\xC2\x80"},
      {0x07FF, "\xDF\xBF", "\xDF\xBF"},
      {0x0800, "\xE0\xA0\x80", "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {0xD800, fffd, "\xED\xA0\x80"},
      {0xDBFF, fffd, "\xED\xAF\xBF"},
      {0xDC00, fffd, "\xED\xB0\x80"},
      {0xDFFF, fffd, "\xED\xBF\xBF"},
      {0xE000, "\xEE\x80\x80", "\xEE\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {0x110000, fffd, fffd},
      {0x7FFFFFFF, fffd, fffd},
      {0xFFFFFFFF, fffd, fffd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes(c.cp, SurrogateHalf::Replace), "<" + c.replaced) << std::hex << static_cast<uint32_t>(c.cp);
    EXPECT_EQ(bytes(c.cp, SurrogateHalf::Encode), "<" + c.encoded) << std::hex << static_cast<uint32_t>(c.cp);
  }
}

TEST(Utf8, TextEncodingReplacesWhatHasNoFormAndRoundTripsTheRest) {
  EXPECT_EQ(engine::encodeUtf8(U"a\U0001F600\u00E9"), "a\xF0\x9F\x98\x80\xC3\xA9");
  const std::u32string bad = {U'a', char32_t(0xD800), char32_t(0x110000), U'b'};
  EXPECT_EQ(engine::encodeUtf8(bad), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
  const std::u32string text = U"x\u07FF\u0800\uFFFF\U00010000\U0010FFFF";
  EXPECT_EQ(engine::decodeUtf8(engine::encodeUtf8(text)), text);
}
