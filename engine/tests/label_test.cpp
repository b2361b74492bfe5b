#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/tree_dump.h"
#include "engine/test/harness.h"
#include "engine/text/bitmap_font.h"
#include "engine/text/font_metrics.h"
#include "engine/text/label.h"

using namespace engine;
using engine::test::Harness;

namespace {

constexpr float kEps = 1e-3f;

enum class Font { System, Ttf, BoldTtf, MissingBitmap };

Label* make(Font font, const std::string& text, float size, Size dims = {}) {
  switch (font) {
    case Font::System: return Label::createWithSystemFont(text, "", size, dims);
    case Font::Ttf: return Label::createWithTTF(text, "fonts/Roboto-Regular.ttf", size, dims);
    case Font::BoldTtf: return Label::createWithTTF(text, "fonts/Roboto-Bold.ttf", size, dims);
    case Font::MissingBitmap: {
      Label* l = Label::createWithBMFont("fonts/none.fnt", text);
      if (l) l->setDimensions(dims.width, dims.height);
      return l;
    }
  }
  return nullptr;
}

struct SizeCase {
  const char* what;
  Font font;
  std::string text;
  float size;
  Size dims;
  Size expected;
  std::vector<std::string> lines;
};

// Widths by the documented estimate: at size 10 a space is 3, other ASCII 5.5, a wide
// character 10, anything else 6; a line is 12.5 high.
TEST(LabelMetrics, ContentSizesFollowTheEstimate) {
  Harness h;
  const std::vector<SizeCase> cases = {
      {"ascii", Font::System, "Hello", 20, {}, {55, 25}, {"Hello"}},
      {"space", Font::System, "Hi there", 20, {}, {83, 25}, {"Hi there"}},
      {"leading spaces count", Font::System, "  ab", 10, {}, {17, 12.5f}, {"  ab"}},
      {"cjk is wide", Font::System, "你好", 20, {}, {40, 25}, {"你好"}},
      {"hangul and ascii", Font::Ttf, "A한", 20, {}, {31, 25}, {"A한"}},
      {"other code points", Font::System, "é😀", 10, {}, {12, 12.5f}, {"é😀"}},
      {"invalid utf-8 is one replacement", Font::System, "a\xff", 10, {}, {11.5f, 12.5f}, {"a\xEF\xBF\xBD"}},
      {"bold ttf", Font::BoldTtf, "Hello", 20, {}, {57.75f, 25}, {"Hello"}},
      {"multi-line", Font::System, "ab\ncdef", 10, {}, {22, 25}, {"ab", "cdef"}},
      {"trailing newline", Font::System, "ab\n", 10, {}, {11, 25}, {"ab", ""}},
      {"empty", Font::System, "", 10, {}, {0, 0}, {}},
      {"wrapped by words", Font::System, "aaa bbb ccc", 10, {40, 0}, {40, 25}, {"aaa bbb", "ccc"}},
      {"spaces at a wrap are dropped", Font::System, "aaa    bbb", 10, {20, 0}, {20, 25}, {"aaa", "bbb"}},
      {"long word cut per code point", Font::System, "abcdefghij", 10, {20, 0}, {20, 50},
       {"abc", "def", "ghi", "j"}},
      {"cjk wraps per character", Font::System, "你好世界", 10, {25, 0}, {25, 25}, {"你好", "世界"}},
      {"cjk after a word", Font::System, "ab你好", 10, {25, 0}, {25, 25}, {"ab你", "好"}},
      {"fixed box", Font::System, "Hello", 10, {100, 50}, {100, 50}, {"Hello"}},
      {"missing bitmap font estimates at 30", Font::MissingBitmap, "ab", 0, {}, {33, 37.5f}, {"ab"}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Label* l = make(c.font, c.text, c.size, c.dims);
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->getContentSize().width, c.expected.width, kEps);
    EXPECT_NEAR(l->getContentSize().height, c.expected.height, kEps);
    EXPECT_EQ(l->getLines(), c.lines);
    EXPECT_EQ(l->getStringNumLines(), static_cast<int>(c.lines.size()));
  }
}

TEST(LabelMetrics, SizeFollowsLaterChanges) {
  Harness h;
  TrueTypeConfig config{"fonts/Roboto-Regular.ttf", 10, 0};
  Label* l = Label::createWithTTF(config, "aaa bbb", TextHAlign::Left, 20);
  ASSERT_NE(l, nullptr);
  // The maximum line width wraps, but the width is the widest line.
  EXPECT_EQ(l->getStringNumLines(), 2);
  EXPECT_NEAR(l->getContentSize().width, 16.5f, kEps);

  l->setMaxLineWidth(0);
  l->setString("ab\ncd");
  l->setLineHeight(30);
  EXPECT_NEAR(l->getContentSize().height, 60, kEps);
  l->setLineHeight(0);  // back to the font's own
  EXPECT_NEAR(l->getContentSize().height, 25, kEps);

  // An outline adds twice its size on both axes.
  l->enableOutline(Color4B::BLACK, 2);
  EXPECT_NEAR(l->getContentSize().width, 15, kEps);
  EXPECT_NEAR(l->getContentSize().height, 29, kEps);
  l->disableEffect(LabelEffect::Outline);
  EXPECT_NEAR(l->getContentSize().width, 11, kEps);

  // A size change through a copy of the configuration, as the font-size helpers do it.
  TrueTypeConfig bigger = l->getTrueTypeConfig();
  bigger.fontSize = 20;
  EXPECT_TRUE(l->setTrueTypeConfig(bigger));
  EXPECT_NEAR(l->getContentSize().width, 22, kEps);

  // Toast style: wrap at a width with automatic height.
  l->setString("aaaa bbbb cccc");
  l->setDimensions(50, 0);
  EXPECT_EQ(l->getLines(), (std::vector<std::string>{"aaaa", "bbbb", "cccc"}));
  EXPECT_NEAR(l->getContentSize().height, 75, kEps);
}

TEST(LabelMetrics, ReplacedMetricsAreUsedUntilReset) {
  Harness h;
  struct Fixed : FontMetrics {
    float advance(char32_t, const FontKey&) const override { return 7; }
    float lineHeight(const FontKey&) const override { return 9; }
  };
  setFontMetrics(std::make_unique<Fixed>());
  Label* l = Label::createWithSystemFont("abc", "", 100);
  EXPECT_EQ(l->getContentSize(), Size(21, 9));
  setFontMetrics(nullptr);
  l->setString("ab");
  EXPECT_NEAR(l->getContentSize().width, 110, kEps);
}

TEST(Label, StateEffectsAndAlignmentAreStored) {
  Harness h;
  Label* l = Label::createWithSystemFont("x", "sans-serif-medium", 32, {200, 0}, TextHAlign::Center, TextVAlign::Bottom);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getLabelKind(), LabelKind::System);
  EXPECT_EQ(l->getSystemFontName(), "sans-serif-medium");
  EXPECT_EQ(l->getSystemFontSize(), 32);
  EXPECT_EQ(l->getDimensions(), Size(200, 0));
  EXPECT_EQ(l->getHorizontalAlignment(), TextHAlign::Center);
  EXPECT_EQ(l->getVerticalAlignment(), TextVAlign::Bottom);
  EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(l->getTextColor(), Color4B::WHITE);
  EXPECT_EQ(l->getLabelEffectType(), LabelEffect::Normal);

