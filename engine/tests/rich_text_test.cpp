#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/text/label.h"
#include "engine/text/rich_text.h"

using namespace engine;
using engine::test::Harness;
using engine::ui::RichElement;
using engine::ui::RichText;
using engine::ui::RichTextDefaults;

namespace {

constexpr float kEps = 1e-3f;

RichElement text(std::string t, float size, Color4B color, std::string face = "") {
  RichElement e;
  e.text = std::move(t);
  e.size = size;
  e.color = color;
  e.face = std::move(face);
  return e;
}

TEST(RichMarkup, RunsTakeDefaultsAndElementStyles) {
  Harness h;
  const RichTextDefaults defaults = {{RichText::kFontSize, "20.000000"},
                                     {RichText::kFontFace, "fonts/Roboto-Regular.ttf"},
                                     {RichText::kFontColor, "#00ff00"}};
  const std::string face = "fonts/Roboto-Regular.ttf";
  const Color4B green(0, 255, 0, 255), red(255, 0, 0, 255), link(0x43, 0x7a, 0xee, 255);
  std::vector<RichElement> out;
  ASSERT_TRUE(ui::parseRichMarkup("Hi <font color='#f00' size='30' face='sans-serif-medium'>big</font> "
                                  "<b>bold</b><u>u</u><font size='x' color='red'>same</font><br/>"
                                  "&lt;a&gt; <a href='https://a.test/p'>link<i>it</i></a>\nend",
                                  defaults, out));

  std::vector<RichElement> want;
  want.push_back(text("Hi ", 20, green, face));
  want.push_back(text("big", 30, red, "sans-serif-medium"));
  want.push_back(text(" ", 20, green, face));
  want.push_back(text("bold", 20, green, face));
  want.back().bold = true;
  want.push_back(text("u", 20, green, face));
  want.back().underline = true;
  want.push_back(text("same", 20, green, face));  // unreadable attributes keep the style
  RichElement br;
  br.kind = RichElement::Kind::LineBreak;
  br.size = 20;
  br.color = green;
  br.face = face;
  want.push_back(br);
  want.push_back(text("<a> ", 20, green, face));
  want.push_back(text("link", 20, link, face));
  want.back().underline = true;
  want.back().href = "https://a.test/p";
  want.push_back(want.back());
  want.back().text = "it";
  want.back().italic = true;
  want.push_back(br);
  want.push_back(text("end", 20, green, face));
  ASSERT_EQ(out.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].text, want[i].text);
    EXPECT_EQ(out[i], want[i]);
  }

  // Without a map: size 12, white, the platform font, and the link colour can be replaced.
  ASSERT_TRUE(ui::parseRichMarkup("<a href='x'>y</a>", {{RichText::kLinkColor, "#123456"}}, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size, 12);
  EXPECT_EQ(out[0].face, "");
  EXPECT_EQ(out[0].color, Color4B(0x12, 0x34, 0x56, 255));
}

