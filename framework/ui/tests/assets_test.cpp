// The layout and action files the game ships with: every one builds or runs, the popup title
// takes its parameter, the home scene's opening calls "finish" once at its end, and the toast
// has its background.
#include <filesystem>
#include <string>

#include "engine/render/nine_slice_sprite.h"
#include "engine/text/label.h"
#include "framework/ui/action/action_language.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "ui_test_support.h"

namespace {

using ui_test::json;

// Adds the pictures that the layouts and parameters below refer to. The thumb path here must match
// the stage_thumb value the tests pass.
class AssetsTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    picture("res/logo.png", 400, 200);
    picture("res/loading_track.png", 40, 28);
    picture("worlds/thumb/1_s.webp", 300, 200);
  }
};

TEST_F(AssetsTest, EveryLayoutBuildsAndEveryActionFileRuns) {
  namespace fs = std::filesystem;
  // One set serves every layout, so it joins the keys of them all: the popup takes "title", the
  // splash content the other two. A new layout with a parameter of its own needs its key added
  // here.
  const json params = {{"title", "SETTING"}, {"stage_thumb", "worlds/thumb/1_s.webp"}, {"level_progress", "LEVEL 1"}};
  int layouts = 0, actions = 0;
  // Layouts run first and stay in the scene, so the actions below find the nodes they were written
  // for. This walk enters subfolders, while the one over "anim" does not.
  for (const auto& entry : fs::recursive_directory_iterator(ui_test::assetsDir() + "layout")) {
    if (entry.path().extension() != ".xml") continue;
    const std::string name = fs::relative(entry.path(), ui_test::assetsDir()).string();
    EXPECT_NE(zorva::makeNodeWithXml(scene(), name, params), nullptr) << name;
    ++layouts;
  }
  for (const auto& entry : fs::directory_iterator(ui_test::assetsDir() + "anim")) {
    if (entry.path().extension() != ".xml") continue;
    // The action runner takes its name without ".xml", as in "anim/splash_open", while the parser
    // on the next line needs the extension back.
    const std::string name = fs::relative(entry.path(), ui_test::assetsDir()).replace_extension().string();
    const json tree = zorva::xmlToJson(name + ".xml", json());
    EXPECT_TRUE(tree.is_object()) << name;
    zorva::runActionWithXml(scene(), name, zorva::ActionCallbacks{{"finish", [] {}}});
    ++actions;
  }
  // An empty or misplaced folder would skip both loops and pass, so the counts have a floor: the
  // other tests name four layouts and one action file.
  EXPECT_GE(layouts, 4);
  EXPECT_GE(actions, 1);
  // Lets the started actions play on, so a step that breaks only later is reached too.
  h().advance(3);
}

TEST_F(AssetsTest, PopupTitleShowsItsParameter) {
  engine::Node* frame = build("<Container size=\"600,400\"/>");
  engine::Node* title = zorva::makeNodeWithXml(frame, "layout/popup_title.xml", {{"title", "A very long popup title that must shrink"}});
  ASSERT_NE(title, nullptr);
  auto* label = zorva::findChildById<engine::Label>(title, "title");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "A very long popup title that must shrink");
  EXPECT_EQ(label->getTrueTypeConfig().fontFilePath, "fonts/Roboto-Bold.ttf");
  // Shrunk to the 480 units of its box (measured before its outline widens it).
  EXPECT_LT(label->getScale(), 1);
  // The outline adds 4 to the measured width, so that is taken off first. A label 804 wide, for
  // example, would need scale 0.6: (804 - 4) * 0.6 = 480.
  EXPECT_NEAR((label->getContentSize().width - 4) * label->getScale(), 480, 0.01);
  // x is (600 - 520) / 2 = 40 and y is 400 - 18 - 90 = 292.
  EXPECT_EQ(title->getPosition(), engine::Vec2(40, 292));  // 520 x 90, 18 below the frame's top
}

TEST_F(AssetsTest, HomeOpeningAnimatesTheBackgroundAndCallsFinishOnceAtTheEnd) {
  engine::Node* bg = zorva::makeNodeWithXml(scene(), "layout/splash_bg.xml", json());
  ASSERT_NE(bg, nullptr);
  // The loading layout goes inside this node, so the background has to be built before it.
  engine::Node* container = zorva::findChildById(scene(), "container");
  ASSERT_NE(container, nullptr);
  ASSERT_NE(zorva::makeNodeWithXml(container, "layout/splash_loading.xml", json()), nullptr);
  EXPECT_NE(zorva::findChildById(container, "loading_track"), nullptr);
  engine::Node* content = zorva::makeNodeWithXml(
      scene(), "layout/splash_content.xml", {{"stage_thumb", "worlds/thumb/1_s.webp"}, {"level_progress", "LEVEL 7"}});
  ASSERT_NE(content, nullptr);

  engine::Node* logo = zorva::findChildById(scene(), "logo");
  ASSERT_NE(logo, nullptr);
  // Kept from before the animation, which must bring the logo back to the height the layout gave
  // it.
  const engine::Vec2 placed = logo->getPosition();
  EXPECT_EQ(placed, engine::Vec2(375, 1334 - 100 - 180));

  int finished = 0;
  zorva::runActionWithXml(scene(), "anim/splash_open", zorva::ActionCallbacks{{"finish", [&finished] { ++finished; }}});
  // Checked with no frame in between: the call itself hides both nodes, so they don't flash up
  // before fading in.
  EXPECT_EQ(logo->getOpacity(), 0);
  EXPECT_EQ(content->getOpacity(), 0);
  // Together with the next step this places "finish" between 0.6 and 0.8 seconds, after the logo
  // has settled.
  h().advance(0.6f);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(logo->getOpacity(), 255);
  EXPECT_NEAR(logo->getPositionY(), placed.y, 1e-3);
  h().advance(0.2f);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(content->getOpacity(), 255);
  // A repeating action or a second call would show up in these two extra seconds.
  h().advance(2);
  EXPECT_EQ(finished, 1);
}

// Without its background a toast shows nothing at all.
TEST_F(AssetsTest, AToastShowsOnTheShippedBackgroundWithRoomForItsCaps) {
  zorva::Toast::show("Saved", {0, 0});
  auto toasts = h().findAll([](engine::Node* n) { return dynamic_cast<zorva::Toast*>(n) != nullptr; });
  ASSERT_EQ(toasts.size(), 1u);
  // The background is expected as the toast's first child. Anything else there makes the cast null
  // and stops the test.
  auto* bg = dynamic_cast<engine::NineSliceSprite*>(toasts[0]->getChildren().at(0));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->getResourceName(), "toast_bg.png");
  const engine::Rect caps = bg->getCapInsets();
  const engine::Size size = bg->getOriginalSize();
  // maxX is where the stretched middle ends and minX is the width of the left cap, so the rest,
  // width - maxX, must be at least minX. A middle from 15 to 17 would need a picture at least 32
  // wide.
  EXPECT_GE(size.width, caps.maxX() + caps.minX()) << "the right cap is as wide as the left";
  EXPECT_GE(size.height, caps.maxY() + caps.minY());
}

}  // namespace
