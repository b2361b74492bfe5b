// The framework's element types: what each makes from its keys and defaults, and the types
// whose classes are not part of the build yet.
#include <ostream>
#include <string>

#include "engine/render/clipping_node.h"
#include "engine/render/color_layer.h"
#include "engine/render/draw_node.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "engine/text/rich_text.h"
#include "engine/ui/widget.h"
#include "framework/ui/layout/element_types.h"
#include "ui_test_support.h"

namespace {

using ui_test::json;
using zorva::LanguageType;

// Casts a built node and records a failure if it is null or of another type. The test goes on
// after that with a null result, which is why some callers assert on it.
template <class T>
T* as(engine::Node* node) {
  auto* t = dynamic_cast<T*>(node);
  EXPECT_NE(t, nullptr);
  return t;
}

// One row of the font table; keys is raw XML pasted into the Label tag.
struct FontCase {
  LanguageType lang;
  const char* keys;
  const char* font;  // fontDescription() without the size
};

// GoogleTest finds this by the argument's type and uses it to print a failing row, with the
// language as its number.
void PrintTo(const FontCase& c, std::ostream* os) { *os << static_cast<int>(c.lang) << ' ' << c.keys; }

class LabelFontTest : public ui_test::UiTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(LabelFontTest, FontByLanguageAndKeys) {
  const FontCase& c = GetParam();
  // English rows rely on the language the fixture starts with.
  if (c.lang != LanguageType::English) useLanguage(c.lang);
  // With bold="true" as keys this builds <Label text="Hi" textSize="30" bold="true"/>.
  auto* label = as<engine::Label>(build(std::string("<Label text=\"Hi\" textSize=\"30\" ") + c.keys + "/>"));
  ASSERT_NE(label, nullptr);
  // The size is joined on here, so the "sys:" row expects "sys:@30".
  EXPECT_EQ(label->fontDescription(), std::string(c.font) + "@30");
}

// The rows fix an order of precedence: a named font beats bold, and bold beats light. Light alone
// gives the regular face. Japanese, Korean and Russian fall back to the system font unless a font
// is named, as the Chinese row does. A bare name such as Nunito-Black gains the folder and the
// .ttf ending, while a full path is used as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelFontTest,
    ::testing::Values(FontCase{LanguageType::English, "", "ttf:fonts/Roboto-Regular.ttf"},
                      FontCase{LanguageType::English, "bold=\"true\"", "ttf:fonts/Roboto-Bold.ttf"},
                      FontCase{LanguageType::English, "light=\"true\"", "ttf:fonts/Roboto-Regular.ttf"},
                      FontCase{LanguageType::German, "bold=\"true\" light=\"true\"", "ttf:fonts/Roboto-Bold.ttf"},
                      FontCase{LanguageType::English, "system=\"true\"", "sys:"},
                      FontCase{LanguageType::English, "system=\"true\" bold=\"true\"", "sys:sans-serif-medium"},
                      FontCase{LanguageType::English, "font=\"Nunito-Black\" bold=\"true\"", "ttf:fonts/Nunito-Black.ttf"},
                      FontCase{LanguageType::Japanese, "", "sys:"},
                      FontCase{LanguageType::Korean, "bold=\"true\"", "sys:sans-serif-medium"},
                      FontCase{LanguageType::Russian, "light=\"true\"", "sys:"},
                      FontCase{LanguageType::ChineseTraditional, "font=\"fonts/Roboto-Bold.ttf\"",
                               "ttf:fonts/Roboto-Bold.ttf"}));

class ElementTypesTest : public ui_test::UiTest {};

TEST_F(ElementTypesTest, LabelTextIsLocalisedAndDefaultsTo24) {
  // Loaded first, because the text is a key into the string table: SETTING must come out as
  // SETTINGS.
  zorva::loadStrings();
  auto* label = as<engine::Label>(build("<Label text=\"SETTING\"/>"));
  EXPECT_EQ(label->getString(), "SETTINGS");
  EXPECT_EQ(label->fontDescription(), "ttf:fonts/Roboto-Regular.ttf@24");
  EXPECT_EQ(label->getTextColor(), engine::Color4B::WHITE);
  EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlign::Left);
}

