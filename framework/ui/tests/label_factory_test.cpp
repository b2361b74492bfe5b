// Label factories: the font files and system fonts by language, font size and weight helpers,
// bitmap fonts, and the rich-text markup the three rich-text forms write.
#include <string>

#include "engine/text/label.h"
#include "engine/text/rich_text.h"
#include "framework/ui/text/default_fonts.h"
#include "framework/ui/text/label_factory.h"
#include "ui_test_support.h"

namespace {

using zorva::LanguageType;

class LabelFactoryTest : public ui_test::UiTest {};

TEST_F(LabelFactoryTest, DefaultFontsByLanguage) {
  const struct {
    LanguageType lang;
    bool ttf;
    const char* regular;
    const char* bold;
  } cases[] = {
      {LanguageType::German, true, "fonts/Roboto-Regular.ttf", "fonts/Roboto-Bold.ttf"},
      {LanguageType::Korean, false, "", "sans-serif-medium"},
      {LanguageType::Chinese, false, "", "sans-serif-medium"},
      {LanguageType::ChineseTraditional, false, "", "sans-serif-medium"},
      {LanguageType::Russian, false, "", "sans-serif-medium"},
      {LanguageType::Japanese, false, "", "sans-serif-medium"},
      {LanguageType::Arabic, true, "fonts/Roboto-Regular.ttf", "fonts/Roboto-Bold.ttf"},
  };
  for (const auto& c : cases) {
    useLanguage(c.lang);
    EXPECT_EQ(zorva::shouldUseTTF(), c.ttf) << static_cast<int>(c.lang);
    EXPECT_EQ(zorva::defaultFontName(), c.regular) << static_cast<int>(c.lang);
    EXPECT_EQ(zorva::defaultLightFontName(), c.regular) << static_cast<int>(c.lang);
    EXPECT_EQ(zorva::defaultBoldFontName(), c.bold) << static_cast<int>(c.lang);
    EXPECT_EQ(zorva::defaultSystemFont(), "");
    EXPECT_EQ(zorva::defaultSystemBoldFont(), "sans-serif-medium");
  }
}

TEST_F(LabelFactoryTest, LabelsFollowTheLanguage) {
  engine::Label* english = zorva::makeLabel(scene(), "Hi", 20, engine::Color4B::RED);
  EXPECT_EQ(english->getParent(), scene());
  EXPECT_EQ(english->fontDescription(), "ttf:fonts/Roboto-Regular.ttf@20");
  EXPECT_EQ(english->getTextColor(), engine::Color4B::RED);
  EXPECT_EQ(english->getHorizontalAlignment(), engine::TextHAlign::Left);
  EXPECT_EQ(english->getVerticalAlignment(), engine::TextVAlign::Top);
  EXPECT_EQ(zorva::makeBoldLabel(nullptr, "Hi", 20, engine::Color4B::WHITE)->fontDescription(),
            "ttf:fonts/Roboto-Bold.ttf@20");

  useLanguage(LanguageType::Japanese);
  engine::Label* japanese = zorva::makeLabel(nullptr, "Hi", 20, engine::Color4B::WHITE);
  EXPECT_EQ(japanese->getLabelKind(), engine::LabelKind::System);
  EXPECT_EQ(japanese->getSystemFontName(), "");
  EXPECT_EQ(japanese->getParent(), nullptr);
  EXPECT_EQ(zorva::makeBoldLabel(nullptr, "Hi", 20, engine::Color4B::WHITE)->fontDescription(),
            "sys:sans-serif-medium@20");
  EXPECT_EQ(zorva::makeLightLabel(nullptr, "Hi", 20, engine::Color4B::BLUE)->getTextColor(), engine::Color4B::BLUE);
}

TEST_F(LabelFactoryTest, TrueTypeFileNames) {
  EXPECT_EQ(zorva::makeTTF(nullptr, "a", "Roboto-Bold", 10, engine::Color4B::WHITE)->fontDescription(),
            "ttf:fonts/Roboto-Bold.ttf@10");
  EXPECT_EQ(zorva::makeTTF(nullptr, "a", "fonts/Roboto-Bold.ttf", 10, engine::Color4B::WHITE)->fontDescription(),
            "ttf:fonts/Roboto-Bold.ttf@10");
  EXPECT_EQ(zorva::makeTTF(nullptr, "a", "ttf", 10, engine::Color4B::WHITE)->fontDescription(),
            "ttf:fonts/ttf.ttf@10");
  EXPECT_EQ(zorva::makeTTF(nullptr, "a", "X.TTF", 10, engine::Color4B::WHITE)->fontDescription(),
            "ttf:fonts/X.TTF.ttf@10");
}

TEST_F(LabelFactoryTest, SizeAndWeightHelpersByKind) {
  engine::Label* ttf = zorva::makeLabel(nullptr, "a", 20, engine::Color4B::WHITE);
  zorva::setFontSize(ttf, 31);
  EXPECT_EQ(zorva::getFontSize(ttf), 31);
  zorva::setBold(ttf, true);
  EXPECT_EQ(ttf->fontDescription(), "ttf:fonts/Roboto-Bold.ttf@31");
  zorva::setBold(ttf, false);
  EXPECT_EQ(ttf->fontDescription(), "ttf:fonts/Roboto-Regular.ttf@31");

  engine::Label* system = zorva::makeSystemLabel(nullptr, "a", 20, engine::Color4B::WHITE);
  zorva::setFontSize(system, 18);
  EXPECT_EQ(zorva::getFontSize(system), 18);
  zorva::setBold(system, true);
  EXPECT_EQ(system->fontDescription(), "sys:sans-serif-medium@18");
  zorva::setLight(system, false);
  EXPECT_EQ(system->fontDescription(), "sys:@18");

  ui_test::UiTest::file("fonts/digits.fnt",
                        "info face=\"Digits\" size=32\ncommon lineHeight=40 base=31\nchar id=48 xadvance=20\n");
  engine::Label* bitmap = zorva::makeBMFontLabel(scene(), "00", "fonts/digits.fnt");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->getParent(), scene());
  EXPECT_EQ(zorva::getFontSize(bitmap), 0);
  const std::string before = bitmap->fontDescription();
  zorva::setFontSize(bitmap, 50);
  zorva::setBold(bitmap, true);
  EXPECT_EQ(bitmap->fontDescription(), before);
  EXPECT_EQ(bitmap->getContentSize().width, 40);
  EXPECT_EQ(zorva::makeBMFontLabel(nullptr, "0", ""), nullptr);
}

