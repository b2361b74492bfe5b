// Placement: the alignment table with offsets per screen, safe-area insets and right-to-left
// mirroring; the common keys; the lookup by id; the Align helper.
#include <array>
#include <ostream>
#include <string>

#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "framework/ui/layout/placement.h"
#include "ui_test_support.h"

namespace {

using ui_test::json;
using zorva::LanguageType;

struct AlignCase {
  const char* name;
  engine::Size visible;
  LanguageType lang;
  const char* keys;  // attributes of a 100 x 50 node anchored at its middle, in a parent of the visible size
  std::array<float, 4> cutout;  // bottom, left, right, top
  engine::Vec2 expected;
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class AlignmentTest : public ui_test::UiTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignmentTest, LandsWhereTheTableSays) {
  const AlignCase& c = GetParam();
  start(c.visible);
  if (c.lang != LanguageType::English) useLanguage(c.lang);
  const std::array<float, 4> cutout = c.cutout;
  // The display cutout comes from the engine's Java helper in pixels; the view here shows one
  // design unit per pixel.
  engine::test::JavaEnv::registry().define("org/engine/lib/EngineHelper", "getSafeInsets", "()[I", [cutout](const auto&) {
    std::vector<int32_t> px;
    for (float v : cutout) px.push_back(static_cast<int32_t>(v));
    return engine::java::JValue{px};
  });
  engine::Node* node =
      build(std::string("<Container size=\"100,50\" anchor=\"0.5,0.5\" ") + c.keys + "/>");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getPosition(), c.expected);
}

constexpr engine::Size kPhone{750, 1334}, kTall{750, 1624}, kPad{1000, 1334};
constexpr std::array<float, 4> kNoCutout{0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignmentTest,
    ::testing::Values(
        AlignCase{"rightTop", kPhone, LanguageType::English, "align=\"rightTop\" offset=\"20,30\"", kNoCutout, {680, 1279}},
        AlignCase{"leftBottom", kPhone, LanguageType::English, "align=\"leftBottom\" offset=\"20,30\"", kNoCutout, {70, 55}},
        AlignCase{"left", kPhone, LanguageType::English, "align=\"left\" offset=\"20,30\"", kNoCutout, {70, 697}},
        AlignCase{"bottom", kPhone, LanguageType::English, "align=\"bottom\" offset=\"20,30\"", kNoCutout, {395, 55}},
        AlignCase{"top", kPhone, LanguageType::English, "align=\"top\" offset=\"20,30\"", kNoCutout, {395, 1279}},
        AlignCase{"right", kPhone, LanguageType::English, "align=\"right\" offset=\"20,30\"", kNoCutout, {680, 697}},
        AlignCase{"rightBottom", kPhone, LanguageType::English, "align=\"rightBottom\" offset=\"20,30\"", kNoCutout, {680, 55}},
        AlignCase{"center", kPhone, LanguageType::English, "align=\"center\" offset=\"20,30\"", kNoCutout, {395, 697}},
        AlignCase{"leftTop mirrored in Arabic", kPhone, LanguageType::Arabic,
                  "align=\"leftTop\" offset=\"20,30\" enableRTL=\"true\"", kNoCutout, {680, 1279}},
        AlignCase{"leftTop kept in English", kPhone, LanguageType::English,
                  "align=\"leftTop\" offset=\"20,30\" enableRTL=\"true\"", kNoCutout, {70, 1279}},
        AlignCase{"mirroring needs enableRTL", kPhone, LanguageType::Hebrew, "align=\"leftTop\" offset=\"20,30\"",
                  kNoCutout, {70, 1279}},
        AlignCase{"top is not mirrored", kPhone, LanguageType::Persian,
                  "align=\"top\" offset=\"20,30\" enableRTL=\"true\"", kNoCutout, {395, 1279}},
        AlignCase{"offsetX on a tall screen", kTall, LanguageType::English,
                  "align=\"leftTop\" offset=\"10,10\" offsetX=\"10,40\"", kNoCutout, {60, 1559}},
        AlignCase{"offset on a phone", kPhone, LanguageType::English,
                  "align=\"leftTop\" offset=\"10,10\" offsetX=\"10,40\"", kNoCutout, {60, 1299}},
        AlignCase{"offsetPad on a wide screen", kPad, LanguageType::English,
                  "align=\"top\" offset=\"0,0\" offsetX=\"0,40\" offsetPad=\"0,20\"", kNoCutout, {500, 1289}},
        AlignCase{"center between the insets", kTall, LanguageType::English, "align=\"center\" safeTop=\"\"",
                  {0, 0, 0, 74}, {375, 775}},
        AlignCase{"insets only where asked", kTall, LanguageType::English, "align=\"leftTop\"", {30, 0, 0, 74},
                  {50, 1599}},
        AlignCase{"top inset", kTall, LanguageType::English, "align=\"rightTop\" safeTop=\"x\"", {30, 0, 0, 74},
                  {700, 1525}},
        AlignCase{"bottom inset", kTall, LanguageType::English, "align=\"bottom\" safeBottom=\"x\"", {30, 0, 0, 74},
                  {375, 55}},
        AlignCase{"vertical centre ignores the insets", kTall, LanguageType::English,
                  "align=\"left\" safeTop=\"x\" safeBottom=\"x\"", {30, 0, 0, 74}, {50, 812}},
        AlignCase{"no align centres a sized node", kPhone, LanguageType::English, "offset=\"1,2\"", kNoCutout,
                  {376, 669}},
        AlignCase{"unknown align centres too", kPhone, LanguageType::English, "align=\"Top\"", kNoCutout, {375, 667}},
        AlignCase{"position wins over align", kPhone, LanguageType::English,
                  "position=\"10,20\" align=\"rightTop\" offset=\"5,5\"", kNoCutout, {10, 20}}));

