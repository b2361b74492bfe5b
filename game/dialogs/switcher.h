#pragma once
// The on/off switch of the settings dialog and the pause menu: a pill-shaped track whose knob
// slides right for on and left for off while the coloured "on" track fades in or out over the
// plain one. It is a flat button, so it takes taps, plays the click sound and mutes a second tap
// for half a second. Layouts make it with the element "Switcher", which has no attributes of its
// own; the common layout keys apply as to any node.
//
// A new switch shows on. Its default click toggles it; an owner that keeps the state elsewhere
// installs its own handler with setCallBack and calls setStatus itself.
#include <string>

#include "framework/ui/button/flat_button.h"

namespace engine {
class NineSliceSprite;
class Sprite;
}  // namespace engine

class Switcher : public zorva::FlatButton {
 public:
  static constexpr float kWidth = 130;
  static constexpr float kHeight = 64;
  // The knob's centre sits this far in from either end, and this far below the middle.
  static constexpr float kKnobInset = 32;
  static constexpr float kKnobDrop = 3;
  static constexpr float kSlideSeconds = 0.1f;

  static Switcher* create();
  bool init() override;
  std::string typeName() const override { return "Switcher"; }

  // Stops a slide under way; animated, the knob then slides from where it is.
  void setStatus(bool on, bool animated);
  bool getStatus() const { return status; }

  engine::NineSliceSprite* getOnTrack() const { return onTrack; }
  engine::Sprite* getKnob() const { return knob; }
  // The knob's x at either end.
  float knobX(bool on) const;

 private:
  engine::NineSliceSprite* onTrack = nullptr;
  engine::Sprite* knob = nullptr;
  bool status = true;
};