TEST_F(ElementTypesTest, LabelBoxAutoScaleAndEffects) {
  // Having the autoScale key is what counts, not its value: "false" here and an empty value below
  // both turn scaling on.
  auto* wide = as<engine::Label>(build("<Label text=\"A rather long line of text\" width=\"100\" autoScale=\"false\"/>"));
  const float width = wide->getContentSize().width;
  // Guards the next check: text that already fitted in 100 would not be shrunk at all.
  ASSERT_GT(width, 100);
  // Shrunk to fit: a text 250 wide, for example, would get a scale of 100 / 250 = 0.4.
  EXPECT_FLOAT_EQ(wide->getScale(), 100 / width);
  // The width served as a limit for the scale and did not become a text box.
  EXPECT_EQ(wide->getDimensions(), engine::Size(0, 0));

  auto* narrow = as<engine::Label>(build("<Label text=\"A\" width=\"100\" autoScale=\"\"/>"));
  // Scaling only shrinks; a text narrower than the limit keeps its size.
  EXPECT_EQ(narrow->getScale(), 1);

  // Without autoScale, width and height become the label's text box and the scale stays 1.
  auto* boxed = as<engine::Label>(build("<Label text=\"A rather long line\" width=\"100\" height=\"40\"/>"));
  EXPECT_EQ(boxed->getScale(), 1);
  EXPECT_EQ(boxed->getDimensions(), engine::Size(100, 40));

  auto* styled = as<engine::Label>(build(
      "<Label text=\"x\" textColor=\"#102030\" shadowColor=\"#000000\" outlineColor=\"#ff0000\" textAlign=\"right\"/>"));
  // Six hex digits carry no alpha, so the colour is opaque: 0x10, 0x20, 0x30 and 255.
  EXPECT_EQ(styled->getTextColor(), engine::Color4B(0x10, 0x20, 0x30, 255));
  EXPECT_TRUE(styled->isShadowEnabled());
  // Naming a shadow colour is enough to turn the shadow on; offset (0, -2), blur 0 and an outline
  // of 1 are the defaults.
  EXPECT_EQ(styled->getShadowOffset(), engine::Size(0, -2));
  EXPECT_EQ(styled->getShadowBlurRadius(), 0);
  EXPECT_EQ(styled->getOutlineSize(), 1);
  EXPECT_EQ(styled->getOutlineColor(), engine::Color4B(255, 0, 0, 255));
  EXPECT_EQ(styled->getHorizontalAlignment(), engine::TextHAlign::Right);

  // The same effects with offset and outline size given, which replace those defaults.
  auto* shadow = as<engine::Label>(build("<Label text=\"x\" shadowColor=\"#000000\" shadowOffset=\"3,4\" outlineColor=\"#fff\" outlineSize=\"3\"/>"));
  EXPECT_EQ(shadow->getShadowOffset(), engine::Size(3, 4));
  EXPECT_EQ(shadow->getOutlineSize(), 3);
}

TEST_F(ElementTypesTest, LabelAlignmentMirrorsInRightToLeftLanguages) {
  // Built once before and once after the language change, so the language is the one difference
  // between the two results.
  const char* xml = "<Label text=\"x\" textAlign=\"left\" enableRTL=\"true\"/>";
  EXPECT_EQ(as<engine::Label>(build(xml))->getHorizontalAlignment(), engine::TextHAlign::Left);
  // "centre" is not a known value and falls back to left; the accepted spelling is "center", used
  // below.
  EXPECT_EQ(as<engine::Label>(build("<Label text=\"x\" textAlign=\"centre\"/>"))->getHorizontalAlignment(),
            engine::TextHAlign::Left);
  // Everything built from here on is laid out for a right-to-left language.
  useLanguage(LanguageType::Arabic);
  EXPECT_EQ(as<engine::Label>(build(xml))->getHorizontalAlignment(), engine::TextHAlign::Right);
  // Without enableRTL the alignment is taken literally, even in Arabic.
  EXPECT_EQ(as<engine::Label>(build("<Label text=\"x\" textAlign=\"left\"/>"))->getHorizontalAlignment(),
            engine::TextHAlign::Left);
  // Centre is its own mirror image.
  EXPECT_EQ(as<engine::Label>(build("<Label text=\"x\" textAlign=\"center\" enableRTL=\"true\"/>"))
                ->getHorizontalAlignment(),
            engine::TextHAlign::Center);
}

