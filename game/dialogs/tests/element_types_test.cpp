// The game's layout elements of the popup family, built from layouts as screens build them.
#include <gtest/gtest.h>

#include <string>

#include "dialog_support.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/text/label.h"
#include "framework/ui/layout/custom_node_maker.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/default_fonts.h"
#include "game/dialogs/base_dialog_node.h"
#include "game/dialogs/small_widgets.h"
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

// A missing key takes its default; a key of the wrong kind takes the default too, and a size
// that could not show the text says so in the log.
TEST_F(GameElementsTest, ATimerFromALayoutReadsItsTextKeys) {
  const engine::Color4B white = engine::Color4B::WHITE;
  const struct {
    nlohmann::json size, color, bold;  // null: no key
    float madeSize;
    engine::Color4B madeColor;
    bool madeBold, logs;
  } cases[] = {
      {nullptr, nullptr, nullptr, 22, white, false, false},
      {"30", "#ff0000", "true", 30, {255, 0, 0, 255}, true, false},
      {30, 255, true, 22, white, false, true},  // values that are not texts
      {"0", "red", "yes", 22, white, false, true},
      {"-12", nullptr, "False", 22, white, false, true},
  };
  for (const auto& c : cases) {
    const std::string trace = c.size.dump() + " " + c.color.dump() + " " + c.bold.dump();
    engine::logcap::clear();
    nlohmann::json element = {{"type", "Timer"}, {"id", "timer"}};
    if (!c.size.is_null()) element["textSize"] = c.size;
    if (!c.color.is_null()) element["textColor"] = c.color;
    if (!c.bold.is_null()) element["bold"] = c.bold;
    auto* timer = dynamic_cast<CountDownTimer*>(buildJson(element));
    ASSERT_NE(timer, nullptr) << trace;
    EXPECT_EQ(timer->getName(), "timer") << trace;
    engine::Label* label = timer->getLabel();
    ASSERT_NE(label, nullptr) << trace;
    EXPECT_EQ(label->getString(), "") << trace;
    EXPECT_FLOAT_EQ(dialogs_test::fontSizeOf(label), c.madeSize) << trace;
    EXPECT_EQ(label->getTextColor(), c.madeColor) << trace;
    EXPECT_EQ(dialogs_test::fontOf(label), c.madeBold ? zorva::defaultBoldFontName() : zorva::defaultFontName())
        << trace;
    EXPECT_EQ(logged("[Layout] Timer"), c.logs) << trace;
    EXPECT_FALSE(logged("is not available in this build")) << trace;
    timer->removeFromParent();
  }
}

}  // namespace