  const Color4B shadow(1, 2, 3, 4), outline(5, 6, 7, 8);
  l->enableShadow(shadow, {0, -2}, 0);
  EXPECT_EQ(l->getLabelEffectType(), LabelEffect::Shadow);
  EXPECT_EQ(l->getShadowOffset(), Size(0, -2));
  EXPECT_EQ(l->getShadowBlurRadius(), 0);
  EXPECT_EQ(l->getEffectColor(), shadow);

  // An outline is reported over a shadow, so a button can tell its label has one.
  l->enableOutline(outline, 3);
  EXPECT_EQ(l->getLabelEffectType(), LabelEffect::Outline);
  EXPECT_EQ(l->getEffectColor(), outline);
  EXPECT_EQ(l->getOutlineSize(), 3);
  l->enableOutline(Color4B::RED);  // no size: keeps 3
  EXPECT_EQ(l->getOutlineSize(), 3);
  EXPECT_EQ(l->getOutlineColor(), Color4B::RED);
  EXPECT_TRUE(l->isShadowEnabled());

  l->enableUnderline();
  EXPECT_TRUE(l->isUnderlined());
  l->disableEffect();
  EXPECT_EQ(l->getLabelEffectType(), LabelEffect::Normal);
  EXPECT_FALSE(l->isUnderlined());
  EXPECT_EQ(l->getOutlineSize(), 0);