TEST(RichTextOpeningTest, OnlyTheAttributesThatAreSet) {
  EXPECT_EQ(zorva::richTextOpening({"", 0, "#437aee"}), "<font color='#437aee'>");
  EXPECT_EQ(zorva::richTextOpening({"", 30, ""}), "<font size='30.000000'>");
  EXPECT_EQ(zorva::richTextOpening({"fonts/Roboto-Bold.ttf", 24.5f, "#fff"}),
            "<font face='fonts/Roboto-Bold.ttf' size='24.500000' color='#fff'>");
  EXPECT_EQ(zorva::richTextOpening({"", -3, ""}), "<font>");
}

TEST_F(LabelFactoryTest, EachTagPairBecomesAFontElementOfItsStyle) {
  // A tag that is a prefix of another ("a" of "ab") touches only its own pairs; an unused tag
  // changes nothing; the style gives what a tag leaves unset.
  const zorva::RichTextTags tags = {{"ab", {"", 0, "#00ff00"}}, {"a", {"", 30, ""}}, {"unused", {"", 0, "#123456"}}};
  engine::ui::RichText* rich = zorva::makeRichText(scene(), "x <a>big</a> <ab>green</ab>", zorva::RichTextStyle{"", 20, "#ff0000"}, tags);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->getParent(), scene());
  EXPECT_FALSE(rich->isAdaptContentSize());
  EXPECT_EQ(rich->getWrapMode(), engine::ui::WrapMode::PerWord);
  EXPECT_EQ(rich->getHorizontalAlignment(), engine::TextHAlign::Center);
  const auto& runs = rich->elements();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[1].text, "big");
  EXPECT_EQ(runs[1].size, 30);
  EXPECT_EQ(runs[1].color, engine::Color4B(255, 0, 0, 255));
  EXPECT_EQ(runs[3].text, "green");
  EXPECT_EQ(runs[3].size, 20);
  EXPECT_EQ(runs[3].color, engine::Color4B(0, 255, 0, 255));
  EXPECT_EQ(rich->defaults().at(engine::ui::RichText::kLinkColor), "#437aee");
}

TEST_F(LabelFactoryTest, SimpleRichTextWrapsTheTextInOneColour) {
  engine::ui::RichText* rich =
      zorva::makeRichText(nullptr, "Read <a href='https://example.org'>this</a>", "fonts/Roboto-Bold.ttf", 24, "#ffffff");
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->getParent(), nullptr);
  EXPECT_TRUE(rich->isMarkupValid());
  ASSERT_EQ(rich->elements().size(), 2u);
  EXPECT_EQ(rich->elements()[0].color, engine::Color4B::WHITE);
  EXPECT_EQ(rich->elements()[0].face, "fonts/Roboto-Bold.ttf");
  EXPECT_EQ(rich->elements()[0].size, 24);
  EXPECT_EQ(rich->elements()[1].href, "https://example.org");
  EXPECT_EQ(rich->elements()[1].color, engine::Color4B(0x43, 0x7a, 0xee, 255));
}

}  // namespace
