// The flat button through the harness: clicks and their muting, the press-state looks, the
// lazy layout in both directions and the layout keys.
#include <algorithm>
#include <string>

#include "engine/render/clipping_node.h"
#include "engine/render/color_layer.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/flat_button_keys.h"
#include "framework/ui/tests/ui_test_support.h"

namespace {

using engine::Size;
using engine::Vec2;
using zorva::FlatButton;

// Set-up gives the tests their pictures: a sheet with three "btn" frames of 60 x 40 and two "star"
// frames of 40 x 30, plus a lone plain.png of 40 x 30. The sizes and positions expected in the
// layout tests are worked out from that 40 x 30, so a change to plain.png here must be carried
// into their arithmetic.
class FlatButtonTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::test::fixtures::virtualSheet(
        "btnsheet", {{"btn_nor.png", {60, 40}}, {"btn_click.png", {60, 40}}, {"btn_disable.png", {60, 40}},
                     {"star_nor.png", {40, 30}}, {"star_click.png", {40, 30}}});
    // A fatal failure in SetUp keeps the test body from running, so a sheet that does not load
    // shows up here and not as puzzling null sprites later.
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("btnsheet.plist"));
    picture("plain.png", 40, 30);
  }

  // Puts the button into the scene before the test configures it, so changes are made to a button
  // that is already on stage and h().tapNode() has a placed node to hit.
  FlatButton* button(const std::string& icon = "") {
    auto* b = FlatButton::create(icon);
    scene()->addChild(b);
    b->setPosition({375, 667});
    return b;
  }

  int clickSounds() {
    // Other audio operations and other files are passed over, so the count stays exact even if
    // something else makes a sound.
    return static_cast<int>(std::count_if(h().audio().begin(), h().audio().end(), [](const auto& r) {
      return r.op == "play" && r.file == ui_test::kClickFile;
    }));
  }

  static engine::SpriteFrame* frame(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  }
};

TEST_F(FlatButtonTest, ClicksWithinHalfASecondOfAClickAreIgnored) {
  auto* b = button("plain.png");
  int calls = 0;
  b->setCallBack([&] { ++calls; });
  h().tapNode(b);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clickSounds(), 1);
  // Taps fall at about 0, 0.3 and 0.6 s. The second is muted; the third counts because the half
  // second runs from the accepted click at 0. If a muted tap restarted the wait, only 0.3 s would
  // have passed at the third and calls would stay at 1.
  h().advance(0.3f);
  h().tapNode(b);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clickSounds(), 1);
  h().advance(0.3f);
  h().tapNode(b);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(clickSounds(), 2);
}

TEST_F(FlatButtonTest, WithoutAHandlerAClickIsSilent) {
  auto* b = button("plain.png");
  h().tapNode(b);
  EXPECT_EQ(clickSounds(), 0);
}

TEST_F(FlatButtonTest, HandlerThatRemovesTheButtonIsSafe) {
  auto* b = button("plain.png");
  int calls = 0;
  // Once the handler has run, b may point to a freed button, so the rest of the test reads nothing
  // but the counter.
  b->setCallBack([&] {
    ++calls;
    b->removeFromParent();
  });
  h().tapNode(b);
  // Runs past the half second of muting, so work still pending for the removed button would get
  // its chance to fire and fail here.
  h().advance(0.6f);
  EXPECT_EQ(calls, 1);
}

