// The text field, the tooltip and the name bubble: their geometry, the one-tooltip rule and
// how a bubble points at its target and goes away.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/render/draw_node.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/test/fixtures.h"
#include "engine/test/source_dir.h"
#include "engine/text/label.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/custom_node_maker.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/widgets/bubbles.h"
#include "framework/ui/widgets/text_field.h"
#include "widget_test_support.h"

namespace fx = engine::test::fixtures;
using engine::Size;
using engine::Vec2;

namespace {

class TextFieldTest : public widgets_test::WidgetTest {
 protected:
  TextFieldTest() {
    config.assetRoots = {engine::test::assetsDir()};
  }
};

TEST_F(TextFieldTest, AnEditBoxSitsCentredInsideTheOutline) {
  auto* field = zorva::make<zorva::TextField>(scene(), Size(400, 60), 28.7f);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getContentSize(), Size(400, 60));
  EXPECT_EQ(field->getAnchorPoint(), Vec2(0.5f, 0.5f));

  engine::ui::EditBox* box = field->getEditBox();
  EXPECT_EQ(box->getContentSize(), Size(384, 52));
  EXPECT_EQ(box->getPosition(), Vec2(200, 30));
  EXPECT_EQ(box->getFontSize(), 28);
  EXPECT_EQ(box->getFontColor(), engine::Color4B(51, 51, 51, 255));
  EXPECT_EQ(box->getDelegate(), field);

  const auto& outline = field->getOutline()->primitives();
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0].kind, engine::DrawPrimitive::Kind::Rect);
  EXPECT_EQ(outline[0].points.front(), Vec2(0, 0));
  EXPECT_EQ(outline[0].points[2], Vec2(400, 60));
  EXPECT_EQ(outline[0].color, engine::Color4F(engine::Color4B(51, 51, 51, 255)));
  field->setOutlineColor(engine::Color4B(255, 0, 0, 255));
  ASSERT_EQ(field->getOutline()->primitives().size(), 1u) << "redrawn, not drawn over";
  EXPECT_EQ(field->getOutline()->primitives()[0].color, engine::Color4F(1, 0, 0, 1));
}

TEST_F(TextFieldTest, TextComesFromTheBoxAndOnlyTheStartOfEditingIsLogged) {
  auto* field = zorva::make<zorva::TextField>(scene(), Size(400, 60), 28.f);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getString(), "");
  field->setInputFlag(engine::ui::InputFlag::Password);
  EXPECT_EQ(field->getEditBox()->getInputFlag(), engine::ui::InputFlag::Password);

  engine::logcap::clear();
  ASSERT_TRUE(h().type(field->getEditBox(), "abc"));
  EXPECT_EQ(field->getString(), "abc");
  EXPECT_TRUE(engine::logcap::contains("editBoxEditingDidBegin"));
  field->setString("xyz");
  EXPECT_EQ(field->getEditBox()->getText(), "xyz");
}

TEST_F(TextFieldTest, TheInputElementMakesAFieldOfItsSizeWithFontSize28) {
  zorva::CustomNodeMaker maker;
  engine::Node* node = maker.makeNode(scene(), zorva::xmlTextToJson("<Input id=\"pw\" size=\"300,50\"/>", {}));
  auto* field = dynamic_cast<zorva::TextField*>(node);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getName(), "pw");
  EXPECT_EQ(field->getContentSize(), Size(300, 50));
  EXPECT_EQ(field->getEditBox()->getContentSize(), Size(284, 42));
  EXPECT_EQ(field->getEditBox()->getFontSize(), 28);
}

TEST_F(TextFieldTest, OneTooltipAtATimeUntilTheShownOneHasFadedOut) {
  fx::virtualFile("tip_bg.png", fx::png(120, 100));
  zorva::ToolTip* first = zorva::ToolTip::show("tip_bg.png", "Hint", {300, 500}, {0, 4}, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getParent(), scene());
  EXPECT_EQ(first->getPosition(), Vec2(300, 500));
  EXPECT_EQ(first->getOpacity(), 0) << "it fades in";
  // Wrapped at 450: 450 + 50 wide; the lower of picture and text, plus 20, high.
  const float textHeight = first->getLabel()->getContentSize().height;
  EXPECT_EQ(first->getContentSize(), Size(500, std::min(100.f, textHeight) + 20));
  EXPECT_EQ(first->getBackground()->getContentSize(), first->getContentSize());
  EXPECT_EQ(first->getLabel()->getPosition(), Vec2(250, first->getContentSize().height / 2 + 4));
  first->setMinHeight(180);
  EXPECT_EQ(first->getBackground()->getContentSize().height, 180);
  EXPECT_EQ(first->getLabel()->getPositionY(), 94);

  const auto children = scene()->getChildrenCount();
  EXPECT_EQ(zorva::ToolTip::show("tip_bg.png", "Other", {10, 10}, {}, nullptr), first);
  EXPECT_EQ(scene()->getChildrenCount(), children);

  h().advance(1);
  EXPECT_TRUE(h().isShown(first));
  h().advance(1.7f);
  EXPECT_EQ(zorva::ToolTip::_currentToolTip, nullptr);
  EXPECT_EQ(scene()->getChildrenCount(), children - 1);

  zorva::ToolTip* second = zorva::ToolTip::show("tip_bg.png", "Again", {300, 500}, {}, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getLabel()->getString(), "Again");
  EXPECT_EQ(zorva::ToolTip::_currentToolTip, second);
}

