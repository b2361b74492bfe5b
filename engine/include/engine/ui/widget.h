#pragma once
// The base of the UI widgets: touch handling through its own listener, the press states a
// subclass shows (normal, pressed, disabled), and the touch-event and click listeners.
//
// With touch enabled the widget registers a one-by-one listener bound to itself (swallowing by
// default). A touch is claimed only when the widget and all its ancestors are visible, it is
// enabled, the point is inside it (hitTest) and every clipping ancestor shows the point. While
// the touch lasts the widget is highlighted as long as the point stays inside; a release while
// highlighted is a click. With touch propagation on, every phase is also handed to the nearest
// ancestor widget's interceptTouchEvent (a scroll view there can take the gesture over).
#include <functional>
#include <string>

#include "engine/base/ref.h"
#include "engine/scene/node.h"
#include "engine/ui/layout_parameter.h"  // scroll

namespace engine {
class Event;
class Touch;
class TouchListener;
}  // namespace engine

namespace engine::ui {

enum class TouchEventType { Began = 0, Moved = 1, Ended = 2, Canceled = 3 };

class Widget : public Node {
 public:
  using TouchEventCallback = std::function<void(Ref*, TouchEventType)>;
  using ClickCallback = std::function<void(Ref*)>;

  static Widget* create();
  Widget();
  ~Widget() override;
  // Anchor (0.5, 0.5), opacity and colour cascading on, the normal press state.
  bool init() override;
  std::string typeName() const override { return "Widget"; }

  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  // A disabled widget shows its disabled state and claims no touch; enabling it again returns
  // to the normal state. Disabling drops a highlight, so a touch under way ends without a click.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  // Bright widgets show normal or pressed; a widget that is not bright shows disabled.
  void setBright(bool bright);
  bool isBright() const { return bright_; }
  virtual void setHighlighted(bool highlighted);
  bool isHighlighted() const { return highlighted_; }
  void setSwallowTouches(bool swallow);
  bool isSwallowTouches() const { return swallow_; }
  void setPropagateTouchEvents(bool propagate) { propagate_ = propagate; }
  bool isPropagateTouchEvents() const { return propagate_; }

  void setTouchEventListener(TouchEventCallback callback) { touchEventCallback_ = std::move(callback); }
  void setClickListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

  // The point, in node space, inside {0, 0, getContentSize()} (edges included).
  virtual bool hitTest(const Vec2& worldPoint) const;
  // Every clipping ancestor shows the point.
  bool clippingAncestorsContain(const Vec2& worldPoint) const;
  // Whether a touch beginning there would be claimed by this widget.
  bool claimsTouchAt(const Vec2& worldPoint) const;
  // The widget's own touch listener; null while touch is off.
  TouchListener* getTouchListener() const { return touchListener_.get(); }

  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  // A descendant's touch phase; the base hands it on to its own nearest ancestor widget.
  virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
  // Hands the phase to the nearest ancestor widget's interceptTouchEvent.
  void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

  Vec2 getTouchBeganPosition() const { return touchBeganPosition_; }
  Vec2 getTouchMovePosition() const { return touchMovePosition_; }
  Vec2 getTouchEndPosition() const { return touchEndPosition_; }

  // Registers the touch listener again when a cleanup removed it.
  void onEnter() override;

 protected:
  virtual void onPressStateChangedToNormal() {}
  virtual void onPressStateChangedToPressed() {}
  virtual void onPressStateChangedToDisabled() {}
  // check box, edit box: a release while highlighted (a click), before the Ended report and the
  // click listener, so both see what the click changed.
  virtual void onClickReleased() {}

 private:
  enum class PressState { None, Normal, Pressed, Disabled };
  void refreshPressState();
  void registerTouchListener();
  Widget* ancestorWidget() const;
  bool visibleUpTheChain() const;
  void report(TouchEventType type);

  bool touchEnabled_ = false;
  bool enabled_ = true;
  bool bright_ = true;
  bool highlighted_ = false;
  bool swallow_ = true;
  bool propagate_ = true;
  PressState pressState_ = PressState::None;
  RefPtr<TouchListener> touchListener_;
  TouchEventCallback touchEventCallback_;
  ClickCallback clickCallback_;
  Vec2 touchBeganPosition_;
  Vec2 touchMovePosition_;
  Vec2 touchEndPosition_;

  // scroll: how a layout container places this widget; null leaves the container's defaults.
 public:
  void setLayoutParameter(LayoutParameter* parameter) { layoutParameter_ = parameter; }
  LayoutParameter* getLayoutParameter() const { return layoutParameter_.get(); }

 private:
  RefPtr<LayoutParameter> layoutParameter_;
  // scroll end
};

}  // namespace engine::ui
