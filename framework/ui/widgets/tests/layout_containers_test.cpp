// Rows that mirror for right-to-left languages, padding boxes, tiled and background sprites, and
// scroll views nested in one another, driven through frames and touches of the harness.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/action_interval.h"
#include "engine/render/color_layer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/test/fixtures.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/widgets/embed_scroll_view.h"
#include "framework/ui/widgets/layout_row.h"
#include "framework/ui/widgets/padding.h"
#include "framework/ui/widgets/rotating_bezier.h"
#include "framework/ui/widgets/sprite_nodes.h"
#include "widget_test_support.h"

namespace {

namespace fx = engine::test::fixtures;
using engine::Size;
using engine::Vec2;
using zorva::LanguageType;

void useLanguage(LanguageType lang) {
  zorva::setSupportedLangs({LanguageType::English, lang});
  zorva::setLang(lang);
}

engine::Node* box(float width, float height, Vec2 anchor) {
  engine::Node* node = engine::Node::create();
  node->setContentSize({width, height});
  node->setAnchorPoint(anchor);
  return node;
}

class ContainersTest : public widgets_test::WidgetTest {};

// ---------------------------------------------------------------- LayoutRow

struct RowCase {
  LanguageType lang;
  bool enableRTL;
  bool mirrored;
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << "language " << static_cast<int>(c.lang) << (c.enableRTL ? "" : " without mirroring");
}

class LayoutRowTest : public widgets_test::WidgetTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(LayoutRowTest, MirrorsEdgesOnlyForRightToLeftLanguages) {
  useLanguage(GetParam().lang);
  auto* row = zorva::make<zorva::LayoutRow>(scene(), GetParam().enableRTL);
  ASSERT_NE(row, nullptr);
  row->setContentSize({750, 100});
  engine::Node* a = box(100, 40, {0.5f, 0.5f});  // left edge at 20
  a->setPosition(70, 50);
  engine::Node* b = box(50, 40, {0, 0});  // left edge at 300
  b->setScale(2);
  b->setPosition(300, 10);
  row->addChild(a);
  row->addChild(b);
  h().step();
  if (GetParam().mirrored) {
    EXPECT_FLOAT_EQ(a->getBoundingBox().maxX(), 730);
    EXPECT_EQ(a->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_FLOAT_EQ(b->getBoundingBox().maxX(), 450);
    EXPECT_EQ(b->getPosition(), Vec2(450, 10));
  } else {
    EXPECT_EQ(a->getPosition(), Vec2(70, 50));
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(b->getPosition(), Vec2(300, 10));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutRowTest,
                         ::testing::Values(RowCase{LanguageType::English, true, false},
                                           RowCase{LanguageType::Arabic, true, true},
                                           RowCase{LanguageType::Hebrew, true, true},
                                           RowCase{LanguageType::Persian, true, true},
                                           RowCase{LanguageType::Arabic, false, false}));

TEST_F(ContainersTest, RowMirrorsEveryChildOnceWhenChildrenArriveLater) {
  useLanguage(LanguageType::Arabic);
  auto* row = zorva::make<zorva::LayoutRow>(scene(), true);
  row->setContentSize({750, 100});
  engine::Node* first = box(100, 40, {0.5f, 0.5f});
  first->setPosition(70, 50);
  row->addChild(first);
  h().step();
  ASSERT_FLOAT_EQ(first->getBoundingBox().maxX(), 730);
  EXPECT_FALSE(row->isLayoutDirty());

  engine::Node* second = box(60, 40, {0.5f, 0.5f});
  second->setPosition(230, 50);  // left edge at 200
  row->addChild(second);
  EXPECT_TRUE(row->isLayoutDirty());
  h().step(3);
  EXPECT_FLOAT_EQ(first->getBoundingBox().maxX(), 730) << "the first child stays mirrored";
  EXPECT_FLOAT_EQ(second->getBoundingBox().maxX(), 550);

  // A child moved after mirroring counts from where it now is.
  first->setPositionX(300);
  first->setAnchorPoint({0, 0.5f});
  row->requestLayout();
  h().step();
  EXPECT_FLOAT_EQ(first->getBoundingBox().maxX(), 450);
  EXPECT_FLOAT_EQ(second->getBoundingBox().maxX(), 550);
}

TEST_F(ContainersTest, RowWithoutSizeMirrorsInItsParentAndMovesAnchorIgnoringChildrenByTheirBox) {
  useLanguage(LanguageType::Arabic);
  engine::Node* holder = box(400, 200, {0, 0});
  scene()->addChild(holder);
  engine::Node* plain = engine::Node::create();  // a size-less node between them is skipped
  holder->addChild(plain);
  auto* row = zorva::make<zorva::LayoutRow>(plain, true);
  engine::ColorLayer* layer = engine::ColorLayer::create(engine::Color4B::WHITE, 100, 20);
  ASSERT_TRUE(layer->isIgnoreAnchorForPosition());
  layer->setPosition(20, 0);
  row->addChild(layer);
  h().step();
  EXPECT_EQ(row->getContentSize(), Size(400, 200));
  EXPECT_FLOAT_EQ(layer->getBoundingBox().minX(), 280);
  EXPECT_FLOAT_EQ(layer->getBoundingBox().maxX(), 380);
  row->requestLayout();
  h().step();
  EXPECT_FLOAT_EQ(layer->getBoundingBox().maxX(), 380);
}

// ---------------------------------------------------------------- Padding

struct PaddingCase {
  const char* name;
  engine::Rect padding;
  Size minSize, maxSize, child;
  Size box;
  Vec2 childCorner;
  float childScale;
};

void PrintTo(const PaddingCase& c, std::ostream* os) { *os << c.name; }

class PaddingTest : public widgets_test::WidgetTest, public ::testing::WithParamInterface<PaddingCase> {};

TEST_P(PaddingTest, BoxAndChildPlacement) {
  const PaddingCase& c = GetParam();
  auto* padding = zorva::make<zorva::Padding>(scene());
  ASSERT_NE(padding, nullptr);
  padding->setPadding(c.padding);
  padding->setMinSize(c.minSize);
  padding->setMaxSize(c.maxSize);
  engine::Node* child = box(c.child.width, c.child.height, {0.5f, 0.5f});
  padding->addChild(child);
  // A size query lays out without waiting for a frame.
  EXPECT_EQ(padding->getContentSize(), c.box);
  EXPECT_FLOAT_EQ(child->getScale(), c.childScale);
  const engine::Rect bounds = child->getBoundingBox();
  EXPECT_FLOAT_EQ(bounds.minX(), c.childCorner.x);
  EXPECT_FLOAT_EQ(bounds.minY(), c.childCorner.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaddingTest,
    ::testing::Values(
        PaddingCase{"GrowsToTheMinimumAroundTheChild", {10, 10, 10, 10}, {200, 0}, {}, {100, 40}, {200, 60}, {50, 10}, 1},
        PaddingCase{"CapsAtTheMaximumAndShrinksTheChild", {}, {}, {150, 0}, {300, 40}, {150, 40}, {0, 0}, 0.5f},
        PaddingCase{"ShrinksATallChildToTheHeightLeft", {5, 5, 5, 5}, {}, {0, 50}, {40, 80}, {50, 50}, {5, 5}, 0.5f},
        PaddingCase{"PaddingWiderThanTheCapLeavesNoRoom", {100, 0, 100, 0}, {}, {150, 0}, {300, 40}, {150, 40},
                    {100, 0}, 0}),
    [](const ::testing::TestParamInfo<PaddingCase>& info) { return std::string(info.param.name); });

TEST_F(ContainersTest, PaddingLaysOutAgainWhenItsChildChangesSize) {
  auto* padding = zorva::make<zorva::Padding>(scene());
  padding->setPadding({4, 2, 4, 2});
  engine::Node* child = box(100, 20, {0.5f, 0.5f});
  child->setScale(0.7f);
  padding->addChild(child);
  h().step();
  EXPECT_EQ(padding->getContentSize(), Size(108, 24));
  EXPECT_FLOAT_EQ(child->getScale(), 0.7f) << "a child that fits keeps its own scale";
  EXPECT_FALSE(padding->isLayoutDirty());

  child->setContentSize({200, 30});
  EXPECT_TRUE(padding->isLayoutDirty());
  h().step();
  EXPECT_EQ(padding->getContentSize(), Size(208, 34));
  EXPECT_EQ(child->getPosition(), Vec2(104, 17));

  padding->setMaxSize({104, 0});
  h().step();
  EXPECT_EQ(padding->getContentSize(), Size(104, 34));
  EXPECT_FLOAT_EQ(child->getScale(), 0.48f);
  EXPECT_EQ(padding->getChildContentSize(), Size(200, 30));
}

// ---------------------------------------------------------------- RepeatSprite

class SpriteNodesTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Trimmed to 16 × 16 in the sheet; the tiles step by the untrimmed 20 × 20.
    fx::virtualSheet("sheets/tiles", {{"tile.png", {16, 16}, false, {20, 20}}, {"other.png", {8, 8}}});
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/tiles.plist"));
  }
};

std::vector<Vec2> positionsOf(const engine::Node* node) {
  std::vector<Vec2> out;
  for (const engine::Node* child : node->getChildren()) out.push_back(child->getPosition());
  return out;
}

TEST_F(SpriteNodesTest, RepeatSpriteTilesFromTheTop) {
  auto* tiles = zorva::make<zorva::RepeatSprite>(scene(), "tile.png", Size(50, 30));
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(tiles->getContentSize(), Size(50, 30));
  EXPECT_EQ(tiles->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(tiles->getCapacity(), 6);
  EXPECT_EQ(tiles->getTexture(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("tile.png")->getTexture());
  EXPECT_EQ(positionsOf(tiles), (std::vector<Vec2>{{10, 20}, {30, 20}, {50, 20}, {10, 0}, {30, 0}, {50, 0}}));
  for (engine::Node* tile : tiles->getChildren())
    EXPECT_EQ(static_cast<engine::Sprite*>(tile)->getResourceName(), "tile.png");

  auto* single = zorva::make<zorva::RepeatSprite>(scene(), "tile.png", Size(5, 5));
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->getContentSize(), Size(20, 20));
  EXPECT_EQ(positionsOf(single), (std::vector<Vec2>{{10, 10}}));

  EXPECT_EQ(zorva::make<zorva::RepeatSprite>(scene(), "missing.png", Size(50, 30)), nullptr);
  EXPECT_EQ(zorva::make<zorva::RepeatSprite>(scene(), "tile.png", Size(1e6f, 1e6f)), nullptr);
  EXPECT_EQ(zorva::make<zorva::RepeatSprite>(scene(), "tile.png", Size(NAN, 30)), nullptr);
}

// ---------------------------------------------------------------- BgSprite, BgImage

struct BackgroundCase {
  int width, height;
  fx::PngColor color;
  Size kept;
  int left, top;  // where the kept part starts in the picture
};

void PrintTo(const BackgroundCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << (c.color == fx::PngColor::RGB ? " RGB" : "");
}

class BackgroundTest : public widgets_test::WidgetTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, CutsToTheCentredVisibleArea) {
  const BackgroundCase& c = GetParam();
  ASSERT_EQ(engine::Director::getInstance()->getVisibleSize(), Size(750, 1334));
  fx::virtualFile("bg/back.png", fx::png(c.width, c.height, c.color));

