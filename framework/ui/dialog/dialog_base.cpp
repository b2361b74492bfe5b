/*
 * The common base of the dialogs: a dark shade over the screen with a content node animated on
 * top. init() lets the subclass build the content, adds it and starts the enter animation;
 * dismiss() covers everything with a touch shield and runs the exit animation, which ends by
 * removing the dialog. Touch and key listeners are registered on entering a scene and removed on
 * leaving it. Dialogs marked as kept sit in a file-level list from which a scene change can carry
 * them over. The default shade and animation are file-level too.
 */
#include "framework/ui/dialog/dialog_base.h"

#include <algorithm>
#include <vector>

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/events/event_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"

namespace zorva {
namespace {

// An opacity of 102 out of 255 is 40 %. The constructor copies both defaults, so changing them
// affects dialogs made afterwards and not those already open.
uint8_t gDefaultBgOpacity = 102;
DialogBase::AnimationStyle gDefaultAnimation = DialogBase::kPop;
// Not retained: a dialog takes itself off in onExit.
std::vector<DialogBase*> gKeptDialogs;

// High enough to draw the shield above the content, which is added with the default order.
constexpr int kShieldLocalZ = 1000;

// How far the sliding styles move the content: one visible extent towards their side.
engine::Vec2 slideOffset(DialogBase::AnimationStyle style) {
  // On a visible area of 750 x 1334, kFromRight gives (750, 0) and kFromBottom (0, -1334): just
  // far enough to start or end off screen.
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  switch (style) {
    case DialogBase::kFromTop: return {0, visible.height};
    case DialogBase::kFromRight: return {visible.width, 0};
    case DialogBase::kFromBottom: return {0, -visible.height};
    case DialogBase::kFromLeft: return {-visible.width, 0};
    default: return {0, 0};
  }
}

bool isSlide(DialogBase::AnimationStyle style) {
  return style == DialogBase::kFromTop || style == DialogBase::kFromRight || style == DialogBase::kFromBottom ||
         style == DialogBase::kFromLeft;
}

}  // namespace

void setDefaultDialogBgOpacity(uint8_t opacity) { gDefaultBgOpacity = opacity; }
void setDefaultDialogAnimation(DialogBase::AnimationStyle style) { gDefaultAnimation = style; }

DialogBase::DialogBase() : animationStyle(gDefaultAnimation), bgOpacity(gDefaultBgOpacity) {}

DialogBase::~DialogBase() {
  // A dialog destroyed without leaving a running scene must not stay on the list.
  gKeptDialogs.erase(std::remove(gKeptDialogs.begin(), gKeptDialogs.end(), this), gKeptDialogs.end());
}

bool DialogBase::init(float delay) {
  // Both flags are reset before makeContent() runs, so a subclass can set them there, whereas a
  // value set before init() is lost.
  dismissOnTouchOutside = false;
  dismissOnBackKey = false;
  if (!initWithColor(engine::Color4B(0, 0, 0, bgOpacity))) return false;
  // Called from here and not from the constructor, because a virtual call during construction
  // would not reach the subclass.
  makeContent();
  if (content) addChild(content);
  showEnterAnimation(delay);
  return true;
}

void DialogBase::setCallback(const std::function<void(int)>& fn) { resultCallback = fn; }

void DialogBase::makeContent() {}

void DialogBase::notifyCallback(int code) {
  if (resultCallback) resultCallback(code);
}

void DialogBase::showEnterAnimation(float delay) { showEnterAnimation(animationStyle, delay); }

void DialogBase::showExitAnimation() { showExitAnimation(animationStyle); }

void DialogBase::showEnterAnimation(AnimationStyle style, float delay) {
  using namespace engine;
  if (content) {
    if (style == kPop) {
      // Scale 0 is what hides the content during the delay: the fade-in runs beside the sequence
      // and does not wait, so after a delay of 1 s it has long finished. The content then jumps to
      // 0.2, overshoots to 1.15 and settles at 1.
      content->setOpacity(0);
      content->setScale(0);
      Node* c = content;
      content->runAction(Spawn::create(
          Sequence::create(DelayTime::create(delay), CallFunc::create([c] { c->setScale(0.2f); }),
                           ScaleTo::create(0.16f, 1.15f), ScaleTo::create(0.16f, 1.0f)),
          FadeIn::create(0.3f)));
    } else if (isSlide(style)) {
      // The place given by makeContent() is the end of the slide, so the content must be in
      // position before the animation starts.
      const Vec2 target = content->getPosition();
      content->setPosition(target + slideOffset(style));
      content->stopAllActions();
      content->runAction(Sequence::create(DelayTime::create(delay), EaseQuartOut::create(MoveTo::create(0.38f, target))));
    } else if (style == kSubtle) {
      content->setScale(0.985f);
      content->runAction(Spawn::create(
          Sequence::create(DelayTime::create(delay), EaseCubicOut::create(ScaleTo::create(0.1f, 1.01f)),
                           ScaleTo::create(0.13f, 1.0f)),
          FadeIn::create(0.3f)));
    }
  }
  // This style leaves the shade at the opacity it was created with; the others bring it in from 0
  // after the delay.
  if (style == kSubtle) return;
  setOpacity(0);
  stopAllActions();
  runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0.15f, bgOpacity)));
}

