// The value readers of layouts and actions: numbers, sizes and points with percentages,
// rectangles, flags, texts and the alignment names.
#include <cfloat>
#include <climits>
#include <ostream>
#include <string>

#include "framework/ui/layout/values.h"
#include "ui_test_support.h"

namespace {

using ui_test::json;

TEST(NumberReaderTest, LeadingNumberOfTheText) {
  const struct {
    const char* text;
    float number;
    int integer;
  } cases[] = {
      {"", 0, 0},           {"abc", 0, 0},      {"12px", 12, 12},        {"-3.5e2x", -350, -3},
      {"+4", 4, 4},         {".5", 0.5f, 0},    {"5.", 5, 5},            {"1e", 1, 1},
      {"  7", 7, 7},        {"-", 0, 0},        {"1e999", FLT_MAX, 1},   {"-1e999", -FLT_MAX, -1},
      {"1e-999", 0, 1},     {"0x10", 0, 0},     {"inf", 0, 0},           {"nan", 0, 0},
      {"2147483648", 2147483648.0f, INT_MAX},   {"-99999999999", -99999999999.0f, INT_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zorva::parseFloat(c.text), c.number) << c.text;
    EXPECT_EQ(zorva::parseInt(c.text), c.integer) << c.text;
  }
}

TEST(SplitTest, EmptyPiecesBetweenSeparatorsButNoneAtTheEnd) {
  using V = std::vector<std::string>;
  EXPECT_EQ(zorva::split("", ','), V{});
  EXPECT_EQ(zorva::split("a", ','), V{"a"});
  EXPECT_EQ(zorva::split("a,,b", ','), (V{"a", "", "b"}));
  EXPECT_EQ(zorva::split("a,b,", ','), (V{"a", "b"}));
  EXPECT_EQ(zorva::split(",a", ','), (V{"", "a"}));
}

TEST(FlagReaderTest, OnlyTheFourSpellingsCount) {
  const json e = {{"a", "true"}, {"b", "True"}, {"c", "false"}, {"d", "False"}, {"e", "TRUE"}, {"f", "yes"}, {"g", 1}};
  EXPECT_TRUE(zorva::getBool(e, "a", false));
  EXPECT_TRUE(zorva::getBool(e, "b", false));
  EXPECT_FALSE(zorva::getBool(e, "c", true));
  EXPECT_FALSE(zorva::getBool(e, "d", true));
  for (const char* key : {"e", "f", "g", "absent"}) {
    EXPECT_TRUE(zorva::getBool(e, key, true)) << key;
    EXPECT_FALSE(zorva::getBool(e, key, false)) << key;
  }
}

TEST(TextReaderTest, LineBreaksAndValuesThatAreNotTexts) {
  const json e = {{"t", "one\\ntwo\\\\n"}, {"n", 5}, {"o", {{"a", "b"}}}};
  EXPECT_EQ(zorva::getString(e, "t"), "one\ntwo\\\n");
  EXPECT_EQ(zorva::getString(e, "n"), "");
  EXPECT_EQ(zorva::getString(e, "o"), "");
  EXPECT_EQ(zorva::getString(json::array({"t"}), "t"), "");
  EXPECT_EQ(zorva::getString(json(), "t"), "");
  // A present key that is not a number reads 0; an absent one keeps the default.
  EXPECT_EQ(zorva::getFloat(e, "n", 9), 0);
  EXPECT_EQ(zorva::getFloat(e, "absent", 9), 9);
}

TEST(RectReaderTest, ExactlyFourNumbers) {
  const json e = {{"three", "10,10,20"}, {"four", "1,2,3.5,abc"}, {"five", "1,2,3,4,5"}};
  EXPECT_EQ(zorva::getRect(e, "three"), engine::Rect::zero());
  EXPECT_EQ(zorva::getRect(e, "four"), engine::Rect(1, 2, 3.5f, 0));
  EXPECT_EQ(zorva::getRect(e, "five"), engine::Rect::zero());
  EXPECT_EQ(zorva::getRect(e, "absent"), engine::Rect::zero());
}

TEST(AlignNameTest, TenNamesCaseSensitive) {
  const char* names[] = {"none", "leftBottom", "left", "leftTop", "bottom", "center",
                         "top", "rightBottom", "right", "rightTop"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(zorva::alignTypeFromName(names[i]), i) << names[i];
  EXPECT_EQ(zorva::alignTypeFromName("Center"), zorva::kAlignNone);
  EXPECT_EQ(zorva::alignTypeFromName(""), zorva::kAlignNone);
}

struct SizeCase {
  const char* text;
  engine::Size start;
  engine::Size expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SizeReaderTest : public ui_test::UiTest, public ::testing::WithParamInterface<SizeCase> {};

// On a visible size of 750 x 1334.
TEST_P(SizeReaderTest, PiecesPercentagesAndMissingComponents) {
  const SizeCase& c = GetParam();
  engine::Size s = c.start;
  zorva::parseSize(c.text, &s);
  EXPECT_EQ(s, c.expected);
  engine::Vec2 v(c.start.width, c.start.height);
  zorva::parseVec2(c.text, &v);
  EXPECT_EQ(v, engine::Vec2(c.expected.width, c.expected.height));
}

INSTANTIATE_TEST_SUITE_P(Values, SizeReaderTest,
                         ::testing::Values(SizeCase{"50%,25%", {}, {375, 333.5f}},
                                           SizeCase{"100", {7, 9}, {100, 9}},
                                           SizeCase{"abc", {7, 9}, {0, 9}},
                                           SizeCase{"10,,20", {7, 9}, {10, 0}},
                                           SizeCase{",5", {7, 9}, {0, 5}},
                                           SizeCase{" 3, 4,99", {}, {3, 4}},
                                           SizeCase{"1e2,2.5e-1", {}, {100, 0.25f}},
                                           SizeCase{"%,x%", {7, 9}, {0, 0}},
                                           SizeCase{"10%20,200%", {}, {75, 2668}},
                                           SizeCase{"", {7, 9}, {7, 9}}));

}  // namespace
