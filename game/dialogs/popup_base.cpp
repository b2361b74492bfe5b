/*
 * Builds a modal panel over a dim layer and animates it in and out. init runs the subclass's
 * makeContent first, then creates the frame, hangs the content in it and starts the pop-in through
 * a virtual call, so an override such as DialogWithHud's takes part from the first showing. Panel
 * and layer carry separate actions, and each new animation stops the running ones on both before
 * it starts its own. DialogWithHud adds a coin counter as a third part with its own fade.
 */
#include "game/dialogs/popup_base.h"

#include <nlohmann/json.hpp>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/render/clipping_node.h"
#include "engine/render/nine_slice_sprite.h"
#include "framework/services/util/screen.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/xml_layout.h"
#include "game/dialogs/panel_parts.h"
#include "game/progression/coin_hud.h"

namespace {

constexpr uint8_t kLayerAlpha = 204;
constexpr const char* kCloseIcon = "popup/btn_close";
constexpr const char* kTitleLayout = "layout/popup_title.xml";
constexpr float kFadeSeconds = 0.3f;

}  // namespace

// ---- PopupBase

bool PopupBase::init(const engine::Size& panelSize, float delay) {
  size = panelSize;
  dismissOnTouchOutside = false;
  dismissOnBackKey = false;
  // Set before makeContent, so a subclass can choose its own dimming there; the enter animation
  // fades to this value, not to kLayerAlpha.
  bgOpacity = kDimOpacity;
  if (!initWithColor(engine::Color4B(0, 0, 0, kLayerAlpha))) return false;
  makeContent();
  makeBackground();
  addChild(frame);
  if (content) frame->addChild(content);
  // Centring works against the parent, so both nodes are attached first.
  panel::centre(frame);
  if (content) panel::centre(content);
  showEnterAnimation(delay);
  return true;
}

void PopupBase::makeBackground() {
  frame = panel::makeFrame(size);
  engine::NineSliceSprite* mask = nullptr;
  if (engine::ClippingNode* body = panel::makeBody(size, mask)) {
    // The negative z keeps the picture behind the content, which is added at the default z.
    frame->addChild(body, -1);
    panel::centre(body);
  }
  frame->setCascadeOpacityEnabled(true);
  if (!showCloseButton) return;
  auto* close = zorva::make<zorva::FlatButton>(nullptr, kCloseIcon);
  if (!close) return;
  close->setContentSize(engine::Size(100, 100));
  close->setName("btn_close");
  const engine::Size frameSize = frame->getContentSize();
  // On a 622 by 425 panel the button's centre lands at (602, 405). The frame's scale is still 1
  // here, because the pop-in sets it to 0 only later in init.
  close->setPosition(frameSize.width * frame->getScaleX() - kCloseInset,
                     frameSize.height * frame->getScaleY() - kCloseInset);
  frame->addChild(close, kFrontZ);
  close->setCallBack([this] {
    dismiss();
    notifyCallback(0);
  });
}

// Needs the frame, so it belongs after PopupBase::init; a layout that cannot be built leaves
// `title` as it was.
void PopupBase::setTitle(const std::string& text) {
  engine::Node* root = zorva::makeNodeWithXml(frame, kTitleLayout, nlohmann::json{{"title", text}});
  if (!root) return;
  title = root;
  title->setLocalZOrder(kFrontZ);
}

void PopupBase::showEnterAnimation(float delay) {
  using namespace engine;
  if (frame) {
    // A pop-in that follows a hide replaces the shrink still under way. While its scale is 0 the
    // panel is hidden as well: a button of a panel shrunk to nothing would take a touch anywhere.
    frame->stopAllActions();
    frame->setOpacity(0);
    frame->setScale(0);
    frame->setVisible(false);
    // After the delay the panel jumps to 0.2, overshoots to 1.15 and settles at 1.0, which takes
    // 0.32 s; FadeIn runs beside this sequence from the start.
    frame->runAction(Spawn::create(Sequence::create(DelayTime::create(delay), Show::create(), ScaleTo::create(0, 0.2f),
                                                    ScaleTo::create(0.16f, 1.15f), ScaleTo::create(0.16f, 1.0f)),
                                   FadeIn::create(kFadeSeconds)));
  }
  setOpacity(0);
  stopAllActions();
  runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0.15f, bgOpacity)));
}

void PopupBase::showExitAnimation() {
  using namespace engine;
  if (frame) {
    frame->stopAllActions();
    frame->runAction(ScaleTo::create(0.2f, 0));
  }
  // A pop-in still waiting for its delay must not fade the layer back in.
  stopAllActions();
  // Removal waits for the same 0.2 s the panel needs to shrink, and takes the frame along as a
  // child.
  runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create(true)));
}

void PopupBase::hideSelf() {
  using namespace engine;
  if (frame) {
    frame->stopAllActions();
    frame->runAction(Sequence::create(ScaleTo::create(0.2f, 0), Hide::create()));
  }
  stopAllActions();
  runAction(FadeOut::create(kFadeSeconds));
}

void PopupBase::showSelf() { showEnterAnimation(0); }

// ---- DialogWithHud

bool DialogWithHud::init(const engine::Size& panelSize) {
  // Created before the base init, whose virtual showEnterAnimation call already fades the counter
  // in.
  coinHud = CoinHud::create();
  if (coinHud) {
    addChild(coinHud);
    coinHud->setOpacity(0);
  }
  if (!PopupBase::init(panelSize, 0)) return false;
  if (coinHud) {
    const engine::Rect safe = zorva::getSafeAreaRect();
    coinHud->setPosition(getContentSize().width * getScaleX() - kHudRightInset, safe.maxY() - kHudTopInset);
  }
  return true;
}

namespace {

void fadeHud(CoinHud* hud, float delay, bool in) {
  if (!hud) return;
  using namespace engine;
  hud->stopAllActions();
  FiniteTimeAction* fade = in ? static_cast<FiniteTimeAction*>(FadeIn::create(kFadeSeconds))
                              : static_cast<FiniteTimeAction*>(FadeOut::create(kFadeSeconds));
  hud->runAction(delay > 0 ? Sequence::create(DelayTime::create(delay), fade) : fade);
}

}  // namespace

void DialogWithHud::showEnterAnimation(float delay) {
  PopupBase::showEnterAnimation(delay);
  fadeHud(coinHud, delay, true);
}

void DialogWithHud::showExitAnimation() {
  PopupBase::showExitAnimation();
  fadeHud(coinHud, 0, false);
}

void DialogWithHud::hideSelf() {
  PopupBase::hideSelf();
  fadeHud(coinHud, 0, false);
}

void DialogWithHud::showSelf() {
  PopupBase::showSelf();
  fadeHud(coinHud, 0, true);
}
