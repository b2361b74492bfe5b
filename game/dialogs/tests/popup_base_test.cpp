/*
 * Runs two popup kinds, made from one test template, through the dialog harness: a plain popup and
 * one with a coin counter. Options travel through a static slot, since show is given only the
 * type: open fills the slot, init copies it, and makeContent reads the copy. The tests move time
 * by hand and compare scale, opacity, parent and tap results at chosen moments, often after 0.5 s,
 * when the pop-in has to be over. The last test resizes a bare panel node instead of a popup.
 */
#include "game/dialogs/popup_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_support.h"
#include "engine/render/clipping_node.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/text/label.h"
#include "framework/services/util/screen.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "game/dialogs/base_dialog_node.h"
#include "game/progression/coin_hud.h"

namespace {

const engine::Size kPanel(600, 500);

// A popup as concrete dialogs make one: its size in init, a content node in makeContent.
template <class Base>
class TestPopup : public Base {
 public:
  struct Options {
    bool closeButton = true;
    float delay = 0;
    // Zero is a real opacity, so "leave the base's value alone" needs a number outside the range,
    // here -1.
    int bgOpacity = -1;  // set in makeContent when 0 or more
  };
  // One slot for each instantiation, so Popup and HudPopup don't share options. A value stays
  // until the next write; open therefore writes it on each call, even for the defaults.
  static Options next;

  bool init() override {
    // The copy and the close button flag come before the base init, which is passed only a size
    // and a delay and has to find the rest in members.
    options = next;
    this->showCloseButton = options.closeButton;
    // The counter variant's init takes no delay, so options.delay has no effect on a HudPopup.
    if constexpr (std::is_same_v<Base, DialogWithHud>)
      return DialogWithHud::init(kPanel);
    else
      return PopupBase::init(kPanel, options.delay);
  }
  void makeContent() override {
    this->content = engine::Node::create();
    this->content->setName("content");
    this->content->setContentSize(engine::Size(200, 100));
    // The cast wraps above 255 (256 would become 0), so callers must keep to 0 to 255.
    if (options.bgOpacity >= 0) this->bgOpacity = static_cast<uint8_t>(options.bgOpacity);
  }
  engine::Node* contentNode() const { return this->content; }
  Options options;
};
template <class Base>
typename TestPopup<Base>::Options TestPopup<Base>::next;

using Popup = TestPopup<PopupBase>;
using HudPopup = TestPopup<DialogWithHud>;

class PopupBaseTest : public dialogs_test::DialogTest {
 protected:
  Popup* open(Popup::Options options = {}) {
    Popup::next = options;
    return zorva::show<Popup>();
  }
  // Leaves HudPopup::next untouched, so these popups run with the default options.
  HudPopup* openWithHud() { return zorva::show<HudPopup>(); }
  engine::Size visible() const { return engine::Director::getInstance()->getVisibleSize(); }
  // Looks only at the scene's direct children and compares pointers without following node, so a
  // popup that has already left may still be passed in.
  bool inScene(engine::Node* node) const {
    for (engine::Node* c : scene->getChildren())
      if (c == node) return true;
    return false;
  }
};

TEST_F(PopupBaseTest, BuildsThePanelAroundItsContent) {
  Popup* popup = open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getLocalZOrder(), zorva::kPopupLocalZ);
  engine::NineSliceSprite* frame = popup->getFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getParent(), popup);
  EXPECT_EQ(frame->getContentSize(), kPanel);
  EXPECT_EQ(frame->getPosition(), engine::Vec2(visible().width / 2, visible().height / 2));
  EXPECT_TRUE(frame->isCascadeOpacityEnabled());

  ASSERT_NE(popup->contentNode(), nullptr);
  EXPECT_EQ(popup->contentNode()->getParent(), frame);
  // Half of 600 by 500: the content is centred in the frame's own coordinates, not in the
  // screen's.
  EXPECT_EQ(popup->contentNode()->getPosition(), engine::Vec2(300, 250));

  // The body behind the frame, its stencil 50 smaller than the panel.
  engine::ClippingNode* body = nullptr;
  // The body is found by its type; with several clipping nodes the last one would count.
  for (engine::Node* c : frame->getChildren())
    if (auto* clip = dynamic_cast<engine::ClippingNode*>(c)) body = clip;
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->getLocalZOrder(), -1);
  EXPECT_FLOAT_EQ(body->getAlphaThreshold(), 0.5f);
  EXPECT_EQ(body->getStencil()->getContentSize(), engine::Size(550, 450));
  EXPECT_EQ(body->getChildrenCount(), 1);  // the body picture loaded

  auto* close = dynamic_cast<zorva::FlatButton*>(frame->getChildByName("btn_close"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->getLocalZOrder(), PopupBase::kFrontZ);
  // 20 in from the panel's right and top edges: 600 - 20 and 500 - 20.
  EXPECT_EQ(close->getPosition(), engine::Vec2(580, 480));
  EXPECT_EQ(close->getContentSize(), engine::Size(100, 100));
  EXPECT_EQ(close->getIconFrame(), "popup/btn_close_nor.png");
  EXPECT_FALSE(logged("[Popup]"));
}

