// The game's layout elements of the popup family, built from layouts as screens build them.
#include <gtest/gtest.h>

#include <string>

#include "dialog_support.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/text/label.h"
#include "framework/ui/layout/custom_node_maker.h"
#include "framework/ui/layout/xml_layout.h"
#include "game/dialogs/base_dialog_node.h"
#include "game/progression/coin_hud.h"
#include "game/progression/coin_manager.h"

namespace {

class GameElementsTest : public dialogs_test::DialogTest {
 protected:
  engine::Node* build(const std::string& xml) {
    zorva::CustomNodeMaker maker;
    return maker.makeNode(scene, zorva::xmlTextToJson(xml, nullptr));
  }
  engine::Node* buildJson(const nlohmann::json& element) {
    zorva::CustomNodeMaker maker;
    return maker.makeNode(scene, element);
  }
};

TEST_F(GameElementsTest, ACoinCounterFromALayoutShowsTheCoins) {
  CoinManager::shared()->setInt(kCoins, 321);
  auto* hud = dynamic_cast<CoinHud*>(build("<CoinHud id=\"coins\" pos=\"100,200\"/>"));
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->getName(), "coins");
  EXPECT_EQ(hud->getParent(), scene);
  EXPECT_EQ(hud->getLabel()->getString(), "321");
  EXPECT_EQ(CoinHud::getCurrent(), hud);
  // The lower-case name is no element of the game or the framework.
  EXPECT_EQ(build("<coinhud id=\"lower\"/>"), nullptr);
}

TEST_F(GameElementsTest, APanelFromALayoutTakesItsSizeOrNone) {
  const struct {
    nlohmann::json size;  // null: no key
    engine::Size made;
    bool logs;
  } cases[] = {
      {"640,480", {640, 480}, false},
      {nullptr, {0, 0}, false},
      {"wide", {0, 0}, false},  // a text that is no number reads as 0, as every layout size does
      {640, {0, 0}, true},
      {nlohmann::json::array({1, 2}), {0, 0}, true},
      {"-40,300", {750, 300}, false},  // a negative length is the visible one, as in every layout
  };
  for (const auto& c : cases) {
    engine::logcap::clear();
    nlohmann::json element = {{"type", "BaseDialogNode"}, {"id", "panel"}};
    if (!c.size.is_null()) element["size"] = c.size;
    auto* panel = dynamic_cast<BaseDialogNode*>(buildJson(element));
    ASSERT_NE(panel, nullptr) << c.size.dump();
    EXPECT_EQ(panel->getContentSize(), c.made) << c.size.dump();
    EXPECT_EQ(panel->getFrame()->getContentSize(), c.made) << c.size.dump();
    EXPECT_EQ(logged("[Layout] BaseDialogNode"), c.logs) << c.size.dump();
    panel->removeFromParent();
  }
}

TEST_F(GameElementsTest, APanelInALayoutHoldsTheChildrenAfterIt) {
  engine::Node* root = build(
      "<Container size=\"800,800\"><BaseDialogNode id=\"panel\" size=\"500,400\" align=\"center\">"
      "<Label id=\"inside\" text=\"hi\"/></BaseDialogNode><Label id=\"after\" text=\"x\"/></Container>");
  ASSERT_NE(root, nullptr);
  auto* panel = dynamic_cast<BaseDialogNode*>(h.find("panel", root));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getContentSize(), engine::Size(500, 400));
  ASSERT_NE(h.find("inside", panel), nullptr);
  ASSERT_NE(h.find("after", root), nullptr);
  EXPECT_EQ(h.find("after", panel), nullptr);
}

}  // namespace