TEST_F(ElementTypesTest, SpritesFlipAndMissingPicturesBuildNothing) {
  picture("ui/arrow.png", 30, 20);
  // flipRTL has no effect in English, while flipY works in any case.
  auto* sprite = as<engine::Sprite>(build("<Sprite src=\"ui/arrow.png\" flipRTL=\"true\" flipY=\"true\"/>"));
  EXPECT_EQ(sprite->getContentSize(), engine::Size(30, 20));
  EXPECT_FALSE(sprite->isFlippedX());
  EXPECT_TRUE(sprite->isFlippedY());
  EXPECT_TRUE(as<engine::Sprite>(build("<Sprite src=\"ui/arrow.png\" flipX=\"true\"/>"))->isFlippedX());
  // The same flipRTL key now turns the picture round.
  useLanguage(LanguageType::Hebrew);
  EXPECT_TRUE(as<engine::Sprite>(build("<Sprite src=\"ui/arrow.png\" flipRTL=\"true\"/>"))->isFlippedX());

  // A picture that cannot be found gives no node at all, not an empty one; a Sprite with no src
  // ends the same way.
  EXPECT_EQ(build("<Sprite src=\"ui/missing.png\"/>"), nullptr);
  EXPECT_EQ(build("<Scale9 src=\"ui/missing.png\"/>"), nullptr);
  EXPECT_EQ(build("<Sprite/>"), nullptr);
}

TEST_F(ElementTypesTest, ImageReferencesPreferSpriteFrames) {
  // The sheet's frame and the file made next share a name but differ in size, so the size of the
  // sprite tells which was used: 12 x 8 for the frame, 30 x 20 for the file.
  engine::test::fixtures::virtualSheet("sheets/ui", {{"ui/arrow.png", {12, 8}}});
  picture("ui/arrow.png", 30, 20);
  // Fatal, because without the sheet the checks below would compare against the file.
  ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSheet("sheets/ui.plist"));
  EXPECT_EQ(as<engine::Sprite>(build("<Sprite src=\"ui/arrow.png\"/>"))->getContentSize(), engine::Size(12, 8));
  auto* nine = as<engine::NineSliceSprite>(build("<Scale9 src=\"ui/arrow.png\" rect=\"2,2,4,4\" size=\"50,30\"/>"));
  // rect gives the cap insets of the nine-slice, and size the area it is stretched to.
  EXPECT_EQ(nine->getCapInsets(), engine::Rect(2, 2, 4, 4));
  EXPECT_EQ(nine->getContentSize(), engine::Size(50, 30));
}

TEST_F(ElementTypesTest, LayersLinesAndGradients) {
  // Eight digits put alpha first: 80 is 128, ff is 255, 88 is 136 and 00 is 0. With no size given,
  // the layer fills the 750 x 1334 screen.
  auto* color = as<engine::ColorLayer>(build("<Color color=\"#80ff8800\"/>"));
  EXPECT_EQ(color->getContentSize(), engine::Size(750, 1334));
  EXPECT_EQ(color->getColor(), engine::Color3B(255, 136, 0));
  EXPECT_EQ(color->getOpacity(), 128);

  auto* rect = as<engine::ColorLayer>(build("<Rect size=\"20,10\"/>"));
  EXPECT_EQ(rect->getContentSize(), engine::Size(20, 10));
  EXPECT_EQ(rect->getColor(), engine::Color3B::WHITE);

  // With "to" left out the line ends at (0, 0), and its width falls back to 2.
  auto* line = as<engine::DrawNode>(build("<Line from=\"1,2\"/>"));
  ASSERT_EQ(line->primitives().size(), 1u);
  EXPECT_EQ(line->primitives()[0].width, 2);
  // The outer parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(line->primitives()[0].points, (std::vector<engine::Vec2>{{1, 2}, {0, 0}}));
  EXPECT_EQ(line->primitives()[0].color, engine::Color4F::WHITE);
  EXPECT_EQ(as<engine::DrawNode>(build("<Line width=\"5\" to=\"3,4\"/>"))->primitives()[0].width, 5);

  EXPECT_EQ(as<engine::GradientLayer>(build("<Gradient/>"))->getVector(), engine::Vec2(0, -1));
  // The missing second number counts as 0 and does not keep the -1 of the default direction.
  EXPECT_EQ(as<engine::GradientLayer>(build("<Gradient vec=\"1\"/>"))->getVector(), engine::Vec2(1, 0));
  auto* gradient = as<engine::GradientLayer>(build("<GradientColor stColor=\"#ff0000\" endColor=\"#0000ff\"/>"));
  EXPECT_EQ(gradient->getStartColor(), engine::Color3B(255, 0, 0));
  EXPECT_EQ(gradient->getEndColor(), engine::Color3B(0, 0, 255));
  EXPECT_EQ(gradient->getVector(), engine::Vec2(0, -1));

  EXPECT_NE(dynamic_cast<engine::ui::Widget*>(build("<Widget/>")), nullptr);
}