TEST_F(PopupBaseTest, TheCloseButtonReportsZeroAtTheClickAndThePopupLeaves) {
  Popup* popup = open();
  ASSERT_NE(popup, nullptr);
  std::vector<int> results;
  popup->setCallback([&](int code) { results.push_back(code); });
  // Lets the pop-in finish first, because a panel still at scale 0 takes no taps on its button.
  h.advance(0.5f);
  ASSERT_TRUE(h.tapByName("btn_close"));
  // No time passes between the tap and this check, so the callback has to run within the tap
  // itself, while the popup is still in the scene. The same check after it has left shows that
  // leaving reports nothing more.
  EXPECT_EQ(results, std::vector<int>{0});
  EXPECT_TRUE(popup->isDismissing());
  EXPECT_TRUE(inScene(popup));
  h.advance(0.3f);
  EXPECT_FALSE(inScene(popup));
  EXPECT_EQ(results, std::vector<int>{0});
}

TEST_F(PopupBaseTest, ClosesOnlyThroughItsButtons) {
  Popup* popup = open();
  h.advance(0.5f);
  h.pressBack();
  h.tap(engine::Vec2(10, 10));
  // Long enough for a wrongly started dismissal to have removed the popup, which takes at most 0.3
  // s after a click on the close button.
  h.advance(0.5f);
  EXPECT_TRUE(inScene(popup));
  EXPECT_FALSE(popup->isDismissing());
}

TEST_F(PopupBaseTest, APopupWithoutCloseButtonHasNone) {
  Popup* popup = open({.closeButton = false});
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getFrame()->getChildByName("btn_close"), nullptr);
}

TEST_F(PopupBaseTest, EachTitleAddsANodeAndTheLastIsKept) {
  Popup* popup = open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getTitle(), nullptr);
  const size_t before = popup->getFrame()->getChildrenCount();
  popup->setTitle("First");
  engine::Node* first = popup->getTitle();
  popup->setTitle("Second");
  ASSERT_NE(popup->getTitle(), nullptr);
  EXPECT_NE(popup->getTitle(), first);
  // Two calls, two more children: the second setTitle does not remove the first title's node, it
  // only changes what getTitle returns.
  EXPECT_EQ(popup->getFrame()->getChildrenCount(), before + 2);
  EXPECT_EQ(popup->getTitle()->getParent(), popup->getFrame());
  EXPECT_EQ(popup->getTitle()->getLocalZOrder(), PopupBase::kFrontZ);
  auto* text = dynamic_cast<engine::Label*>(h.find("title", popup->getTitle()));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), "Second");
}

TEST_F(PopupBaseTest, ADelayedPopInFadesThePanelAtOnceButHoldsItsScaleAndTheDim) {
  Popup* popup = open({.delay = 0.5f});
  ASSERT_NE(popup, nullptr);
  engine::Node* frame = popup->getFrame();
  // 0.2 s lies inside the 0.5 s delay. The popup's own opacity is the dim, separate from the
  // frame's, so the two can differ here.
  h.advance(0.2f);
  EXPECT_GT(frame->getOpacity(), 0);
  EXPECT_FLOAT_EQ(frame->getScale(), 0);
  EXPECT_EQ(popup->getOpacity(), 0);
  h.tap(engine::Vec2(20, 20));  // the unscaled close button takes nothing meanwhile
  EXPECT_FALSE(popup->isDismissing());
  // Now at 0.9 s, which leaves the scale and the dim 0.4 s after the delay to reach their end
  // values.
  h.advance(0.7f);  // past the delay and the whole pop-in
  EXPECT_EQ(frame->getOpacity(), 255);
  EXPECT_FLOAT_EQ(frame->getScale(), 1);
  EXPECT_EQ(popup->getOpacity(), PopupBase::kDimOpacity);
}

TEST_F(PopupBaseTest, TheDimReachesTheOpacitySetLastBeforeThePopIn) {
  const struct {
    int set;
    // The -1 row pins the default at 221; the 0 row shows that a dim of nothing is kept and not
    // taken for unset.
    int reached;
  } cases[] = {{-1, 221}, {230, 230}, {0, 0}};
  for (const auto& c : cases) {
    Popup* popup = open({.bgOpacity = c.set});
    ASSERT_NE(popup, nullptr);
    h.advance(0.5f);
    EXPECT_EQ(popup->getOpacity(), c.reached) << c.set;
    EXPECT_EQ(popup->getBgOpacity(), c.reached) << c.set;
    // Removed directly, without the leaving animation, so that popups don't pile up from one case
    // to the next.
    popup->removeFromParent();
  }
}

