// The container and sprite elements of layouts: each makes its class and hands it its keys.
#include <string>

#include "engine/render/sprite_frame_cache.h"
#include "engine/test/fixtures.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/widgets/embed_scroll_view.h"
#include "framework/ui/widgets/layout_row.h"
#include "framework/ui/widgets/padding.h"
#include "framework/ui/widgets/sprite_nodes.h"
#include "ui_test_support.h"

namespace {

namespace fx = engine::test::fixtures;
using engine::Size;
using engine::Vec2;

// A wrong type or a null node is reported here but doesn't stop the test, so callers must check
// the result before using it.
template <class T>
T* as(engine::Node* node) {
  auto* t = dynamic_cast<T*>(node);
  EXPECT_NE(t, nullptr);
  return t;
}

class ContainerElementsTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The sizes matter below: the 30 x 30 frame is stretched by the padding, and the 20 x 20 tile
    // decides how many copies fill an area.
    fx::virtualSheet("sheets/boxes", {{"ui/frame.png", {30, 30}}, {"ui/tile.png", {20, 20}}});
    // A fatal failure in SetUp keeps the test body from running without its pictures.
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/boxes.plist"));
  }
};

TEST_F(ContainerElementsTest, RowMirrorsOnlyWhenTheLayoutAllowsIt) {
  // Both rows are built under the same right-to-left language, so enableRTL is the only difference
  // between them.
  useLanguage(zorva::LanguageType::Arabic);
  const std::string children = "<Container id=\"a\" size=\"100,40\"/><Container id=\"b\" size=\"50,40\"/>";
  auto* fixed = as<zorva::LayoutRow>(build("<Row enableRTL=\"true\" size=\"750,40\">" + children + "</Row>"));
  auto* plain = as<zorva::LayoutRow>(build("<Row size=\"750,40\">" + children + "</Row>"));
  ASSERT_TRUE(fixed && plain);
  EXPECT_FALSE(plain->isRTLEnabled());
  h().step();
  // Each child's left edge seen from the left becomes its right edge seen from the right.
  for (const char* id : {"a", "b"}) {
    const engine::Rect kept = zorva::findChildById(plain, id)->getBoundingBox();
    const engine::Rect mirrored = zorva::findChildById(fixed, id)->getBoundingBox();
    // In the 750 wide row, a child from 0 to 100 must end up from 650 to 750.
    EXPECT_FLOAT_EQ(mirrored.maxX(), 750 - kept.minX()) << id;
    EXPECT_FLOAT_EQ(mirrored.minY(), kept.minY()) << id;
  }
  // The comparison above would also hold with the two rows swapped. This tells which one is
  // mirrored: "a" stays in the left half of the plain row.
  EXPECT_LT(zorva::findChildById(plain, "a")->getBoundingBox().minX(), 375);
}

TEST_F(ContainerElementsTest, PaddingTakesItsKeys) {
  auto* padding = as<zorva::Padding>(build(
      "<Padding bg=\"ui/frame.png\" rect=\"4,4,22,22\" padding=\"10,10,10,10\" minSize=\"200,0\" maxSize=\"400,0\">"
      "<Container id=\"c\" size=\"100,40\"/></Padding>"));
  ASSERT_NE(padding, nullptr);
  EXPECT_EQ(padding->getResourceName(), "ui/frame.png");
  EXPECT_EQ(padding->getCapInsets(), engine::Rect(4, 4, 22, 22));
  EXPECT_EQ(padding->getMaxSize(), Size(400, 0));
  // The child is 100 x 40 and the padding adds 10 on each side, which makes 120 x 60. The minimum
  // raises the width to 200, a minimum of 0 leaves the height alone, and the maximum of 400 isn't
  // reached.
  EXPECT_EQ(padding->getContentSize(), Size(200, 60));

  // Without keys: an empty background around nothing.
  auto* bare = as<zorva::Padding>(build("<Padding/>"));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->getSpriteFrame(), nullptr);
  EXPECT_EQ(bare->getContentSize(), Size(0, 0));
}

TEST_F(ContainerElementsTest, ScrollViewReadsItsGeometry) {
  auto* view = as<zorva::EmbedScrollView>(
      build("<ScrollView size=\"300,200\" innerSize=\"900,200\" innerPosition=\"-100,0\" dir=\"horizontal\"/>"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getContentSize(), Size(300, 200));
  EXPECT_EQ(view->getInnerContainerSize(), Size(900, 200));
  // The inner area is 600 wider than the view, so an offset of -100 is within the scroll range of
  // -600 to 0.
  EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-100, 0));
  EXPECT_EQ(view->getDirection(), engine::ui::ScrollView::Direction::Horizontal);
  // The element has no keys for these two, so they are what a layout gets unasked.
  EXPECT_TRUE(view->isBounceEnabled());
  EXPECT_FALSE(view->isScrollBarEnabled());

  // An unknown direction doesn't fail the build; it falls back to vertical.
  auto* odd = as<zorva::EmbedScrollView>(build("<ScrollView dir=\"sideways\"/>"));
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->getDirection(), engine::ui::ScrollView::Direction::Vertical);
}

TEST_F(ContainerElementsTest, SpriteElements) {
  auto* tiles = as<zorva::RepeatSprite>(build("<RepeatSprite src=\"ui/tile.png\" size=\"50,30\"/>"));
  ASSERT_NE(tiles, nullptr);
  // 50 / 20 needs three columns and 30 / 20 needs two rows, the last ones only partly inside the
  // area: 3 * 2 = 6 tiles.
  EXPECT_EQ(tiles->getChildrenCount(), 6);
  // Without a size the element is as large as one tile.
  auto* single = as<zorva::RepeatSprite>(build("<RepeatSprite src=\"ui/tile.png\"/>"));
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->getContentSize(), Size(20, 20));

  picture("bg/home.png", 1080, 1920);
  auto* back = as<zorva::BgSprite>(build("<BgSprite src=\"bg/home.png\" flipX=\"true\"/>"));
  ASSERT_NE(back, nullptr);
  // The picture is 1080 x 1920, yet the node reports the size of the screen.
  EXPECT_EQ(back->getContentSize(), Size(750, 1334));
  EXPECT_TRUE(back->isFlippedX());
  EXPECT_FALSE(back->isFlippedY());

  // Counted after the good elements were added. A missing picture must give null and leave no
  // half-made node behind in the scene.
  const int before = static_cast<int>(scene()->getChildrenCount());
  EXPECT_EQ(build("<RepeatSprite src=\"ui/none.png\" size=\"50,30\"/>"), nullptr);
  EXPECT_EQ(build("<BgSprite src=\"bg/none.png\"/>"), nullptr);
  EXPECT_EQ(static_cast<int>(scene()->getChildrenCount()), before);
}

}  // namespace
