// The node maker's building order: size, children, Row and Column arithmetic, common keys after
// the children, guards, and elements that build nothing.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/color_layer.h"
#include "engine/text/label.h"
#include "framework/ui/layout/node_maker.h"
#include "framework/ui/layout/placement.h"
#include "ui_test_support.h"

namespace {

using ui_test::json;

// The game's maker with three element types of a test's own: "Row" as a plain node (the
// layout row class is not needed for its arithmetic), "Thing", and "Boom", whose creation fails
// with an exception. An id "bad" makes the alignment step throw.
class TestMaker : public zorva::CustomNodeMaker {
 public:
  engine::Node* makeCustomNode(const json& element) override {
    const std::string type = zorva::getString(element, "type");
    if (type == "Row" || type == "Thing") return engine::Node::create();
    if (type == "Boom") throw std::runtime_error("boom");
    return CustomNodeMaker::makeCustomNode(element);
  }
  void alignNode(engine::Node* node, const json& element) override {
    if (zorva::getString(element, "id") == "bad") throw std::runtime_error("no alignment");
    CustomNodeMaker::alignNode(node, element);
  }
};

class NodeMakerTest : public ui_test::UiTest {
 protected:
  engine::Node* make(const std::string& xml, engine::Node* parent = nullptr) {
    TestMaker maker;
    return maker.makeNode(parent ? parent : scene(), zorva::xmlTextToJson(xml, json()));
  }
  static std::vector<engine::Vec2> positions(engine::Node* node) {
    std::vector<engine::Vec2> out;
    for (engine::Node* c : node->getChildren()) out.push_back(c->getPosition());
    return out;
  }
};

TEST_F(NodeMakerTest, NegativeSizeSidesAreTheVisibleSides) {
  EXPECT_EQ(build("<Container size=\"-1,-1\"/>")->getContentSize(), engine::Size(750, 1334));
  EXPECT_EQ(build("<Container size=\"-1,200\"/>")->getContentSize(), engine::Size(750, 200));
  EXPECT_EQ(build("<Container size=\"abc\"/>")->getContentSize(), engine::Size(0, 0));
}

TEST_F(NodeMakerTest, ChildAlignsAgainstItsParentsSizeBeforeTheParentIsScaledAndPlaced) {
  engine::Node* parent = build(
      "<Container size=\"300,200\" scale=\"2\" align=\"center\">"
      "  <Rect id=\"corner\" size=\"100,50\" align=\"rightTop\"/>"
      "</Container>");
  ASSERT_NE(parent, nullptr);
  engine::Node* corner = zorva::findChildById(parent, "corner");
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->getPosition(), engine::Vec2(200, 150));
  EXPECT_EQ(parent->getScale(), 2);
  EXPECT_EQ(parent->getPosition(), engine::Vec2(375, 667));
}

TEST_F(NodeMakerTest, ParentsWithoutSizeLeaveTheChildToTheNearestSizedAncestor) {
  engine::Node* root = build(
      "<Container size=\"400,300\"><Container><Rect id=\"r\" size=\"100,50\" align=\"rightTop\"/></Container>"
      "</Container>");
  EXPECT_EQ(zorva::findChildById(root, "r")->getPosition(), engine::Vec2(300, 250));
}

struct StackCase {
  const char* name;
  const char* xml;
  std::vector<engine::Vec2> positions;
  engine::Size size;
};

TEST_F(NodeMakerTest, RowAndColumnArithmetic) {
  const StackCase cases[] = {
      {"row without size",
       "<Row marginBetween=\"10\"><Container size=\"100,40\"/><Container size=\"50.5,61.7\"/>"
       "<Container size=\"80,20\"/></Row>",
       {{50, 30}, {135.25f, 30}, {210, 30}},
       {250, 61}},
      {"row with size",
       "<Row size=\"300,100\"><Container size=\"100,40\"/><Container size=\"50.5,61.7\"/>"
       "<Container size=\"80,20\"/></Row>",
       {{50, 50}, {150, 50}, {250, 50}},
       {300, 100}},
      {"column without size",
       "<Column marginBetween=\"5\"><Container size=\"100,40\"/><Container size=\"100,60\"/></Column>",
       {{50, 85}, {50, 30}},
       {100, 105}},
      {"column with size",
       "<Column size=\"200,300\"><Container size=\"10,10\"/><Container size=\"10,10\"/><Container size=\"10,10\"/>"
       "</Column>",
       {{100, 250}, {100, 150}, {100, 50}},
       {200, 300}},
      {"offsets from the entries",
       "<Column><Container size=\"10.9,20.5\" offset=\"1,2\"/><Container size=\"30.2,10.8\" offset=\"-3\"/></Column>",
       {{16, 21.75f}, {12, 30.0f - 10.8f * 0.5f - 20.0f}},
       {30, 30}},
  };
  for (const StackCase& c : cases) {
    engine::Node* node = make(c.xml);
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(positions(node), c.positions) << c.name;
    EXPECT_EQ(node->getContentSize(), c.size) << c.name;
    EXPECT_EQ(node->getAnchorPoint(), engine::Vec2(0.5f, 0.5f)) << c.name;
  }
}