class BubbleTest : public TextFieldTest {
 protected:
  // A 60 x 40 node whose lower-left corner is at (x, y) of the scene.
  engine::Node* target(float x, float y) {
    auto* node = engine::Node::create();
    node->setContentSize({60, 40});
    node->setPosition(x, y);
    scene()->addChild(node);
    return node;
  }
};

TEST_F(BubbleTest, OnTopItPointsAtTheTargetAndStaysOnScreen) {
  auto* bubble = zorva::make<kdui::TextBubble>(nullptr, "Sam", 24.f);
  ASSERT_NE(bubble, nullptr);
  const Size s = bubble->getContentSize();
  const Size text = bubble->getLabel()->getContentSize();
  EXPECT_GT(s.width, text.width);
  EXPECT_GT(s.height, text.height);
  EXPECT_EQ(bubble->getArrow()->getPosition(), Vec2(s.width / 2, -4.125f));

  bubble->showOnTop(target(300, 600));
  EXPECT_EQ(bubble->getParent(), scene());
  EXPECT_EQ(bubble->getLocalZOrder(), 1000);
  const engine::Rect box = bubble->getBoundingBox();
  EXPECT_FLOAT_EQ(box.midX(), 330);
  EXPECT_FLOAT_EQ(box.minY(), 648) << "8 above the target's top";
  h().advance(0.2f);
  EXPECT_EQ(bubble->getOpacity(), 255);

  // Near the right edge the bubble moves inside the screen and its arrow moves back over the
  // target.
  auto* edge = zorva::make<kdui::TextBubble>(nullptr, "A longer name here", 24.f);
  ASSERT_NE(edge, nullptr);
  edge->showOnTop(target(700, 600));
  const float visibleRight = engine::Director::getInstance()->getVisibleSize().width;
  EXPECT_LT(edge->getBoundingBox().maxX(), visibleRight);
  const Vec2 arrowWorld = edge->convertToWorldSpace(edge->getArrow()->getPosition());
  EXPECT_FLOAT_EQ(arrowWorld.x, 730);

  // The first touch anywhere fades both out; the touch still reaches the nodes below.
  int heard = 0;
  auto* below = engine::Node::create();
  scene()->addChild(below, -1);
  auto* listener = engine::TouchListener::create();
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++heard > 0; };
  below->getEventDispatcher()->addListener(listener, below);
  h().tap({20, 20});
  h().advance(0.2f);
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(bubble->isDismissed());
  EXPECT_EQ(bubble->getDisplayedOpacity(), 0);
  EXPECT_EQ(bubble->getParent(), scene()) << "it stays, invisible";
}

TEST_F(BubbleTest, OnTheLeftTheArrowTurnsAndStandsOutOnTheRight) {
  auto* bubble = zorva::make<kdui::TextBubble>(nullptr, "Sam", 24.f);
  ASSERT_NE(bubble, nullptr);
  bubble->setMaxWidth(80);
  EXPECT_LE(bubble->getContentSize().width, 80);
  bubble->showOnLeft(target(500, 5));
  const engine::Rect box = bubble->getBoundingBox();
  EXPECT_FLOAT_EQ(box.maxX(), 484) << "16 left of the target";
  EXPECT_GE(box.minY(), 0) << "kept inside the visible height";
  engine::Sprite* arrow = bubble->getArrow();
  EXPECT_EQ(arrow->getRotation(), -90);
  EXPECT_FLOAT_EQ(arrow->getPositionX(),
                  bubble->getContentSize().width + 14 - 0.5f * arrow->getContentSize().width);
}

}  // namespace