  engine::RefPtr<zorva::BgImage> image(new zorva::BgImage());
  image->release();
  ASSERT_TRUE(image->initWithImageFile("bg/back.png"));
  ASSERT_EQ(image->getWidth(), c.kept.width);
  ASSERT_EQ(image->getHeight(), c.kept.height);
  const size_t bpp = c.color == fx::PngColor::RGB ? 3 : 4;
  ASSERT_EQ(image->getDataLen(), static_cast<size_t>(c.kept.width * c.kept.height) * bpp);
  // The fixture's pixels carry their column in red and their row in green.
  const uint8_t* data = image->getData();
  const size_t last = (static_cast<size_t>(c.kept.height - 1) * static_cast<size_t>(c.kept.width) +
                       static_cast<size_t>(c.kept.width - 1)) * bpp;
  EXPECT_EQ(data[0], c.left & 0xff);
  EXPECT_EQ(data[1], c.top & 0xff);
  EXPECT_EQ(data[2], 0x80);
  EXPECT_EQ(data[last], (c.left + static_cast<int>(c.kept.width) - 1) & 0xff);
  EXPECT_EQ(data[last + 1], (c.top + static_cast<int>(c.kept.height) - 1) & 0xff);

  zorva::BgSprite* sprite = zorva::BgSprite::create("bg/back.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getContentSize(), c.kept);
  engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
  EXPECT_EQ(cache->findTexture("bg/back.png"), sprite->getTexture());
  // The cached texture is used as it is.
  EXPECT_EQ(zorva::BgSprite::create("bg/back.png")->getTexture(), sprite->getTexture());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BackgroundTest,
    ::testing::Values(BackgroundCase{760, 1334, fx::PngColor::RGBA, {760, 1334}, 0, 0},
                      BackgroundCase{1080, 1920, fx::PngColor::RGBA, {750, 1334}, 165, 293},
                      BackgroundCase{1080, 1920, fx::PngColor::RGB, {750, 1334}, 165, 293},
                      BackgroundCase{760, 1350, fx::PngColor::RGBA, {750, 1334}, 5, 8},
                      BackgroundCase{740, 2000, fx::PngColor::RGBA, {740, 2000}, 0, 0}));

TEST_F(ContainersTest, BackgroundFromAMissingOrBrokenFileIsNull) {
  EXPECT_EQ(zorva::BgSprite::create("bg/none.png"), nullptr);
  fx::virtualFile("bg/broken.png", std::string("\x89PNG\r\n\x1a\n garbage", 16));
  EXPECT_EQ(zorva::BgSprite::create("bg/broken.png"), nullptr);
  EXPECT_EQ(engine::Director::getInstance()->getTextureCache()->findTexture("bg/broken.png"), nullptr);
}

// ---------------------------------------------------------------- LiveSprite, Spacer, BezierToWithRotation

TEST_F(SpriteNodesTest, LiveSpritesCarryTheBatchTexture) {
  fx::virtualFile("pics/whole.png", fx::png(30, 12));
  auto* batch = zorva::make<zorva::LiveSpriteBatchNode>(scene(), "tile.png");
  ASSERT_NE(batch, nullptr);
  engine::Texture2D* sheet = batch->getTexture();
  EXPECT_TRUE(batch->checkSpriteFrameInBatch("other.png"));
  EXPECT_FALSE(batch->checkSpriteFrameInBatch("missing.png"));

  LiveSprite* parent = LiveSprite::create("pics/whole.png");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->getFile(), "pics/whole.png");
  LiveSprite* child = LiveSprite::createWithSpriteFrame(
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("other.png"));
  ASSERT_NE(child, nullptr);
  batch->addChild(parent);
  parent->addChild(child);
  EXPECT_EQ(parent->getBatchTexture(), sheet);
  EXPECT_EQ(child->getBatchTexture(), sheet);
  EXPECT_TRUE(child->checkSpriteFrameInBatch("tile.png"));
  child->removeFromParent();
  EXPECT_EQ(child->getBatchTexture(), nullptr);
  EXPECT_FALSE(child->checkSpriteFrameInBatch("tile.png"));

