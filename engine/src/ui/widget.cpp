#include "engine/ui/widget.h"

#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/events/touch.h"
#include "engine/scene/clipping_region.h"
#include "engine/scene/director.h"

namespace engine::ui {

Widget* Widget::create() {
  auto* w = new Widget();
  if (!w->init()) {
    delete w;
    return nullptr;
  }
  w->autorelease();
  return w;
}

Widget::Widget() = default;

Widget::~Widget() {
  if (touchListener_ && touchListener_->isRegistered())
    if (Director* d = Director::peekInstance()) d->getEventDispatcher()->removeListener(touchListener_.get());
}

bool Widget::init() {
  if (!Node::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  setBright(true);
  return true;
}

void Widget::onEnter() {
  Node::onEnter();
  // A cleanup (removal with cleanup, then a new parent) removed the listener.
  if (touchEnabled_) registerTouchListener();
}

// ---------------------------------------------------------------- states

void Widget::setTouchEnabled(bool enabled) {
  if (enabled == touchEnabled_) return;
  touchEnabled_ = enabled;
  if (enabled) {
    registerTouchListener();
  } else if (touchListener_) {
    getEventDispatcher()->removeListener(touchListener_.get());
    touchListener_.reset();
  }
}

void Widget::registerTouchListener() {
  if (!touchListener_) {
    TouchListener* l = TouchListener::create();
    l->setSwallowTouches(swallow_);
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    touchListener_ = l;
  }
  if (!touchListener_->isRegistered()) getEventDispatcher()->addListener(touchListener_.get(), this);
}

void Widget::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) highlighted_ = false;
  setBright(enabled);
}

void Widget::setBright(bool bright) {
  bright_ = bright;
  refreshPressState();
}

void Widget::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  refreshPressState();
}

void Widget::setSwallowTouches(bool swallow) {
  swallow_ = swallow;
  if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

void Widget::refreshPressState() {
  PressState state = !bright_ ? PressState::Disabled : highlighted_ ? PressState::Pressed : PressState::Normal;
  if (state == pressState_) return;
  pressState_ = state;
  switch (state) {
    case PressState::Normal:
      onPressStateChangedToNormal();
      break;
    case PressState::Pressed:
      onPressStateChangedToPressed();
      break;
    case PressState::Disabled:
      onPressStateChangedToDisabled();
      break;
    case PressState::None:
      break;
  }
}

// ---------------------------------------------------------------- hit testing

bool Widget::hitTest(const Vec2& worldPoint) const {
  Vec2 p = convertToNodeSpace(worldPoint);
  const Size& s = getContentSize();
  return Rect(0, 0, s.width, s.height).containsPoint(p);
}

bool Widget::clippingAncestorsContain(const Vec2& worldPoint) const {
  for (const Node* n = getParent(); n; n = n->getParent()) {
    auto* clip = dynamic_cast<const ClippingRegion*>(n);
    if (clip && !clip->clipContains(worldPoint)) return false;
  }
  return true;
}

bool Widget::visibleUpTheChain() const {
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

bool Widget::claimsTouchAt(const Vec2& worldPoint) const {
  return touchEnabled_ && enabled_ && visibleUpTheChain() && hitTest(worldPoint) &&
         clippingAncestorsContain(worldPoint);
}

// ---------------------------------------------------------------- touches

bool Widget::onTouchBegan(Touch* touch, Event* event) {
  (void)event;
  RefPtr<Widget> hold(this);  // a listener below may remove this widget
  Vec2 p = touch->getLocation();
  if (!claimsTouchAt(p)) return false;
  touchBeganPosition_ = p;
  setHighlighted(true);
  if (propagate_) propagateTouchEvent(TouchEventType::Began, this, touch);
  report(TouchEventType::Began);
  return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event) {
  (void)event;
  RefPtr<Widget> hold(this);
  Vec2 p = touch->getLocation();
  touchMovePosition_ = p;
  setHighlighted(hitTest(p) && clippingAncestorsContain(p));
  if (propagate_) propagateTouchEvent(TouchEventType::Moved, this, touch);
  report(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch, Event* event) {
  (void)event;
  RefPtr<Widget> hold(this);
  touchEndPosition_ = touch->getLocation();
  if (propagate_) propagateTouchEvent(TouchEventType::Ended, this, touch);
  bool click = highlighted_;
  setHighlighted(false);
  if (!click) {
    report(TouchEventType::Canceled);
    return;
  }
  onClickReleased();  // check box, edit box
  report(TouchEventType::Ended);
  if (clickCallback_) {
    auto fn = clickCallback_;  // the handler may replace itself
    fn(this);
  }
}

void Widget::onTouchCancelled(Touch* touch, Event* event) {
  (void)event;
  RefPtr<Widget> hold(this);
  setHighlighted(false);
  // The ancestor that heard the touch begin hears it end.
  if (propagate_) propagateTouchEvent(TouchEventType::Canceled, this, touch);
  report(TouchEventType::Canceled);
}

void Widget::report(TouchEventType type) {
  if (!touchEventCallback_) return;
  auto fn = touchEventCallback_;
  fn(this, type);
}

Widget* Widget::ancestorWidget() const {
  for (Node* n = getParent(); n; n = n->getParent())
    if (auto* w = dynamic_cast<Widget*>(n)) return w;
  return nullptr;
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  if (Widget* w = ancestorWidget()) w->interceptTouchEvent(type, sender, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  propagateTouchEvent(type, sender, touch);
}

}  // namespace engine::ui