class PlacementTest : public ui_test::UiTest {};

TEST_F(PlacementTest, NodeWithoutSizeKeepsItsPosition) {
  engine::Node* node = build("<Container align=\"rightTop\" offset=\"5,5\"/>");
  EXPECT_EQ(node->getPosition(), engine::Vec2(745, 1329));  // the edges apply with a zero size
  EXPECT_EQ(build("<Container offset=\"5,5\"/>")->getPosition(), engine::Vec2(0, 0));
}

TEST_F(PlacementTest, CommonKeys) {
  engine::Node* node = build(
      "<Container id=\"n\" z=\"4\" scale=\"2\" scaleX=\"3\" opacity=\"300\" anchor=\"1,0.5\" color=\"#ff8800\""
      " rotate=\"45\" visible=\"yes\" ignoreAnchor=\"true\" position=\"1,2\"/>");
  EXPECT_EQ(node->getName(), "n");
  EXPECT_EQ(node->getLocalZOrder(), 4);
  EXPECT_EQ(node->getScaleX(), 2);  // "scale" wins over "scaleX"
  EXPECT_EQ(node->getScaleY(), 2);
  EXPECT_EQ(node->getOpacity(), 44);
  EXPECT_EQ(node->getAnchorPoint(), engine::Vec2(1, 0.5f));
  EXPECT_EQ(node->getColor(), engine::Color3B(255, 136, 0));
  EXPECT_EQ(node->getRotation(), 45);
  EXPECT_FALSE(node->isVisible());
  EXPECT_TRUE(node->isIgnoreAnchorForPosition());

  engine::Node* other = build("<Container z=\"0\" scaleY=\"0.5\" opacity=\"-1\" visible=\"True\"/>");
  EXPECT_EQ(build("<Container z=\"0\"/>")->getLocalZOrder(), 0);
  EXPECT_EQ(other->getScaleX(), 1);
  EXPECT_EQ(other->getScaleY(), 0.5f);
  EXPECT_EQ(other->getOpacity(), 255);
  EXPECT_TRUE(other->isVisible());
}

TEST_F(PlacementTest, BackgroundSitsBehindAtHalfTheParentsSize) {
  picture("ui/panel.png", 40, 30);
  engine::Node* parent = build("<Container size=\"200,100\"><Container id=\"n\" background=\"ui/panel.png\"/></Container>");
  engine::Node* node = zorva::findChildById(parent, "n");
  ASSERT_EQ(node->getChildrenCount(), 1);
  auto* bg = dynamic_cast<engine::Sprite*>(node->getChildren()[0]);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getLocalZOrder(), -100);
  EXPECT_EQ(bg->getPosition(), engine::Vec2(100, 50));
}

