#pragma once
// One picture shown full screen on black, fitted into the visible area, that closes on any touch
// or on the back key (escape and backspace too). It is opened like a popup: on the running scene,
// or the incoming scene of a running transition, at local z 500.
//
// Main thread only.
#include <string>

#include "engine/events/event.h"
#include "engine/events/key_code.h"
#include "engine/events/touch.h"
#include "engine/ui/widget.h"

namespace engine {
class Sprite;
}

namespace zorva {

class PictureView : public engine::ui::Widget {
 public:
  ~PictureView() override;

  // The picture is the sprite frame of that name, else the image file. A picture larger in area
  // than the visible size is scaled down to fit it; either side is then cut to the visible size.
  // A picture that cannot be loaded leaves the preview black.
  bool init(const std::string& image);
  std::string typeName() const override { return "PictureView"; }

  // Closes the preview once: a touch shield over it, then a 0.1 s fade and shrink that removes it.
  void dismiss();
  bool isClosing() const { return closing; }
  // Null when the picture could not be loaded.
  engine::Sprite* getPicture() const { return picture_; }

  void onEnter() override;
  void onExit() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
  virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);

 private:
  bool closing = false;
  engine::Sprite* picture_ = nullptr;  // a child, held by the node tree
};

}  // namespace zorva