  // A name that is a file shows the whole picture; otherwise it is a frame.
  parent->setSpriteFrame("tile.png");
  EXPECT_EQ(parent->getContentSize(), Size(20, 20));
  parent->setSpriteFrame("pics/whole.png");
  EXPECT_EQ(parent->getContentSize(), Size(30, 12));
  EXPECT_EQ(parent->getTextureRect(), engine::Rect(0, 0, 30, 12));

  EXPECT_EQ(zorva::make<zorva::LiveSpriteBatchNode>(scene(), "nothing.png"), nullptr);
  auto* spacer = zorva::make<zorva::Spacer>(scene(), Size(12, 34));
  ASSERT_NE(spacer, nullptr);
  EXPECT_EQ(spacer->getContentSize(), Size(12, 34));
}

TEST_F(ContainersTest, BezierWithRotationFacesAlongTheCurve) {
  engine::Node* node = engine::Node::create();
  scene()->addChild(node);
  node->setPosition(0, 0);
  // Up-right at the start, flat at the top, down-right at the end.
  node->runAction(zorva::BezierToWithRotation::create(1, {{0, 100}, {100, 100}, {100, 0}}));
  h().advance(0.5f);
  EXPECT_NEAR(node->getPositionX(), 50, 2);
  EXPECT_NEAR(node->getPositionY(), 75, 2);
  EXPECT_NEAR(node->getRotation(), 0, 4);
  h().advance(0.6f);
  EXPECT_EQ(node->getPosition(), Vec2(100, 0));
  EXPECT_FLOAT_EQ(node->getRotation(), 90) << "heading straight down at the end";
  EXPECT_EQ(zorva::BezierToWithRotation::create(1, {})->reverse(), nullptr);
}

// ---------------------------------------------------------------- EmbedScrollView

class NestedScrollTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    outer = zorva::make<zorva::EmbedScrollView>(
        scene(), nlohmann::json{{"size", "400,400"}, {"innerSize", "1200,400"}, {"dir", "horizontal"}});
    ASSERT_NE(outer, nullptr);
    outer->setPosition(100, 100);
    inner = zorva::make<zorva::EmbedScrollView>(
        outer, nlohmann::json{{"size", "400,400"}, {"innerSize", "400,1200"}, {"dir", "vertical"}});
    ASSERT_NE(inner, nullptr);
    outer->setInertiaScrollEnabled(false);
    inner->setInertiaScrollEnabled(false);
    h().step();
  }

