#pragma once
// Two small nodes every screen uses: an invisible shield that claims every touch and holds back
// the back key while an animation or a closing dialog runs, and a short message box shown near
// the lower part of the screen for 1.4 s.
#include <functional>
#include <string>

#include "engine/events/event.h"
#include "engine/events/key_code.h"
#include "engine/events/touch.h"
#include "engine/math/geometry.h"
#include "engine/scene/node.h"

namespace zorva {

// Made with make<ShallowTouches>(parent); the creator removes it when the guarded work ends. It
// has no size: it covers the whole screen for every listener ranked below it, while nodes drawn
// above it still come first.
class ShallowTouches : public engine::Node {
 public:
  std::string typeName() const override { return "ShallowTouches"; }

  virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
  virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
  virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);

  void onEnter() override;
  void onExit() override;

  std::function<void()> touchEndedCallback;
  bool swallowBackKey = true;
};

// Shown at local z 1000 on the running scene (a transition too); it removes itself after 1.4 s.
class Toast : public engine::Node {
 public:
  // Nothing is shown without a running scene or without the background picture "toast_bg.png".
  static void show(const std::string& text, engine::Vec2 offset = {});

  std::string typeName() const override { return "Toast"; }
  virtual bool init(const std::string& text, engine::Vec2 offset);
};

}  // namespace zorva