TEST(RichText, AdaptedSizeIsTheTextSize) {
  Harness h;
  RichText* r = RichText::createWithMarkup("ab <font size='20'>cd</font><br/>x", {{RichText::kFontSize, "10"}});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // Line 1: "ab " (14) + "cd" at 20 (22), as high as the larger font (25); line 2: "x", 12.5.
  EXPECT_NEAR(r->getContentSize().width, 36, kEps);
  EXPECT_NEAR(r->getContentSize().height, 37.5f, kEps);
  EXPECT_EQ(r->getLineCount(), 2);
  ASSERT_EQ(r->pieces().size(), 3u);
  Label* cd = r->pieces()[1].label;
  EXPECT_EQ(cd->getString(), "cd");
  EXPECT_EQ(cd->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(cd->getPosition(), Vec2(14, 12.5f));
  EXPECT_EQ(r->pieces()[2].label->getPosition(), Vec2(0, 0));
  EXPECT_EQ(r->plainText(), "ab cd\nx");
}

// "Read our privacy policy now" at size 10 in a width of 80 breaks after "our" and after
// "policy", so the link covers two lines.
TEST(RichText, WrappedLinkIsSplitIntoLabelsWithOneTag) {
  Harness h;
  const std::string href = "https://example.test/privacy";
  RichText* r = RichText::createWithMarkup("Read <a href='" + href + "'>our privacy policy</a> now",
                                           {{RichText::kFontSize, "10"}, {RichText::kFontColor, "#753b11"}});
  ASSERT_NE(r, nullptr);
  r->setAdaptContentSize(false);
  r->setHorizontalAlignment(TextHAlign::Center);
  r->setContentSize({80, 0});
  r->layoutText();

  EXPECT_EQ(r->getContentSize(), Size(80, 37.5f));  // the height grew to three lines
  const int tag = static_cast<int>(std::hash<std::string>{}(href));
  EXPECT_EQ(RichText::linkTag(href), tag);
  std::vector<Label*> link = r->linkLabels(href);
  ASSERT_EQ(link.size(), 2u);
  EXPECT_EQ(link[0]->getString(), "our");
  EXPECT_EQ(link[1]->getString(), "privacy policy");
  for (Label* l : link) {
    EXPECT_EQ(l->getTag(), tag);
    EXPECT_EQ(l->getTextColor(), Color4B(0x43, 0x7a, 0xee, 255));
    EXPECT_TRUE(l->isUnderlined());
    EXPECT_EQ(l->getParent(), r);
  }
  EXPECT_EQ(r->getProtectedChildByTag(tag), link[0]);
  EXPECT_EQ(r->getProtectedChildByTag(tag + 1), nullptr);

  // Centred lines: "Read our" is 41.5 wide, "privacy policy" 74.5, "now" 16.5.
  EXPECT_NEAR(link[0]->getPositionX(), (80 - 41.5f) / 2 + 25, kEps);
  EXPECT_NEAR(link[0]->getPositionY(), 25, kEps);
  EXPECT_NEAR(link[1]->getPositionX(), (80 - 74.5f) / 2, kEps);
  EXPECT_NEAR(link[1]->getPositionY(), 12.5f, kEps);
  // A tap at the second line's link lands in its box, in the rich text's space.
  EXPECT_TRUE(link[1]->getBoundingBox().containsPoint({40, 18}));
  EXPECT_FALSE(link[0]->getBoundingBox().containsPoint({40, 18}));

  // The other pieces are untagged and keep the default colour.
  std::vector<std::string> texts;
  for (Node* n : r->getProtectedChildren()) {
    auto* l = static_cast<Label*>(n);
    texts.push_back(l->getString());
    if (l->getTag() != tag) {
      EXPECT_EQ(l->getTag(), Node::kInvalidTag);
      EXPECT_EQ(l->getTextColor(), Color4B(0x75, 0x3b, 0x11, 255));
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Read ", "our", "privacy policy", "now"}));

  // A fixed height is kept; the text hangs from the top.
  r->setContentSize({80, 100});
  EXPECT_EQ(r->getContentSize(), Size(80, 100));
  EXPECT_NEAR(r->linkLabels(href)[0]->getPositionY(), 87.5f, kEps);
}

TEST(RichText, SpacesBetweenElementsAndPerCharacterWrapping) {
  Harness h;
  RichText* r = RichText::createWithMarkup("<b>A</b> <i>B</i>", {{RichText::kFontSize, "10"}});
  EXPECT_EQ(r->plainText(), "A B");
  EXPECT_NEAR(r->getContentSize().width, 14, kEps);

  RichText* c = RichText::createWithMarkup("abcd ef", {{RichText::kFontSize, "10"}});
  c->setAdaptContentSize(false);
  c->setWrapMode(ui::WrapMode::PerChar);
  c->setContentSize({15, 0});
  EXPECT_EQ(c->getLineCount(), 3);  // "ab", "cd", "ef": the space at the break is dropped
  ASSERT_EQ(c->pieces().size(), 3u);
  EXPECT_EQ(c->pieces()[1].label->getString(), "cd");
}

TEST(RichText, MalformedMarkupShowsPlainTextAndLogs) {
  Harness h;
  logcap::clear();
  for (const char* bad : {"Tom & Jerry", "<b>open", "a</b>", "x</rich-text><y>"}) {
    SCOPED_TRACE(bad);
    RichText* r = RichText::createWithMarkup(bad, {{RichText::kFontSize, "10"}});
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->isMarkupValid());
    ASSERT_EQ(r->elements().size(), 1u);
    EXPECT_EQ(r->elements()[0].text, bad);
    EXPECT_EQ(r->plainText(), bad);
    EXPECT_GT(r->getContentSize().width, 0);
  }
  EXPECT_EQ(logcap::count("[RichText] markup is not well-formed"), 4u);
  RichText* empty = RichText::createWithMarkup("", {});
  EXPECT_TRUE(empty->isMarkupValid());
  EXPECT_EQ(empty->getContentSize(), Size(0, 0));
  EXPECT_TRUE(empty->getProtectedChildren().empty());
}

TEST(RichText, PiecesEnterWithTheTreeAndDumpShowsThem) {
  Harness h;
  Scene* scene = Scene::create();
  RichText* r = RichText::createWithMarkup("one <a href='u'>two</a>", {{RichText::kFontSize, "10"}});
  r->setName("para");
  scene->addChild(r);
  h.runScene(scene);
  ASSERT_EQ(r->getChildrenCount(), 2);
  for (Node* n : r->getChildren()) EXPECT_TRUE(n->isRunning());
  const std::string dump = h.dump(r);
  EXPECT_NE(dump.find("RichText \"para\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("text=\"two\" font=sys:@10 color=#437aeeff"), std::string::npos) << dump;

  // A layout change replaces the pieces; the old ones leave the tree.
  Node* old = r->getChildren()[0];
  old->retain();
  r->setHorizontalAlignment(TextHAlign::Right);
  r->layoutText();
  EXPECT_EQ(old->getParent(), nullptr);
  EXPECT_FALSE(old->isRunning());
  old->release();
  EXPECT_TRUE(r->getChildren()[0]->isRunning());
}

}  // namespace

TEST(RichText, IsAWidgetThatLeavesTouchesToItsScreen) {
  Harness h;
  Scene* scene = Scene::create();
  const std::string href = "https://example.test/terms";
  RichText* r = RichText::createWithMarkup("see <a href='" + href + "'>terms</a>", {{RichText::kFontSize, "10"}});
  r->setPosition(200, 300);
  scene->addChild(r);
  h.runScene(scene);
  ASSERT_NE(dynamic_cast<ui::Widget*>(r), nullptr);
  EXPECT_FALSE(r->isTouchEnabled());
  EXPECT_TRUE(h.topListenersAt({200, 300}).empty());

  // A screen finds the link piece by its tag and tests a world point against it.
  Node* link = r->getProtectedChildByTag(RichText::linkTag(href));
  ASSERT_NE(link, nullptr);
  const Vec2 onLink = h.worldCenter(link);
  EXPECT_TRUE(link->getBoundingBox().containsPoint(r->convertToNodeSpace(onLink)));
  EXPECT_FALSE(link->getBoundingBox().containsPoint(r->convertToNodeSpace(h.worldCenter(r->getChildren()[0]))));

  // As a widget it fades its pieces with it.
  r->setOpacity(0);
  EXPECT_EQ(link->getDisplayedOpacity(), 0);
}