TEST_F(PopupBaseTest, HideThenShowReplaysTheWholePopInAndTheCounter) {
  HudPopup* popup = openWithHud();
  ASSERT_NE(popup, nullptr);
  CoinHud* hud = popup->getCoinHud();
  ASSERT_NE(hud, nullptr);
  engine::Node* frame = popup->getFrame();
  h.advance(0.5f);
  EXPECT_EQ(hud->getOpacity(), 255);

  popup->hideSelf();
  h.advance(0.1f);
  popup->showSelf();  // while the shrink is still under way
  // Checked before any time passes: showSelf itself must reset scale and opacity, not grow on from
  // the half-shrunk panel. If the old shrink kept running, the checks 0.5 s later could find the
  // panel small again.
  EXPECT_FLOAT_EQ(frame->getScale(), 0);
  EXPECT_EQ(frame->getOpacity(), 0);
  EXPECT_EQ(popup->getOpacity(), 0);
  h.advance(0.5f);
  EXPECT_FLOAT_EQ(frame->getScale(), 1);
  EXPECT_EQ(popup->getOpacity(), PopupBase::kDimOpacity);
  EXPECT_EQ(hud->getOpacity(), 255);

  popup->hideSelf();
  h.advance(0.5f);
  // Unlike dismiss, hideSelf keeps the popup in the scene, ready for another showSelf.
  EXPECT_TRUE(inScene(popup));
  EXPECT_FLOAT_EQ(frame->getScale(), 0);
  EXPECT_EQ(popup->getOpacity(), 0);
  EXPECT_EQ(hud->getOpacity(), 0);
  // Still modal while hidden: a touch ends at the popup, and the shrunk panel's close button
  // takes none.
  popup->setName("popup");
  const auto listeners = h.topListenersAt(engine::Vec2(20, 20));
  ASSERT_FALSE(listeners.empty());
  EXPECT_EQ(listeners.back(), "popup");
  h.tap(engine::Vec2(20, 20));
  EXPECT_FALSE(popup->isDismissing());
  popup->showSelf();
  h.advance(0.5f);
  EXPECT_FLOAT_EQ(frame->getScale(), 1);
  EXPECT_EQ(hud->getOpacity(), 255);
}

TEST_F(PopupBaseTest, TheCounterSitsBelowTheSafeTopForAsLongAsThePopupIsOpen) {
  // Created before the popup so there is an earlier counter to go back to: getCurrent must switch
  // to the popup's counter and return to this one after the popup leaves.
  CoinHud* screenHud = CoinHud::create();
  scene->addChild(screenHud);
  HudPopup* popup = openWithHud();
  ASSERT_NE(popup, nullptr);
  CoinHud* hud = popup->getCoinHud();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->getParent(), popup);
  EXPECT_EQ(hud->getOpacity(), 0);
  const engine::Rect safe = zorva::getSafeAreaRect();
  // The x is measured from the popup's right edge, the y from the safe area's top: a safe top of
  // 1900 would put the counter at 1814.
  EXPECT_EQ(hud->getPosition(), engine::Vec2(popup->getContentSize().width - 171, safe.maxY() - 86));
  EXPECT_EQ(CoinHud::getCurrent(), hud);

  popup->dismiss();
  h.advance(0.5f);
  EXPECT_FALSE(inScene(popup));
  EXPECT_EQ(CoinHud::getCurrent(), screenHud);
}

TEST_F(PopupBaseTest, APanelNodeStaysCentredWhenResized) {
  BaseDialogNode* node = zorva::make<BaseDialogNode>(scene, engine::Size(400, 300));
  ASSERT_NE(node, nullptr);
  // The first entry repeats the starting size. 120 by 60 gives a stencil of 70 by 10, and 30 by 30
  // would give -20 each way, so it tests the stop at zero.
  const engine::Size sizes[] = {{400, 300}, {700, 900}, {120, 60}, {30, 30}};
  for (const engine::Size& s : sizes) {
    node->setContentSize(s);
    EXPECT_EQ(node->getContentSize(), s);
    const engine::Vec2 middle(s.width / 2, s.height / 2);
    EXPECT_EQ(node->getFrame()->getContentSize(), s);
    EXPECT_EQ(node->getFrame()->getPosition(), middle);
    EXPECT_EQ(node->getClip()->getPosition(), middle);
    EXPECT_EQ(node->getClip()->getContentSize(), s);
    // The stencil is 50 smaller each way, never below nothing.
    EXPECT_EQ(node->getMask()->getContentSize(),
              engine::Size(std::max(0.f, s.width - 50), std::max(0.f, s.height - 50)));
    EXPECT_EQ(node->getMask()->getPosition(), middle);
  }
  // The frame draws above the body.
  EXPECT_GT(node->getFrame()->getOrderOfArrival(), node->getClip()->getOrderOfArrival());
}

}  // namespace