TEST_F(NodeMakerTest, EntriesThatBuildNothingShiftNoOffsets) {
  engine::Node* row = make(
      "<Row size=\"300,100\">"
      "  <Container id=\"a\" size=\"10,10\" offset=\"0,5\"/>"
      "  <Mystery offset=\"0,50\"/>"
      "  <Action><FadeIn duration=\"0\"/></Action>"
      "  <Container id=\"b\" size=\"10,10\" offset=\"0,7\"/>"
      "</Row>");
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->getChildrenCount(), 2);
  EXPECT_EQ(zorva::findChildById(row, "a")->getPosition(), engine::Vec2(75, 55));
  EXPECT_EQ(zorva::findChildById(row, "b")->getPosition(), engine::Vec2(225, 57));
  EXPECT_TRUE(logged("element \"Mystery\" yields no node"));
}

TEST_F(NodeMakerTest, UnknownTypesBuildNothingAndSiblingsAreBuilt) {
  engine::Node* root = build(
      "<Container><Container id=\"first\"/><container id=\"lower\"/><CoinHud id=\"coins\"/>"
      "<Padding id=\"padding\"/><Label id=\"last\" text=\"x\"/></Container>");
  ASSERT_NE(root, nullptr);
  std::vector<std::string> names;
  for (engine::Node* c : root->getChildren()) names.push_back(c->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"first", "padding", "last"}));
  EXPECT_TRUE(logged("element \"container\" yields no node"));
  EXPECT_TRUE(logged("element type \"CoinHud\" is not available in this build"));
  EXPECT_EQ(build("<Unknown/>"), nullptr);
  EXPECT_EQ(build("<Text/>"), nullptr);
  EXPECT_EQ(scene()->getChildrenCount(), 1);
}

TEST_F(NodeMakerTest, CustomTypesApplyAtEveryDepth) {
  engine::Node* root = make("<Container><Container><Thing id=\"deep\" size=\"5,5\" z=\"3\"/></Container></Container>");
  engine::Node* deep = zorva::findChildById(root, "deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->getContentSize(), engine::Size(5, 5));
  EXPECT_EQ(deep->getLocalZOrder(), 3);
}

TEST_F(NodeMakerTest, FailuresStayWithTheirElement) {
  EXPECT_EQ(make("<Boom/>"), nullptr);
  engine::Node* root = make(
      "<Container id=\"root\" size=\"100,100\"><Container id=\"ok\"/><Boom/>"
      "<Container id=\"bad\" size=\"10,10\" align=\"rightTop\"><Container id=\"inner\"/></Container>"
      "<Container id=\"after\"/></Container>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), "root");
  engine::Node* bad = zorva::findChildById(root, "bad");
  ASSERT_NE(bad, nullptr);  // built as far as it got: in its parent, sized, children built
  EXPECT_EQ(bad->getContentSize(), engine::Size(10, 10));
  EXPECT_NE(zorva::findChildById(bad, "inner"), nullptr);
  EXPECT_EQ(bad->getPosition(), engine::Vec2(0, 0));
  EXPECT_NE(zorva::findChildById(root, "ok"), nullptr);
  EXPECT_NE(zorva::findChildById(root, "after"), nullptr);
  EXPECT_TRUE(logged("building \"Boom\" stopped: boom"));
}

TEST_F(NodeMakerTest, CascadeOpacityUnlessTurnedOff) {
  EXPECT_TRUE(build("<Container/>")->isCascadeOpacityEnabled());
  EXPECT_TRUE(build("<Container cascadeOpacity=\"yes\"/>")->isCascadeOpacityEnabled());
  EXPECT_FALSE(build("<Container cascadeOpacity=\"false\"/>")->isCascadeOpacityEnabled());
  // The node keeps its own default: a widget cascades by itself.
  EXPECT_TRUE(build("<Widget cascadeOpacity=\"false\"/>")->isCascadeOpacityEnabled());
}

TEST_F(NodeMakerTest, ActionChildrenRunOnTheNodeAndAnimationEntriesAreLeftAlone) {
  file("anim/test_grow.xml", "<Action scale=\"0.5\"><Scale duration=\"0.5\" value=\"1\"/></Action>");
  engine::Node* node = build(
      "<Container id=\"n\">"
      "  <Action opacity=\"0\"><FadeIn duration=\"0.5\"/></Action>"
      "  <Action src=\"anim/test_grow\"/>"
      "  <Animation name=\"idle\"/>"
      "</Container>");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getChildrenCount(), 0);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(node->getScale(), 0.5f);
  h().step(2, 0.25f);
  EXPECT_EQ(node->getOpacity(), 255);
  EXPECT_EQ(node->getScale(), 1);
  EXPECT_FALSE(logged("Animation"));
}

}  // namespace
