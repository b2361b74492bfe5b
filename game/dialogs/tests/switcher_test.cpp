#include "game/dialogs/switcher.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "framework/ui/layout/custom_node_maker.h"
#include "framework/ui/layout/xml_layout.h"
#include "settings_support.h"

namespace {

class SwitcherTest : public settings_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    scene = runPlainScene();
  }

  Switcher* fromLayout(const std::string& xml) {
    zorva::CustomNodeMaker maker;
    return dynamic_cast<Switcher*>(maker.makeNode(scene, zorva::xmlTextToJson(xml, nullptr)));
  }

  // The knob at one end and the on track at the matching opacity, nothing moving.
  static void expectAtRest(Switcher* s, bool on) {
    ASSERT_NE(s->getKnob(), nullptr);
    ASSERT_NE(s->getOnTrack(), nullptr);
    EXPECT_EQ(s->getStatus(), on);
    EXPECT_FLOAT_EQ(s->getKnob()->getPosition().x, on ? 98 : 32);
    EXPECT_FLOAT_EQ(s->getKnob()->getPosition().y, 29);
    EXPECT_EQ(s->getOnTrack()->getOpacity(), on ? 255 : 0);
  }

  engine::Scene* scene = nullptr;
};

TEST_F(SwitcherTest, ANewSwitchIsOnAndATapSlidesItOffAndBack) {
  Switcher* s = Switcher::create();
  ASSERT_NE(s, nullptr);
  scene->addChild(s);
  s->setPosition(375, 667);
  EXPECT_EQ(s->getContentSize(), engine::Size(130, 64));
  EXPECT_EQ(s->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(s->getOnTrack()->getContentSize(), engine::Size(130, 64));
  expectAtRest(s, true);

  h().tapNode(s);
  h().step();
  EXPECT_FALSE(s->getStatus());
  EXPECT_GT(s->getKnob()->getPosition().x, 32);  // on its way, not jumped
  h().advance(0.2f);
  expectAtRest(s, false);

  // A second tap inside the click mute does nothing; after it the switch turns back on.
  h().tapNode(s);
  h().advance(0.2f);
  expectAtRest(s, false);
  h().advance(0.5f);
  h().tapNode(s);
  h().advance(0.2f);
  expectAtRest(s, true);
}

TEST_F(SwitcherTest, SetStatusMidSlideEndsAtTheNewEnd) {
  Switcher* s = Switcher::create();
  scene->addChild(s);
  s->setStatus(false, true);
  h().advance(0.05f);
  const float midway = s->getKnob()->getPosition().x;
  EXPECT_LT(midway, 98);
  EXPECT_GT(midway, 32);
  s->setStatus(true, true);
  h().advance(0.2f);
  expectAtRest(s, true);

  s->setStatus(false, false);
  expectAtRest(s, false);
  s->setStatus(false, true);  // already off: stays put
  h().advance(0.2f);
  expectAtRest(s, false);
}

TEST_F(SwitcherTest, AnOwnersHandlerReplacesTheSelfToggle) {
  Switcher* s = Switcher::create();
  scene->addChild(s);
  s->setPosition(200, 200);
  int clicks = 0;
  s->setCallBack([&] { ++clicks; });
  h().tapNode(s);
  h().advance(0.2f);
  EXPECT_EQ(clicks, 1);
  expectAtRest(s, true);
}

// The element has no keys of its own: whatever it carries, or lacks, it builds a switch that is
// on, and the common keys apply as to any node.
TEST_F(SwitcherTest, TheLayoutElementBuildsAnOnSwitchWhateverItsKeys) {
  const char* cases[] = {
      "<Switcher/>",
      "<Switcher id=\"s\" status=\"off\" on=\"false\"/>",
      "<Switcher id=\"s\" status=\"0\" knob=\"7\" size=\"x\" scale=\"big\"/>",
      "<Switcher id=\"s\" status=\"\" on=\"1,2\" position=\"left\"/>",
  };
  for (const char* xml : cases) {
    SCOPED_TRACE(xml);
    Switcher* s = fromLayout(xml);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getParent(), scene);
    expectAtRest(s, true);
    h().advance(0.6f);
    expectAtRest(s, true);
    s->removeFromParent();
  }

  Switcher* placed = fromLayout("<Switcher id=\"music\" position=\"100,50\" scale=\"2\"/>");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->getName(), "music");
  EXPECT_EQ(placed->getPosition(), engine::Vec2(100, 50));
  EXPECT_FLOAT_EQ(placed->getScale(), 2);
  EXPECT_EQ(placed->getContentSize(), engine::Size(130, 64));
  h().tapNode(placed);
  h().advance(0.2f);
  expectAtRest(placed, false);
}

}  // namespace