TEST_F(FlatButtonTest, BackgroundNameWithoutPngTakesTheThreeFrames) {
  auto* b = button();
  // A name without ".png" is a stem: "btn" leads to btn_nor.png, btn_click.png and
  // btn_disable.png, one sprite for each look.
  b->setBackground("btn", {10, 10, 40, 20});
  ASSERT_TRUE(b->getBg() && b->getClickBg() && b->getDisabledBg());
  EXPECT_EQ(b->getBg()->getSpriteFrame(), frame("btn_nor.png"));
  EXPECT_EQ(b->getClickBg()->getSpriteFrame(), frame("btn_click.png"));
  EXPECT_EQ(b->getDisabledBg()->getSpriteFrame(), frame("btn_disable.png"));
  EXPECT_FALSE(b->fadeOnClick());

  // One letter per visible background, so a single comparison proves both that the right one shows
  // and that the others are hidden. Two at once would read "nc", for example.
  auto shown = [&] {
    return std::string(b->getBg()->isVisible() ? "n" : "") + (b->getClickBg()->isVisible() ? "c" : "") +
           (b->getDisabledBg()->isVisible() ? "d" : "");
  };
  EXPECT_EQ(shown(), "n");
  b->setHighlighted(true);
  EXPECT_EQ(shown(), "c");
  // The pressed look comes from the frame swap here, so the opacity must stay full; fading is for
  // buttons without a click frame.
  EXPECT_EQ(b->getOpacity(), 255);
  b->setHighlighted(false);
  EXPECT_EQ(shown(), "n");
  b->setEnabled(false);
  EXPECT_EQ(shown(), "d");
  b->setEnabled(true);
  EXPECT_EQ(shown(), "n");
  b->setSelected(true);
  EXPECT_EQ(shown(), "c");
}

TEST_F(FlatButtonTest, PngBackgroundStandsAloneAndAPlainButtonFades) {
  auto* b = button("plain.png");
  // With ".png" the name is taken as it stands. The sheet does hold btn_click.png, yet it must not
  // be picked up.
  b->setBackground("btn_nor.png", {});
  ASSERT_NE(b->getBg(), nullptr);
  EXPECT_EQ(b->getClickBg(), nullptr);
  EXPECT_EQ(b->getDisabledBg(), nullptr);
  EXPECT_EQ(b->getBgFrame(), "btn_nor.png");
  EXPECT_TRUE(b->fadeOnClick());
  b->setHighlighted(true);
  // The faded opacity is 40 % of full: 255 x 0.4 = 102.
  EXPECT_EQ(b->getOpacity(), 102);
  b->setHighlighted(false);
  EXPECT_EQ(b->getOpacity(), 255);
}

TEST_F(FlatButtonTest, MissingImagesAreLeftOut) {
  auto* b = button("nothing.png");
  b->setBackground("nothing", {});
  EXPECT_EQ(b->getIcon(), nullptr);
  EXPECT_EQ(b->getBg(), nullptr);
  EXPECT_EQ(b->getContentSize(), Size::zero());
  // Nothing is expected of these two calls except that they get through the state changes with no
  // icon and no background to act on.
  b->setHighlighted(true);
  b->setEnabled(false);
}

TEST_F(FlatButtonTest, IconWithClickFrameSwapsAndTextTakesPressedColour) {
  auto* b = button("star");
  ASSERT_NE(b->getIcon(), nullptr);
  EXPECT_EQ(b->getIconFrame(), "star_nor.png");
  b->setText("Go", 20);
  b->setClickTextColor(engine::Color4B::RED);
  b->setTextColor(engine::Color4B::BLUE);  // resets the pressed colour too
  b->setClickInnerOffset({0, -4});
  // Asking for the size runs the pending layout, so it has to come before the label's position is
  // read; otherwise labelAt could be a place the layout has yet to change.
  const Size laidOut = b->getContentSize();
  const Vec2 labelAt = b->getLabel()->getPosition();
  b->setHighlighted(true);
  EXPECT_EQ(b->getIcon()->getSpriteFrame(), frame("star_click.png"));
  EXPECT_EQ(b->getLabel()->getTextColor(), engine::Color4B::BLUE);
  EXPECT_EQ(b->getLabel()->getPosition(), labelAt + Vec2(0, -4));
  b->setHighlighted(false);
  EXPECT_EQ(b->getIcon()->getSpriteFrame(), frame("star_nor.png"));
  EXPECT_EQ(b->getLabel()->getPosition(), labelAt);
  // The press offset shifts the label by -4 and back without counting towards the size, so
  // pressing never makes the button grow.
  EXPECT_EQ(b->getContentSize(), laidOut);
}

