// Layout files into trees: parameter substitution, the typed form, the shape of the tree, and
// files that cannot be read.
#include <ostream>
#include <string>

#include "engine/text/label.h"
#include "ui_test_support.h"

namespace {

using ui_test::json;

struct Substitution {
  const char* value;
  json params;
  std::string expected;
};

void PrintTo(const Substitution& c, std::ostream* os) { *os << c.value << " with " << c.params.dump(); }

class ParamReplaceTest : public ::testing::TestWithParam<Substitution> {};

TEST_P(ParamReplaceTest, ReplacesReferences) {
  const Substitution& c = GetParam();
  EXPECT_EQ(zorva::paramReplace(c.value, c.params), c.expected) << c.value << " with " << c.params.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Values, ParamReplaceTest,
    ::testing::Values(
        Substitution{"a${x}b${y}c", {{"x", "1"}, {"y", "2"}}, "a1b2c"},
        // The search starts again from the beginning, so a parameter's own references expand.
        Substitution{"a${x}b${y}c", {{"x", "${y}"}, {"y", "2"}}, "a2b2c"},
        Substitution{"${name}!", {{"name", "Ann"}}, "Ann!"},
        Substitution{"${name}!", {{"name", 5}}, "!"},
        Substitution{"${name}!", json(), "!"},
        Substitution{"${name}!", json::array({"Ann"}), "!"},
        Substitution{"${}", {{"", "x"}}, "${}"},
        Substitution{"a${", {{"x", "1"}}, "a${"},
        Substitution{"${x", {{"x", "1"}}, "${x"},
        Substitution{"${}${x}", {{"x", "1"}}, "${}1"},
        Substitution{"$${n}", {{"n", "x"}}, "$x"},
        // A replacement may complete a reference with the dollar sign before it.
        Substitution{"$${n}x}", {{"n", "{"}, {"x", "ok"}}, "ok"},
        // Self-reference is expanded a bounded number of times, then left as it stands.
        Substitution{"<${x}>", {{"x", "${x}"}}, "<${x}>"},
        Substitution{"<${x}>", {{"x", "a${x}"}}, "<" + std::string(64, 'a') + "${x}>"},
        Substitution{"${a}", {{"a", "${b}"}, {"b", "${a}"}}, "${a}"}));

struct Typed {
  const char* attribute;
  json params;
  json expected;
};

void PrintTo(const Typed& c, std::ostream* os) { *os << c.attribute << " with " << c.params.dump(); }

class TypedFormTest : public ::testing::TestWithParam<Typed> {};

TEST_P(TypedFormTest, ValueTakesTheParametersJsonValue) {
  const Typed& c = GetParam();
  const json tree = zorva::xmlTextToJson(std::string("<Label count=\"") + c.attribute + "\"/>", c.params);
  EXPECT_EQ(tree.value("count", json()), c.expected) << c.attribute << " with " << c.params.dump();
}

INSTANTIATE_TEST_SUITE_P(Values, TypedFormTest,
                         ::testing::Values(Typed{"$n", {{"n", 3}}, 3}, Typed{"$n", {{"n", "3"}}, "3"},
                                           Typed{"$n", json::object(), "$n"}, Typed{"$n", json(), "$n"},
                                           Typed{"$n", {{"n", {{"a", true}}}}, {{"a", true}}},
                                           Typed{"$${n}", {{"n", "x"}, {"x", 7}}, 7},
                                           Typed{"$${n}", {{"n", "x"}}, "$x"}, Typed{"$", {{"", 1}}, 1}));

TEST(XmlToJsonTest, TreeKeepsDocumentOrderAndTheElementsOwnShape) {
  const json tree = zorva::xmlTextToJson(
      "<Container id=\"root\">\n"
      "  <Box type=\"Sprite\" src=\"a.png\"/>\n"
      "  <Label text=\"${t}\">Hello &amp; bye</Label>\n"
      "  <Row><Column/></Row>\n"
      "</Container>",
      {{"t", "T"}});
  const json expected = {
      {"type", "Container"},
      {"id", "root"},
      {"children",
       {{{"type", "Sprite"}, {"src", "a.png"}},
        {{"type", "Label"}, {"text", "T"}, {"children", {{{"type", "Text"}, {"text", "Hello & bye"}}}}},
        {{"type", "Row"}, {"children", {{{"type", "Column"}}}}}}},
  };
  EXPECT_EQ(tree, expected);
}

class XmlFileTest : public ui_test::UiTest {};

TEST_F(XmlFileTest, UnreadableDocumentsGiveNullAndBuildNothing) {
  file("layout/empty.xml", "");
  file("layout/broken.xml", "<Container><Label text=\"a\"/><Label");
  file("layout/deep.xml", [] {
    std::string s;
    for (size_t i = 0; i <= zorva::kMaxLayoutDepth; ++i) s += "<Container>";
    for (size_t i = 0; i <= zorva::kMaxLayoutDepth; ++i) s += "</Container>";
    return s;
  }());
  for (const char* name : {"layout/missing.xml", "layout/empty.xml", "layout/broken.xml", "layout/deep.xml"}) {
    EXPECT_TRUE(zorva::xmlToJson(name, json()).is_null()) << name;
    EXPECT_EQ(zorva::makeNodeWithXml(scene(), name, json()), nullptr) << name;
  }
  EXPECT_TRUE(scene()->getChildren().empty());
  EXPECT_TRUE(logged("layout/broken.xml is not well-formed XML"));
  EXPECT_TRUE(logged("layout/deep.xml nests elements deeper"));
}

TEST_F(XmlFileTest, NestingUpToTheLimitIsBuilt) {
  std::string s;
  for (size_t i = 0; i < zorva::kMaxLayoutDepth; ++i) s += "<Container>";
  for (size_t i = 0; i < zorva::kMaxLayoutDepth; ++i) s += "</Container>";
  file("layout/limit.xml", s);
  EXPECT_NE(zorva::makeNodeWithXml(scene(), "layout/limit.xml", json()), nullptr);
}

TEST_F(XmlFileTest, ParametersReachTheBuiltLabel) {
  file("layout/greeting.xml", "<Container><Label id=\"hello\" text=\"${name}!\"/></Container>");
  engine::Node* root = zorva::makeNodeWithXml(scene(), "layout/greeting.xml", {{"name", "Ann"}});
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getParent(), scene());
  auto* label = dynamic_cast<engine::Label*>(root->getChildByName("hello"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "Ann!");

  engine::Node* plain = zorva::makeNodeWithXml(nullptr, "layout/greeting.xml", {{"name", 5}});
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getParent(), nullptr);
  EXPECT_EQ(dynamic_cast<engine::Label*>(plain->getChildByName("hello"))->getString(), "!");
}

}  // namespace