  l->setAlignment(TextHAlign::Right);
  EXPECT_EQ(l->getHorizontalAlignment(), TextHAlign::Right);
  EXPECT_EQ(l->getVerticalAlignment(), TextVAlign::Bottom);

  // The font setters switch the kind; a configuration without a file changes nothing.
  EXPECT_FALSE(l->setTrueTypeConfig({}));
  EXPECT_EQ(l->getLabelKind(), LabelKind::System);
  EXPECT_TRUE(l->setTrueTypeConfig({"fonts/Roboto-Bold.ttf", 40, 0}));
  EXPECT_EQ(l->getLabelKind(), LabelKind::TTF);
  EXPECT_EQ(Label::createWithTTF({}, "x"), nullptr);
  EXPECT_EQ(Label::createWithBMFont("", "x"), nullptr);
}

TEST(Label, DumpShowsTextFontAndColour) {
  Harness h;
  Label* ttf = Label::createWithTTF("LEVEL 3", "fonts/Roboto-Bold.ttf", 40);
  Label* sys = Label::createWithSystemFont("a\"b", "", 12.5f);
  sys->setTextColor(Color4B(0x43, 0x7a, 0xee, 0x80));
  DumpOptions only;
  only.omit = {"z", "pos", "size", "anchor", "scale", "rot", "op", "vis", "running", "actions", "timers"};
  EXPECT_EQ(dumpTree(ttf, only), "Label text=\"LEVEL 3\" font=ttf:fonts/Roboto-Bold.ttf@40 color=#ffffffff\n");
  EXPECT_EQ(dumpTree(sys, only), "Label text=\"a\\\"b\" font=sys:@12.5 color=#437aee80\n");
}

TEST(Label, DrawAddsOneLabelCommand) {
  struct Recorder : Renderer {
    std::vector<DrawCommand> commands;
    void addCommand(const DrawCommand& c) override { commands.push_back(c); }
  };
  Harness h;
  Recorder recorder;
  Scene* scene = Scene::create();
  Label* l = Label::createWithTTF("Play", "fonts/Roboto-Bold.ttf", 40);
  l->setOpacity(128);
  scene->addChild(l);
  h.runScene(scene);
  Director::getInstance()->setRenderer(&recorder);
  h.step();
  Director::getInstance()->setRenderer(nullptr);
  ASSERT_EQ(recorder.commands.size(), 1u);
  EXPECT_EQ(recorder.commands[0].node, l);
  EXPECT_EQ(recorder.commands[0].kind, "label");
  EXPECT_EQ(recorder.commands[0].resource, "fonts/Roboto-Bold.ttf");
  EXPECT_EQ(recorder.commands[0].opacity, 128);
}