TEST_F(PlacementTest, MissingBackgroundLeavesOnlyTheBackgroundOut) {
  engine::Node* node =
      build("<Container id=\"n\" background=\"ui/missing.png\" size=\"100,50\" scale=\"2\" align=\"leftBottom\"/>");
  EXPECT_EQ(node->getChildrenCount(), 0);
  EXPECT_EQ(node->getName(), "n");
  EXPECT_EQ(node->getScale(), 2);
  EXPECT_EQ(node->getPosition(), engine::Vec2(0, 0));
  EXPECT_EQ(build("<Container background=\"ui/missing.png\" size=\"100,50\" align=\"right\"/>")->getPosition(),
            engine::Vec2(650, 642));
  EXPECT_TRUE(logged("background \"ui/missing.png\" of \"n\" could not be loaded"));
}

TEST_F(PlacementTest, FindChildByIdSearchesLaterChildrenFirst) {
  picture("ui/dot.png", 4, 4);
  engine::Node* root = build(
      "<Container>"
      "  <Container id=\"box\"><Label id=\"name\" text=\"deep\"/></Container>"
      "  <Label id=\"name\" text=\"first\"/>"
      "  <Label id=\"name\" text=\"second\"/>"
      "  <Container><Sprite id=\"icon\" src=\"ui/dot.png\"/><Label id=\"icon\" text=\"l\"/></Container>"
      "</Container>");
  auto* label = zorva::findChildById<engine::Label>(root, "name");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "second");
  // The later label ends the search at its level, even though it is not a sprite.
  EXPECT_EQ(zorva::findChildById<engine::Sprite>(root, "icon"), nullptr);
  EXPECT_NE(zorva::findChildById<engine::Label>(root, "icon"), nullptr);
  EXPECT_EQ(zorva::findChildById(root, "nothing"), nullptr);
  EXPECT_EQ(zorva::findChildById(nullptr, "name"), nullptr);
  root->setName("self");
  EXPECT_EQ(zorva::findChildById(root, "self"), nullptr);
}

TEST_F(PlacementTest, AlignHelper) {
  engine::Node* parent = build("<Container size=\"400,300\" scale=\"0.5\"/>");
  engine::Node* node = engine::Node::create();
  parent->addChild(node);
  node->setContentSize({40, 20});
  node->setAnchorPoint({0.5f, 0.5f});
  zorva::Align(node).centerX(5).centerY(-5);
  EXPECT_EQ(node->getPosition(), engine::Vec2(205, 145));  // unscaled parent size
  zorva::Align(node).right(10).topMargin(10);
  EXPECT_EQ(node->getPosition(), engine::Vec2(190, 130));  // scaled parent size: 200 x 150
  zorva::Align(node).rightMargin(10);
  EXPECT_EQ(node->getPositionX(), 170);
  zorva::Align(node).leftTop(3, 4).getParentSize();
  EXPECT_EQ(node->getPosition(), engine::Vec2(3, 146));
  zorva::Align(node).rightBottom(3, 4);
  EXPECT_EQ(node->getPosition(), engine::Vec2(197, 4));

  engine::Node* other = engine::Node::create();
  parent->addChild(other);
  other->setContentSize({100, 60});
  other->setAnchorPoint({0.5f, 0.5f});
  other->setPosition(200, 100);
  zorva::Align(node).leftOf(other, 5, 1);
  EXPECT_EQ(node->getPosition(), engine::Vec2(125, 101));
  zorva::Align(node).rightOf(other, 5, -1);
  EXPECT_EQ(node->getPosition(), engine::Vec2(275, 99));
  zorva::Align(node).belowLeft(other, 2, 3);
  EXPECT_EQ(node->getPosition(), engine::Vec2(172, 57));

  engine::Node* orphan = engine::Node::create();
  zorva::Align(orphan).centerX(0).centerY(0);
  EXPECT_EQ(orphan->getPosition(), engine::Vec2(375, 667));
  EXPECT_EQ(zorva::Align(orphan).getParentSize(), engine::Size(750, 1334));
}

TEST_F(PlacementTest, CascadeOpacityDownTheWholeTree) {
  engine::Node* root = build("<Container cascadeOpacity=\"false\"><Container cascadeOpacity=\"false\">"
                             "<Container cascadeOpacity=\"false\"/></Container></Container>");
  zorva::enableCascadeOpacityRecursively(root);
  for (engine::Node* n = root; n; n = n->getChildren().empty() ? nullptr : n->getChildren()[0])
    EXPECT_TRUE(n->isCascadeOpacityEnabled());
}

}  // namespace
