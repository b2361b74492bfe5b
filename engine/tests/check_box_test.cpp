#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"
#include "engine/test/fixtures.h"
#include "engine/test/harness.h"
#include "engine/ui/check_box.h"

using namespace engine;
using engine::test::Harness;
using engine::ui::CheckBox;
using engine::ui::CheckBoxEvent;
namespace fx = engine::test::fixtures;

namespace {

using Journal = std::vector<std::string>;

// What the box shows: the visible background's frame, and the visible cross's if any.
std::string look(const CheckBox* c) {
  std::string out;
  for (Sprite* s : {c->getBackGroundBox(), c->getBackGroundSelectedBox(), c->getBackGroundDisabledBox()})
    if (s->isVisible()) out += s->getResourceName();
  for (Sprite* s : {c->getFrontCross(), c->getFrontCrossDisabled()})
    if (s->isVisible()) out += " + " + s->getResourceName();
  return out;
}

struct CheckBoxTest : ::testing::Test {
  void SetUp() override {
    fx::virtualSheet("res/cb", {{"cb/bg.png", {40, 40}},
                                {"cb/bg_sel.png", {40, 40}},
                                {"cb/cross.png", {30, 30}},
                                {"cb/bg_dis.png", {40, 40}},
                                {"cb/cross_dis.png", {30, 30}}});
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/cb.plist"));
    scene = Scene::create();
    h.runScene(scene);
  }
  CheckBox* add(CheckBox* c, Journal* j) {
    c->setPosition(100, 100);
    c->addEventListener([c, j](Ref* sender, CheckBoxEvent e) {
      j->push_back(std::string(sender == c ? "" : "? ") + (e == CheckBoxEvent::Selected ? "selected" : "unselected"));
    });
    c->setClickListener([c, j](Ref*) { j->push_back(c->isSelected() ? "click (on)" : "click (off)"); });
    scene->addChild(c);
    return c;
  }
  Harness h;
  Scene* scene = nullptr;
};

}  // namespace

TEST_F(CheckBoxTest, ATapTogglesAndTellsTheListener) {
  Journal j;
  CheckBox* c = add(CheckBox::create("cb/bg.png", "cb/cross.png"), &j);
  EXPECT_EQ(c->getContentSize(), Size(40, 40));
  EXPECT_FALSE(c->isSelected());
  EXPECT_EQ(look(c), "cb/bg.png");

  h.tapNode(c);
  EXPECT_TRUE(c->isSelected());
  EXPECT_EQ(look(c), "cb/bg.png + cb/cross.png");
  h.tapNode(c);
  EXPECT_FALSE(c->isSelected());
  EXPECT_EQ(j, (Journal{"selected", "click (on)", "unselected", "click (off)"}));

  // Set from code: shown, not told.
  j.clear();
  c->setSelected(true);
  EXPECT_EQ(look(c), "cb/bg.png + cb/cross.png");
  EXPECT_TRUE(j.empty());

  // A press that leaves the box before the release is no click.
  h.touchDown({100, 100});
  h.touchMove({300, 300});
  h.touchUp({300, 300});
  EXPECT_TRUE(c->isSelected());
  EXPECT_TRUE(j.empty());
}

TEST_F(CheckBoxTest, EachStateShowsItsOwnPictures) {
  Journal j;
  CheckBox* c = add(CheckBox::create("cb/bg.png", "cb/bg_sel.png", "cb/cross.png", "cb/bg_dis.png", "cb/cross_dis.png"), &j);
  h.touchDown({100, 100});
  EXPECT_EQ(look(c), "cb/bg_sel.png");
  h.touchUp({100, 100});
  EXPECT_EQ(look(c), "cb/bg.png + cb/cross.png");
  EXPECT_EQ(c->getFrontCross()->getPosition(), Vec2(20, 20));

  // Disabled: its own pictures, and a tap changes nothing.
  c->setEnabled(false);
  EXPECT_EQ(look(c), "cb/bg_dis.png + cb/cross_dis.png");
  j.clear();
  h.tapNode(c);
  EXPECT_TRUE(c->isSelected());
  EXPECT_TRUE(j.empty());
  c->setEnabled(true);
  EXPECT_EQ(look(c), "cb/bg.png + cb/cross.png");
  h.tapNode(c);
  EXPECT_FALSE(c->isSelected());

  // Disabled during a press: the release is no click.
  h.touchDown({100, 100});
  c->setEnabled(false);
  h.touchUp({100, 100});
  EXPECT_FALSE(c->isSelected());
}

TEST_F(CheckBoxTest, MissingPicturesLeaveTheirStateEmpty) {
  Journal j;
  logcap::clear();
  CheckBox* c = add(CheckBox::create("cb/bg.png", "cb/nowhere.png"), &j);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(logcap::contains("cb/nowhere.png"));
  h.tapNode(c);
  EXPECT_TRUE(c->isSelected());
  EXPECT_EQ(c->getFrontCross()->getTexture(), nullptr);
  // Without a disabled picture the normal one shows.
  c->setEnabled(false);
  EXPECT_EQ(look(c), "cb/bg.png + ");
  EXPECT_NE(h.dump(c).find("CheckBox"), std::string::npos);
  EXPECT_NE(h.dump(c).find("selected=true"), std::string::npos);
}