TEST_F(FlatButtonTest, VerticalLayoutStacksIconOverLabel) {
  auto* b = button("plain.png");
  b->setText("Play", 24);
  b->setTextMargin(6);
  const Size label = b->getLabel()->getContentSize();
  const Size s = b->getContentSize();
  // The width is that of the wider part, and the height is icon 30, margin 6 and label added up.
  // The icon's centre is 15, half its height, below the top edge, and the label rests on the
  // bottom edge.
  EXPECT_FLOAT_EQ(s.width, std::max(40.f, label.width));
  EXPECT_FLOAT_EQ(s.height, 30 + 6 + label.height);
  EXPECT_EQ(b->getIcon()->getPosition(), Vec2(s.width / 2, s.height - 15));
  EXPECT_EQ(b->getLabel()->getPosition(), Vec2(s.width / 2, label.height / 2));
}

TEST_F(FlatButtonTest, HorizontalLayoutPutsIconBesideLabel) {
  auto* b = button("plain.png");
  b->setText("Play", 24);
  b->setTextMargin(10);
  b->setTextAlign(FlatButton::kHorizontal);
  const Size label = b->getLabel()->getContentSize();
  const Size s = b->getContentSize();
  EXPECT_FLOAT_EQ(s.width, 40 + 10 + label.width);
  EXPECT_FLOAT_EQ(s.height, std::max(30.f, label.height));
  // Reading from the left: the icon covers 0 to 40, so its centre is at 20; the margin ends at 50,
  // where the label begins.
  EXPECT_EQ(b->getIcon()->getPosition(), Vec2(20, s.height / 2));
  EXPECT_EQ(b->getLabel()->getPosition(), Vec2(50 + label.width / 2, s.height / 2));
}

TEST_F(FlatButtonTest, RightToLeftPutsLabelFirstAndMirrorsOffsets) {
  // Set before the button is made, so creation and layout both run under the right-to-left
  // language.
  useLanguage(zorva::LanguageType::Arabic);
  auto* b = button("plain.png");
  b->setText("Play", 24);
  b->setTextMargin(10);
  b->setTextAlign(FlatButton::kHorizontal);
  b->setIconOffset({3, 2});
  const Size label = b->getLabel()->getContentSize();
  const Size s = b->getContentSize();
  EXPECT_EQ(b->getLabel()->getPosition(), Vec2(label.width / 2, s.height / 2));
  // The icon follows the label and the margin, with its centre another 20 in. The x offset of 3 is
  // taken away instead of added, while the y offset keeps its sign: a label 60 wide gives x = 60 +
  // 10 + 20 - 3 = 87.
  EXPECT_EQ(b->getIcon()->getPosition(), Vec2(label.width + 10 + 20 - 3, s.height / 2 + 2));
}

TEST_F(FlatButtonTest, GivenSizeIsKeptWhenTheTextChanges) {
  auto* fixed = button("plain.png");
  // An explicit size makes the button fixed, so the long text set next must not widen it. The
  // second button is given no size and has to grow with its label.
  fixed->setContentSize({200, 80});
  fixed->setText("A much longer text than before", 24);
  EXPECT_EQ(fixed->getContentSize(), Size(200, 80));
  EXPECT_TRUE(fixed->isFixedSize());

  auto* grows = button("plain.png");
  grows->setTextAlign(FlatButton::kHorizontal);
  grows->setText("A", 24);
  const float before = grows->getContentSize().width;
  grows->setText("A much longer text", 0);
  EXPECT_GT(grows->getContentSize().width, before);
}