TEST_F(ElementTypesTest, RichTextDefaults) {
  // With no other keys the text gets size 12 and is centred, unlike a Label, which defaults to 24
  // and left.
  auto* rich = as<engine::ui::RichText>(build("<RichText text=\"Hello\" size=\"300,0\"/>"));
  ASSERT_NE(rich, nullptr);
  ASSERT_EQ(rich->elements().size(), 1u);
  EXPECT_EQ(rich->elements()[0].size, 12);
  EXPECT_EQ(rich->elements()[0].color, engine::Color4B::WHITE);
  EXPECT_EQ(rich->elements()[0].face, "fonts/Roboto-Regular.ttf");
  EXPECT_FALSE(rich->isAdaptContentSize());
  EXPECT_EQ(rich->getHorizontalAlignment(), engine::TextHAlign::Center);

  // The size key here is fontSize, where a Label reads textSize.
  auto* bold = as<engine::ui::RichText>(build("<RichText text=\"Hi\" bold=\"true\" fontSize=\"30\" color=\"#102030\"/>"));
  EXPECT_EQ(bold->elements()[0].face, "fonts/Roboto-Bold.ttf");
  EXPECT_EQ(bold->elements()[0].size, 30);
  EXPECT_EQ(bold->elements()[0].color, engine::Color4B(0x10, 0x20, 0x30, 255));
}

TEST_F(ElementTypesTest, ClipWithItsStencil) {
  picture("ui/mask.png", 60, 40);
  auto* plain = as<engine::ClippingNode>(build("<Clip stencil=\"ui/mask.png\" pos=\"5,6\"/>"));
  ASSERT_NE(plain, nullptr);
  // Without a rect the stencil is a plain sprite.
  auto* stencil = as<engine::Sprite>(plain->getStencil());
  EXPECT_EQ(plain->getAlphaThreshold(), 0.5f);
  EXPECT_FALSE(plain->isInverted());
  EXPECT_TRUE(plain->isCascadeOpacityEnabled());
  EXPECT_EQ(stencil->getPosition(), engine::Vec2(5, 6));  // an unplaced clip puts the stencil at "pos"

  // Placed by its alignment: the stencil goes to the middle of the clip, plus "offset".
  auto* sized = as<engine::ClippingNode>(
      build("<Clip stencil=\"ui/mask.png\" rect=\"10,10,2,2\" size=\"200,100\" inverted=\"true\" align=\"leftBottom\""
            " offset=\"3,4\"/>"));
  ASSERT_NE(sized, nullptr);
  EXPECT_TRUE(sized->isInverted());
  // A rect makes the stencil a nine-slice, stretched to the clip's size.
  auto* nine = as<engine::NineSliceSprite>(sized->getStencil());
  EXPECT_EQ(nine->getContentSize(), engine::Size(200, 100));
  EXPECT_EQ(sized->getContentSize(), engine::Size(200, 100));
  // Aligned to the bottom-left corner, so the position is the offset alone.
  EXPECT_EQ(sized->getPosition(), engine::Vec2(3, 4));
  // Half of 200 x 100 plus the offset: 100 + 3 = 103 and 50 + 4 = 54. The offset therefore counts
  // for the clip and again for its stencil.
  EXPECT_EQ(nine->getPosition(), engine::Vec2(103, 54));

  // Without its stencil picture the whole clip is dropped.
  EXPECT_EQ(build("<Clip stencil=\"ui/missing.png\"/>"), nullptr);
}

TEST_F(ElementTypesTest, TypesWhoseClassesAreNotBuiltYetAreSkipped) {
  const char* pending[] = {"CoinHud", "GameToolButton", "Switcher", "Timer", "BaseDialogNode"};
  for (const char* type : pending) {
    // Cleared each round, so the message found belongs to this type and not to an earlier one.
    engine::logcap::clear();
    EXPECT_EQ(build(std::string("<") + type + " id=\"x\"/>"), nullptr) << type;
    EXPECT_TRUE(logged(std::string("element type \"") + type + "\" is not available in this build")) << type;
  }
  // None of the skipped types left a node behind in the scene.
  EXPECT_EQ(scene()->getChildrenCount(), 0);
}

}  // namespace
