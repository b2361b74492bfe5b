#pragma once
// The base of every modal popup: a full-screen, semi-transparent black layer that owns one content
// node, claims every touch while it is shown, brings the content in and out with one of six
// animation styles, closes exactly once, closes on a touch outside the content or on the back key
// when the subclass asks for it, and reports an integer result through a callback.
#include <cstdint>
#include <functional>

#include "engine/events/event.h"
#include "engine/events/key_code.h"
#include "engine/events/touch.h"
#include "engine/render/color_layer.h"
#include "engine/render/nine_slice_sprite.h"
#include "framework/ui/dialog/factories.h"

namespace engine {
class Scene;
}

namespace zorva {

class FlatButton;

class DialogBase : public engine::ColorLayer {
 public:
  enum AnimationStyle { kPop = 0, kFromTop = 1, kFromRight = 2, kFromBottom = 3, kFromLeft = 4, kSubtle = 5 };

  DialogBase();
  ~DialogBase() override;

  std::string typeName() const override { return "DialogBase"; }

  // Black at the background opacity, the content made and added, the enter animation started.
  virtual bool init(float delay = 0);
  virtual void setCallback(const std::function<void(int)>& fn);
  // Subclasses create their content here, store it in `content`, and may set the two close
  // flags or the background opacity.
  virtual void makeContent();
  virtual void showEnterAnimation(float delay);
  virtual void showExitAnimation();
  virtual void showEnterAnimation(AnimationStyle style, float delay);
  virtual void showExitAnimation(AnimationStyle style);

  // Calls the result callback when one is set; the codes belong to each dialog.
  void notifyCallback(int code);
  // Closes the dialog once: a touch shield over it, then the exit animation, which removes it.
  void dismiss();
  bool isDismissing() const { return dismissing; }

  // The standard 9-slice board ("dialog/bg.png") of that size at the centre of the visible area,
  // not added anywhere. Null when the picture is missing.
  engine::NineSliceSprite* createBg(engine::Size size);
  // A close button ("ic_close_white.png" tinted black) added to the content, 48 in from its
  // top-right corner, that dismisses the dialog. The content must exist.
  FlatButton* createCloseBtn();

  // Dialogs that a custom transition carries over into its incoming scene.
  void setKeepDuringTransition();
  static void transit2NewSceneIfAny(engine::Scene* scene);

  void onEnter() override;
  void onExit() override;
  virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
  virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
  virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
  virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
  virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);

 protected:
  engine::Node* content = nullptr;  // a child once init has added it
  std::function<void(int)> resultCallback;
  bool dismissOnTouchOutside = false;
  bool dismissOnBackKey = false;
  bool dismissing = false;
  bool keyDown = false;  // a press seen here whose release is pending
  AnimationStyle animationStyle;
  uint8_t bgOpacity;
};

// Process-wide defaults for dialogs constructed afterwards (102 and kPop at start).
void setDefaultDialogBgOpacity(uint8_t opacity);
void setDefaultDialogAnimation(DialogBase::AnimationStyle style);

}  // namespace zorva
