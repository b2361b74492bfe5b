#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/ui/layout_container.h"

using namespace engine;
using engine::test::Harness;
using engine::ui::LayoutContainer;
using engine::ui::LinearLayoutParameter;
using engine::ui::RelativeLayoutParameter;
using engine::ui::Widget;

namespace {

struct LayoutContainerTest : ::testing::Test {
  void SetUp() override {
    h.runScene(Scene::create());
    box = LayoutContainer::create();
    box->setPosition({100, 100});
    box->setContentSize({200, 200});
    h.runningScene()->addChild(box);
  }
  // A widget of the given size with the anchor at its middle.
  Widget* child(Size size, ui::LayoutParameter* parameter = nullptr) {
    Widget* w = Widget::create();
    w->setContentSize(size);
    w->setLayoutParameter(parameter);
    box->addChild(w);
    return w;
  }
  Harness h;
  LayoutContainer* box = nullptr;
};

LinearLayoutParameter* linear(LinearLayoutParameter::Gravity g, Margin m) {
  auto* p = LinearLayoutParameter::create();
  p->setGravity(g);
  p->setMargin(m);
  return p;
}

TEST_F(LayoutContainerTest, ClippingDecidesWhereChildWidgetsCanBePressed) {
  int clicks = 0;
  // World x 250 … 350: half of it outside the container (x 100 … 300).
  Widget* button = child({100, 40});
  button->setPosition({200, 100});
  button->setTouchEnabled(true);
  button->setClickListener([&](Ref*) { ++clicks; });
  EXPECT_EQ(box->getAnchorPoint(), (Vec2{0, 0}));

  h.tap({330, 200});
  EXPECT_EQ(clicks, 1) << "clipping is off by default";
  box->setClippingEnabled(true);
  h.tap({330, 200});
  EXPECT_EQ(clicks, 1);
  h.tap({300, 200});  // the edge belongs to the box
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(box->clipContains({100, 100}));
  EXPECT_FALSE(box->clipContains({99, 100}));
}

TEST_F(LayoutContainerTest, LinearLayoutsStackWithMarginsAndGravity) {
  using G = LinearLayoutParameter::Gravity;
  Widget* a = child({50, 40}, linear(G::None, {5, 10, 0, 4}));
  Widget* b = child({60, 20}, linear(G::Right, {0, 6, 8, 0}));
  Widget* c = child({40, 30}, linear(G::CenterHorizontal, {10, 0, 0, 0}));
  Node* plain = Node::create();
  plain->setPosition({7, 7});
  box->addChild(plain);

  box->setLayoutType(LayoutContainer::Type::Vertical);
  h.step();  // laid out at the visit
  EXPECT_EQ(a->getPosition(), (Vec2{5 + 25, 200 - 10 - 20}));
  EXPECT_EQ(b->getPosition(), (Vec2{200 - 8 - 30, 200 - 10 - 40 - 4 - 6 - 10}));
  EXPECT_EQ(c->getPosition(), (Vec2{100 + 5, 200 - 10 - 40 - 4 - 6 - 20 - 15}));
  EXPECT_EQ(plain->getPosition(), (Vec2{7, 7})) << "nodes that are not widgets stay";

  box->setLayoutType(LayoutContainer::Type::Horizontal);
  b->setLayoutParameter(linear(G::Bottom, {0, 0, 0, 3}));
  c->setLayoutParameter(linear(G::CenterVertical, {2, 0, 0, 0}));
  box->doLayout();
  EXPECT_EQ(a->getPosition(), (Vec2{5 + 25, 200 - 10 - 20})) << "top by default";
  EXPECT_EQ(b->getPosition(), (Vec2{55 + 30, 3 + 10}));
  EXPECT_EQ(c->getPosition(), (Vec2{115 + 2 + 20, 100}));
}

TEST_F(LayoutContainerTest, RelativeLayoutAlignsToTheNinePlaces) {
  using A = RelativeLayoutParameter::Align;
  struct Case {
    A align;
    Vec2 expected;  // anchor at the middle of a 40 × 20 widget, margins 5 on every side
  };
  const Case cases[] = {
      {A::ParentTopLeft, {25, 185}},        {A::ParentTopCenterHorizontal, {100, 185}},
      {A::ParentTopRight, {175, 185}},      {A::ParentLeftCenterVertical, {25, 100}},
      {A::CenterInParent, {100, 100}},      {A::ParentRightCenterVertical, {175, 100}},
      {A::ParentLeftBottom, {25, 15}},      {A::ParentBottomCenterHorizontal, {100, 15}},
      {A::ParentRightBottom, {175, 15}},    {A::None, {1, 2}},
  };
  box->setLayoutType(LayoutContainer::Type::Relative);
  for (const Case& c : cases) {
    auto* p = RelativeLayoutParameter::create();
    p->setAlign(c.align);
    p->setMargin({5, 5, 5, 5});
    Widget* w = child({40, 20}, p);
    w->setPosition({1, 2});
    box->doLayout();
    EXPECT_EQ(w->getPosition(), c.expected) << static_cast<int>(c.align);
    w->removeFromParent();
  }
}

TEST_F(LayoutContainerTest, ABackgroundColourDrawsUnderTheChildren) {
  struct Recorder : Renderer {
    void addCommand(const DrawCommand& c) override { commands.push_back(c); }
    std::vector<DrawCommand> commands;
  } recorder;
  Director::getInstance()->setRenderer(&recorder);
  h.step();
  EXPECT_TRUE(recorder.commands.empty());
  box->setBackGroundColor({10, 20, 30});
  box->setBackGroundColorOpacity(128);
  box->setOpacity(128);
  recorder.commands.clear();
  h.step();
  ASSERT_EQ(recorder.commands.size(), 1u);
  EXPECT_EQ(recorder.commands[0].kind, "layer");
  EXPECT_EQ(recorder.commands[0].opacity, 64);
  EXPECT_EQ(recorder.commands[0].color, (Color3B{10, 20, 30}));
  Director::getInstance()->setRenderer(nullptr);
}

}  // namespace