void DialogBase::showExitAnimation(AnimationStyle style) {
  using namespace engine;
  // Removal is immediate here, so a caller must not touch the dialog afterwards unless it holds a
  // reference.
  if (style == kSubtle) {
    removeFromParent();
    return;
  }
  if (content) {
    if (style == kPop) {
      content->runAction(ScaleTo::create(0.2f, 0));
    } else if (isSlide(style)) {
      content->runAction(MoveBy::create(0.3f, slideOffset(style)));
    }
  }
  // The shade's fade of 0.3 s sets the length of the exit. The content needs 0.2 s to shrink or
  // 0.3 s to slide, so a longer content animation would be cut off by the removal.
  runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create(true)));
}

void DialogBase::dismiss() {
  // A second call, such as a double tap on a close button, would otherwise add another shield and
  // start another exit animation.
  if (dismissing) return;
  dismissing = true;
  // The kSubtle exit removes this dialog at once, maybe from inside its own handler.
  engine::RefPtr<DialogBase> keep(this);
  // Nothing below reacts while the dialog leaves: the shield takes every touch and back key.
  auto* shield = make<ShallowTouches>(nullptr);
  if (shield) addChild(shield, kShieldLocalZ);
  showExitAnimation();
}

engine::NineSliceSprite* DialogBase::createBg(engine::Size size) {
  // The rectangle marks the part that stretches: the 30 units left of it and below it keep their
  // size when the board grows.
  auto* bg = engine::NineSliceSprite::createWithSpriteFrameName("dialog/bg.png", engine::Rect(30, 30, 10, 10));
  if (!bg) return nullptr;
  bg->setContentSize(size);
  auto* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();
  // The centre of the visible area, including its origin: (375, 667) for 750 x 1334 starting at
  // zero. The board comes back without a parent, for the subclass to store in content.
  bg->setPosition(director->getVisibleOrigin() + engine::Vec2(visible.width / 2, visible.height / 2));
  return bg;
}

FlatButton* DialogBase::createCloseBtn() {
  // The button becomes a child of the content, so makeContent() has to assign content before
  // calling this.
  if (!content) {
    engine::log("[Dialog] a close button needs the content; none made");
    return nullptr;
  }
  auto* button = make<FlatButton>(content, "ic_close_white.png");
  if (!button) return nullptr;
  button->setIconColor(engine::Color4B::BLACK);
  Align align(button);
  // Measured from the left, 48 short of the parent's width: 614 on a board 662 wide.
  align.leftTop(align.getParentSize().width - 48, 48);
  button->setCallBack([this] { dismiss(); });
  return button;
}

void DialogBase::setKeepDuringTransition() {
  // Listed once at most, or a scene change would move the same dialog twice. Leaving a scene drops
  // the entry, so the call has to be repeated for a dialog that should survive a further change.
  if (std::find(gKeptDialogs.begin(), gKeptDialogs.end(), this) == gKeptDialogs.end()) gKeptDialogs.push_back(this);
}

void DialogBase::transit2NewSceneIfAny(engine::Scene* scene) {
  if (!scene) return;
  // Leaving the old scene runs each dialog's onExit, which takes it off the list: walk a copy, and
  // keep each one alive across its move.
  std::vector<engine::RefPtr<DialogBase>> snapshot(gKeptDialogs.begin(), gKeptDialogs.end());
  for (auto& dialog : snapshot) resetParent(dialog.get(), scene);
}

void DialogBase::onEnter() {
  ColorLayer::onEnter();
  // Together with onTouchBegan() returning true for every touch, this makes the dialog modal:
  // touches its own children do not take end here.
  registerTouchEvents(this)->setSwallowTouches(true);
  registerKeyboardEvents(this);
}

void DialogBase::onExit() {
  ColorLayer::onExit();
  // onEnter() registers afresh whenever the dialog enters a scene, so a dialog moved between
  // scenes would collect double listeners without this.
  getEventDispatcher()->removeListenersFor(this, false);
  gKeptDialogs.erase(std::remove(gKeptDialogs.begin(), gKeptDialogs.end(), this), gKeptDialogs.end());
}

bool DialogBase::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void DialogBase::onTouchMoved(engine::Touch*, engine::Event*) {}

void DialogBase::onTouchEnded(engine::Touch* touch, engine::Event*) {
  // The place of the release decides, not that of the press: a finger that goes down on the
  // content and lifts outside it dismisses the dialog.
  if (!dismissOnTouchOutside || !content) return;
  // The content's box is in this dialog's space.
  const engine::Vec2 local = convertToNodeSpace(touch->getLocation());
  if (!content->getBoundingBox().containsPoint(local)) dismiss();
}

void DialogBase::onTouchCancelled(engine::Touch*, engine::Event*) {}

void DialogBase::onKeyPressed(engine::KeyCode, engine::Event* event) {
  // Pairs a release with a press seen by this dialog. A key already held down when the dialog
  // opened must not close it on coming up.
  keyDown = true;
  event->stopPropagation();
}

void DialogBase::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (!keyDown) return;  // the press went elsewhere: let the release pass
  // dismiss() may remove this dialog at once; keep it alive until the handler ends.
  engine::RefPtr<DialogBase> keep(this);
  if (isBackKey(key) && dismissOnBackKey) dismiss();
  event->stopPropagation();
  keyDown = false;
}

}  // namespace zorva
