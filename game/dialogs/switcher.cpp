/*
 * Builds the switch from the button's own background, which is the off track, with the on track
 * and the knob as children above it. The state is kept in a field and not read back from the
 * pictures, so it is already right while a slide runs or when a picture is missing. Clicks and
 * owners both change it through setStatus, which records the state and then brings the pictures to
 * match.
 */
#include "game/dialogs/switcher.h"

#include "engine/actions/action_interval.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "framework/services/util/nodes.h"

namespace {

constexpr const char* kOffTrack = "setting/toggle_bg_off.png";
constexpr const char* kOnTrack = "setting/toggle_bg_on.png";
constexpr const char* kKnob = "setting/toggle_circle.png";
const engine::Rect kTrackInsets(40, 30, 2, 2);

}  // namespace

Switcher* Switcher::create() {
  auto* s = new Switcher();
  if (!s->init()) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

bool Switcher::init() {
  if (!FlatButton::init("")) return false;
  setBackground(kOffTrack, kTrackInsets);
  setContentSize({kWidth, kHeight});
  setCascadeOpacityEnabled(true);
  setAnchorPoint({0.5f, 0.5f});
  enableBtnClickMask(engine::Color4B(0, 0, 0, 32));

  // A missing picture leaves that part out; the switch still works and keeps its size.
  onTrack = zorva::makeNineSliceFromImage(kOnTrack, kTrackInsets);
  if (onTrack) {
    onTrack->setContentSize({kWidth, kHeight});
    onTrack->setPosition(kWidth / 2, kHeight / 2);
    addChild(onTrack, 1);
  }
  knob = zorva::makeSpriteFromImage(kKnob);
  if (knob) addChild(knob, 2);

  // Set directly because setStatus keeps the knob's current y, and this is where that y is first
  // given: 64 / 2 - 3 = 29.
  status = true;
  if (knob) {
    knob->stopAllActions();
    knob->setPosition(knobX(true), kHeight / 2 - kKnobDrop);
  }
  if (onTrack) onTrack->setOpacity(255);

  setCallBack([this] { setStatus(!status, true); });
  return true;
}

// 130 - 32 = 98 for on, 32 for off.
float Switcher::knobX(bool on) const { return on ? kWidth - kKnobInset : kKnobInset; }

void Switcher::setStatus(bool on, bool animated) {
  status = on;
  const uint8_t opacity = on ? 255 : 0;
  if (knob) {
    // Without this, two quick changes would leave two moves pulling the same knob to opposite
    // ends.
    knob->stopAllActions();
    const engine::Vec2 target(knobX(on), knob->getPosition().y);
    if (animated)
      knob->runAction(engine::MoveTo::create(kSlideSeconds, target));
    else
      knob->setPosition(target);
  }
  if (onTrack) {
    onTrack->stopAllActions();
    if (animated)
      onTrack->runAction(engine::FadeTo::create(kSlideSeconds, opacity));
    else
      onTrack->setOpacity(opacity);
  }
}