TEST(Label, MissingTtfFontIsLenientAndLoggedOnce) {
  Harness h;
  logcap::clear();
  h.files().addVirtualFile("fonts/Present.ttf", Data::fromString("not really a font"));
  Label* a = Label::createWithTTF("one", "fonts/Missing.ttf", 20);
  Label* b = Label::createWithTTF("two", "fonts/Missing.ttf", 24);
  Label* c = Label::createWithTTF("three", "fonts/Present.ttf", 24);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(a->getContentSize().width, 3 * 11, kEps);
  EXPECT_EQ(logcap::count("font file not found: fonts/Missing.ttf"), 1u);
  EXPECT_EQ(logcap::count("fonts/Present.ttf"), 0u);
}

// A tiny font: digits 0 and 1, a space, a quoted face with a space in it, and a few
// records that are broken on purpose.
constexpr const char* kDigitsFnt =
    "info face=\"Digits Bold\" size=-32 bold=1 padding=0,0,0,0\r\n"
    "common lineHeight=40 base=31 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"digits.png\"\n"
    "chars count=4\n"
    "char id=48 x=0 y=0 width=18 height=30 xoffset=1 yoffset=4 xadvance=20 page=0\n"
    "char id=49 x=20 y=0 width=10 height=30 xoffset=0 yoffset=4 xadvance=12 page=0\n"
    "char id=32 x=0 y=0 width=0 height=0 xadvance=10\n"
    "char id=abc xadvance=99\n"
    "char id=50\n"
    "kerning first=48 second=49 amount=-2\n";

TEST(BitmapFont, ParsesTheTextFormat) {
  auto font = BitmapFont::parse(kDigitsFnt);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->face(), "Digits Bold");
  EXPECT_EQ(font->size(), 32);
  EXPECT_EQ(font->lineHeight(), 40);
  EXPECT_EQ(font->base(), 31);
  EXPECT_EQ(font->pages(), std::vector<std::string>{"digits.png"});
  EXPECT_EQ(font->glyphCount(), 3u);
  EXPECT_EQ(font->advance(U'0'), 20);
  EXPECT_EQ(font->advance(U'1'), 12);
  EXPECT_NEAR(font->averageAdvance(), 14, kEps);
  EXPECT_NEAR(font->advance(U'7'), 14, kEps);  // unknown: the average

  for (const char* bad : {"", "garbage\n\x01\x02", "common lineHeight=0\n", "common lineHeight=abc\n",
                          "info size=12\nchar id=48 xadvance=20\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(BitmapFont::parse(bad), nullptr);
  }
}

TEST(BitmapFont, LabelMeasuresWithTheFile) {
  Harness h;
  logcap::clear();
  h.files().addVirtualFile("fonts/digits.fnt", Data::fromString(kDigitsFnt));
  Label* l = Label::createWithBMFont("fonts/digits.fnt", "10 7");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getLabelKind(), LabelKind::BMFont);
  EXPECT_EQ(l->getBMFontSize(), 32);
  EXPECT_NEAR(l->getContentSize().width, 12 + 20 + 10 + 14, kEps);
  EXPECT_NEAR(l->getContentSize().height, 40, kEps);
  l->setString("1\n0");
  EXPECT_NEAR(l->getContentSize().height, 80, kEps);
  EXPECT_EQ(dumpTree(l, {0, true, {"z", "pos", "size", "anchor", "scale", "rot", "op", "vis", "running",
                                   "actions", "timers"}}),
            "Label text=\"1\\n0\" font=bmf:fonts/digits.fnt color=#ffffffff\n");
  EXPECT_EQ(logcap::count("bitmap font"), 0u);

  // A file that is not a font is lenient too, and logged once.
  h.files().addVirtualFile("fonts/broken.fnt", Data::fromString("nothing here"));
  Label* b1 = Label::createWithBMFont("fonts/broken.fnt", "ab");
  Label* b2 = Label::createWithBMFont("fonts/broken.fnt", "ab");
  ASSERT_NE(b1, nullptr);
  ASSERT_NE(b2, nullptr);
  EXPECT_NEAR(b1->getContentSize().width, 33, kEps);
  EXPECT_EQ(logcap::count("not a usable bitmap font: fonts/broken.fnt"), 1u);
}

}  // namespace