TEST_F(FlatButtonTest, AutoScaleShrinksTheLabelToWhatTheIconLeaves) {
  auto* b = button("plain.png");
  b->setText(std::string(60, 'W'), 24);
  const float width = b->getLabel()->getContentSize().width;
  // Guards the premise: the label must be wider than the space left for it, or no shrinking would
  // be tested.
  ASSERT_GT(width, 150);
  b->setTextMargin(10);
  b->setTextAlign(FlatButton::kHorizontal);
  b->enableAutoScale(200);
  // Called for its effect: it runs the layout that sets the label's scale.
  b->getContentSize();
  // Of the 200 allowed, the icon takes 40 and the margin 10, leaving 150. A label 1200 wide would
  // get the scale 150 / 1200 = 0.125.
  EXPECT_FLOAT_EQ(b->getLabel()->getScale(), 150 / width);
  EXPECT_FLOAT_EQ(b->getContentSize().width, 200);
}

TEST_F(FlatButtonTest, ClickMaskFollowsTheSizeAndShowsWhilePressed) {
  auto* b = button();
  b->setBackground("btn", {});
  b->setContentSize({120, 50});
  b->enableBtnClickMask({0, 0, 0, 100});
  auto* mask = b->getClickMask();
  ASSERT_NE(mask, nullptr);
  // Runs the pending layout, which brings the mask to the button's 120 x 50 before it is measured.
  b->getContentSize();
  EXPECT_EQ(mask->getChildByName("clipping_mask")->getContentSize(), Size(120, 50));
  ASSERT_NE(mask->getStencil(), nullptr);
  EXPECT_EQ(mask->getStencil()->getChildrenCount(), 1);
  EXPECT_FALSE(mask->isVisible());
  b->setHighlighted(true);
  EXPECT_TRUE(mask->isVisible());
}

TEST_F(FlatButtonTest, BeatAnimationReturnsToTheStartScale) {
  auto* b = button("plain.png");
  // A start scale other than 1 tells a true return to the start from a plain reset to 1.
  b->setScale(0.5f);
  b->runBeatAnim(0.1f, 2);
  b->runBeatAnim(0.1f, 2);  // restarts rather than stacking
  EXPECT_NE(b->getActionByTag(FlatButton::kBeatAnimTag), nullptr);
  h().advance(2.f);
  EXPECT_EQ(b->getActionByTag(FlatButton::kBeatAnimTag), nullptr);
  EXPECT_FLOAT_EQ(b->getScale(), 0.5f);
}

TEST_F(FlatButtonTest, LayoutKeysConfigureTheButton) {
  auto* b = button();
  // The values arrive as text, so this also covers the parsing of numbers, of the rectangle and of
  // the colour, whose alpha is filled in as 255.
  const ui_test::json keys = {{"icon", "plain.png"},     {"text", "Hello"},    {"textSize", "30"},
                              {"textColor", "#ff0000"},  {"textAlign", "horizontal"},
                              {"textMargin", "8"},         {"bg", "btn"},        {"bgRect", "10,10,40,20"}};
  zorva::applyFlatButtonKeys(b, keys);
  ASSERT_NE(b->getIcon(), nullptr);
  ASSERT_NE(b->getLabel(), nullptr);
  EXPECT_EQ(b->getLabel()->getString(), "Hello");
  EXPECT_EQ(b->getLabel()->getTextColor(), engine::Color4B(255, 0, 0, 255));
  EXPECT_EQ(b->getTextAlign(), FlatButton::kHorizontal);
  ASSERT_NE(b->getClickBg(), nullptr);
  EXPECT_EQ(b->getClickBgFrame(), "btn_click.png");
  const Size label = b->getLabel()->getContentSize();
  EXPECT_FLOAT_EQ(b->getContentSize().width, 40 + 8 + label.width);
  // The line above has already run the layout, so the stretched background and the button can be
  // compared whichever side is evaluated first.
  EXPECT_EQ(b->getBg()->getContentSize(), b->getContentSize());
}

}  // namespace