  float outerX() const { return outer->getInnerContainerPosition().x; }
  float innerY() const { return inner->getInnerContainerPosition().y; }

  // Down at from, moves of `step` each frame, `count` of them; the touch stays down.
  void move(Vec2 from, Vec2 step, int count) {
    for (int i = 1; i <= count; ++i) {
      h().touchMove(from + step * static_cast<float>(i));
      h().step();
    }
  }

  zorva::EmbedScrollView* outer = nullptr;
  zorva::EmbedScrollView* inner = nullptr;
};

TEST_F(NestedScrollTest, SidewaysMovesReachTheOuterView) {
  EXPECT_EQ(inner->getOuterScrollView(), outer);
  EXPECT_EQ(outer->getOuterScrollView(), nullptr);
  EXPECT_EQ(inner->getDirection(), engine::ui::ScrollView::Direction::Vertical);
  EXPECT_TRUE(inner->isBounceEnabled());
  EXPECT_FALSE(inner->isScrollBarEnabled());
  const float startY = innerY();
  EXPECT_FLOAT_EQ(startY, -800) << "content starts at the top";

  h().touchDown({400, 300});
  h().step();
  move({400, 300}, {-20, 0}, 10);
  EXPECT_FLOAT_EQ(outerX(), -200);
  EXPECT_FLOAT_EQ(innerY(), startY);
  EXPECT_TRUE(inner->isPropagateTouchEvents());
  h().touchUp({200, 300});
  h().step();
  EXPECT_FLOAT_EQ(outerX(), -200);
}

TEST_F(NestedScrollTest, VerticalTravelBeyondTheCancelDistanceKeepsTheGestureInside) {
  // 0.039 in at 320 dpi and scale 1: 12.48 units. Slow steps reach the outer view at first.
  h().touchDown({300, 200});
  h().step();
  move({300, 200}, {0, 3}, 4);
  EXPECT_TRUE(inner->isPropagateTouchEvents()) << "12 units up: still handed on";
  move({300, 212}, {0, 3}, 1);
  EXPECT_FALSE(inner->isPropagateTouchEvents());
  EXPECT_FLOAT_EQ(innerY(), -800 + 15);
  // From now on sideways moves do not reach the outer view either.
  move({300, 215}, {-20, 10}, 8);
  EXPECT_FLOAT_EQ(outerX(), 0);
  EXPECT_FLOAT_EQ(innerY(), -800 + 95);
  h().touchUp({140, 295});
  h().step();
  EXPECT_TRUE(inner->isPropagateTouchEvents()) << "the next touch is handed on again";
  EXPECT_FLOAT_EQ(outerX(), 0);

  h().drag({400, 300}, {300, 300}, 5);
  EXPECT_LT(outerX(), -50);
}

}  // namespace
