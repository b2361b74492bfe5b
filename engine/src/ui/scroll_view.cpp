#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "../render/node_text.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/touch.h"
#include "engine/platform/device.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/describer.h"
#include "engine/scene/director.h"
#include "engine/scene/scheduler.h"

namespace engine::ui {

namespace {

const char* kTimerKey = "engine.scroll_view.auto_scroll";
constexpr size_t kMaxSamples = 16;
constexpr int kFallbackDpi = 320;

const char* directionText(ScrollView::Direction d) {
  switch (d) {
    case ScrollView::Direction::Vertical:
      return "vertical";
    case ScrollView::Direction::Horizontal:
      return "horizontal";
    case ScrollView::Direction::Both:
      return "both";
    case ScrollView::Direction::None:
      break;
  }
  return "none";
}

double now() {
  Director* d = Director::peekInstance();
  return d ? d->getTotalTime() : 0;
}

// Runs a widget's own touch handling with propagation to ancestors switched off: a scroll
// view's gesture is its own unless a subclass hands it on.
template <class Fn>
auto withoutPropagation(Widget* w, Fn fn) {
  bool propagate = w->isPropagateTouchEvents();
  w->setPropagateTouchEvents(false);
  struct Restore {
    Widget* w;
    bool value;
    ~Restore() { w->setPropagateTouchEvents(value); }
  } restore{w, propagate};
  return fn();
}

}  // namespace

// The inner container tells its view of every child that comes or goes, however it was added
// or removed (through the view, through the container, or by the child leaving its parent).
class ScrollView::InnerContainer : public LayoutContainer {
 public:
  static InnerContainer* create(ScrollView* owner) {
    auto* c = new InnerContainer();
    if (!c->init()) {
      delete c;
      return nullptr;
    }
    c->owner_ = owner;
    c->autorelease();
    return c;
  }

  void addChild(Node* child, int localZ, int tag) override {
    LayoutContainer::addChild(child, localZ, tag);
    added(child);
  }
  void addChild(Node* child, int localZ, const std::string& name) override {
    LayoutContainer::addChild(child, localZ, name);
    added(child);
  }
  using Node::addChild;
  void removeChild(Node* child, bool cleanup) override {
    if (!child || child->getParent() != this) return;
    RefPtr<Node> hold(child);
    LayoutContainer::removeChild(child, cleanup);
    if (owner_ && child->getParent() != this) owner_->onInnerChildRemoved(child);
  }

  ScrollView* owner_ = nullptr;

 private:
  void added(Node* child) {
    if (owner_ && child && child->getParent() == this) owner_->onInnerChildAdded(child);
  }
};

ScrollView* ScrollView::create() {
  auto* v = new ScrollView();
  if (!v->init()) {
    delete v;
    return nullptr;
  }
  v->autorelease();
  return v;
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
  if (inner_) inner_->owner_ = nullptr;
}

bool ScrollView::init() {
  if (!LayoutContainer::init()) return false;
  if (!inner_) {
    inner_ = InnerContainer::create(this);
    if (!inner_) return false;
    LayoutContainer::addChild(inner_, 0, kInvalidTag);
  }
  setClippingEnabled(true);
  setTouchEnabled(true);
  return true;
}

void ScrollView::describe(Describer& out) const {
  LayoutContainer::describe(out);
  out.raw("dir", directionText(direction_));
  if (inner_) {
    const Size& s = inner_->getContentSize();
    out.raw("inner", "(" + node_text::number(s.width) + "x" + node_text::number(s.height) + ")");
    out.raw("innerPos", node_text::point(inner_->getPosition()));
  }
  out.flag("bounce", bounce_);
}

void ScrollView::setDirection(Direction direction) { direction_ = direction; }

// ---------------------------------------------------------------- geometry

LayoutContainer* ScrollView::getInnerContainer() const { return inner_; }

void ScrollView::setInnerContainerSize(const Size& size) {
  requestedInner_ = size;
  placeInner(Node::getContentSize());
}

Size ScrollView::getInnerContainerSize() const {
  layoutIfDirty();
  return inner_ ? inner_->getContentSize() : Size{};
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
  if (inner_) inner_->setPosition(position);
}

Vec2 ScrollView::getInnerContainerPosition() const {
  layoutIfDirty();
  return inner_ ? inner_->getPosition() : Vec2{};
}

void ScrollView::setContentSize(const Size& size) {
  Size old = Node::getContentSize();
  if (size == old) return;
  LayoutContainer::setContentSize(size);
  placeInner(old);
}

// The container takes the requested size (at least the window) and keeps the distance between
// its top and the window's top, then comes into range.
void ScrollView::placeInner(const Size& oldWindow) {
  if (!inner_) return;
  const Size& window = Node::getContentSize();
  Size size{std::max(requestedInner_.width, window.width), std::max(requestedInner_.height, window.height)};
  Vec2 pos = inner_->getPosition();
  float topGap = pos.y + inner_->getContentSize().height - oldWindow.height;
  inner_->setContentSize(size);
  inner_->setPosition(clampToTravel({pos.x, window.height + topGap - size.height}));
}

Vec2 ScrollView::minInnerPosition() const {
  if (!inner_) return {};
  const Size& window = Node::getContentSize();
  const Size& inner = inner_->getContentSize();
  return {std::min(0.f, window.width - inner.width), std::min(0.f, window.height - inner.height)};
}

Vec2 ScrollView::clampToTravel(const Vec2& position) const {
  Vec2 lo = minInnerPosition();
  return {std::clamp(position.x, lo.x, 0.f), std::clamp(position.y, lo.y, 0.f)};
}

bool ScrollView::isOutOfRange() const {
  if (!inner_) return false;
  Vec2 p = inner_->getPosition();
  return !(clampToTravel(p) == p);
}

Vec2 ScrollView::restrictToDirection(const Vec2& v) const {
  switch (direction_) {
    case Direction::Vertical:
      return {0, v.y};
    case Direction::Horizontal:
      return {v.x, 0};
    case Direction::Both:
      return v;
    case Direction::None:
      break;
  }
  return {};
}

// ---------------------------------------------------------------- children

void ScrollView::addChild(Node* child, int localZ, int tag) {
  if (inner_)
    inner_->addChild(child, localZ, tag);
  else
    LayoutContainer::addChild(child, localZ, tag);
}

void ScrollView::addChild(Node* child, int localZ, const std::string& name) {
  if (inner_)
    inner_->addChild(child, localZ, name);
  else
    LayoutContainer::addChild(child, localZ, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  if (inner_ && child == inner_) {
    inner_->removeAllChildren(cleanup);
  } else if (inner_ && child->getParent() == inner_) {
    inner_->removeChild(child, cleanup);
  } else {
    LayoutContainer::removeChild(child, cleanup);
  }
}

void ScrollView::removeAllChildren(bool cleanup) {
  if (inner_) inner_->removeAllChildren(cleanup);
}

const std::vector<Node*>& ScrollView::getChildren() const {
  return inner_ ? inner_->getChildren() : Node::getChildren();
}

Node* ScrollView::getChildByName(const std::string& name) const {
  return inner_ ? inner_->getChildByName(name) : Node::getChildByName(name);
}

Node* ScrollView::getChildByTag(int tag) const {
  return inner_ ? inner_->getChildByTag(tag) : Node::getChildByTag(tag);
}

// ---------------------------------------------------------------- moves

void ScrollView::moveInnerContainer(const Vec2& delta, bool reflectChanges) {
  if (!inner_) return;
  inner_->setPosition(inner_->getPosition() + delta);
  if (reflectChanges) notify(ScrollEvent::Scrolling);
}

void ScrollView::jumpToDestination(const Vec2& destination) {
  if (!inner_) return;
  layoutIfDirty();
  stopAutoScroll();
  moveInnerContainer(clampToTravel(destination) - inner_->getPosition(), true);
}

void ScrollView::startAutoScroll(const Vec2& delta, float seconds, bool attenuated) {
  autoScrolling_ = false;
  if (delta == Vec2{}) return;
  if (seconds <= 0) {
    moveInnerContainer(delta, true);
    return;
  }
  autoScrolling_ = true;
  autoAttenuated_ = attenuated;
  autoElapsed_ = 0;
  autoDuration_ = seconds;
  autoStart_ = inner_ ? inner_->getPosition() : Vec2{};
  autoDelta_ = delta;
}

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float seconds, bool attenuated) {
  if (!inner_) return;
  layoutIfDirty();
  startAutoScroll(clampToTravel(destination) - inner_->getPosition(), seconds, attenuated);
}

void ScrollView::tick(float dt) {
  if (!autoScrolling_ || !inner_) return;
  autoElapsed_ += dt;
  bool done = autoElapsed_ + Scheduler::kTolerance >= autoDuration_;
  float p = done ? 1.f : autoElapsed_ / autoDuration_;
  if (autoAttenuated_) p = 1 - (1 - p) * (1 - p) * (1 - p);
  Vec2 target = done ? autoStart_ + autoDelta_ : autoStart_ + autoDelta_ * p;
  if (done) autoScrolling_ = false;  // a listener of the last step may start the next scroll
  RefPtr<ScrollView> hold(this);
  moveInnerContainer(target - inner_->getPosition(), true);
  if (done) {
    onAutoScrollEnded();
    notify(ScrollEvent::AutoscrollEnded);
  }
}

void ScrollView::notify(ScrollEvent event) {
  if (!eventCallback_) return;
  auto fn = eventCallback_;  // the listener may replace itself
  fn(this, event);
}

void ScrollView::jumpToTop() {
  layoutIfDirty();
  jumpToDestination({inner_ ? inner_->getPosition().x : 0, minInnerPosition().y});
}

void ScrollView::jumpToBottom() {
  layoutIfDirty();
  jumpToDestination({inner_ ? inner_->getPosition().x : 0, 0});
}

void ScrollView::jumpToLeft() {
  layoutIfDirty();
  jumpToDestination({0, inner_ ? inner_->getPosition().y : 0});
}

void ScrollView::jumpToRight() {
  layoutIfDirty();
  jumpToDestination({minInnerPosition().x, inner_ ? inner_->getPosition().y : 0});
}

void ScrollView::jumpToPercentVertical(float percent) {
  layoutIfDirty();
  jumpToDestination({inner_ ? inner_->getPosition().x : 0, minInnerPosition().y * (1 - percent / 100)});
}

void ScrollView::jumpToPercentHorizontal(float percent) {
  layoutIfDirty();
  jumpToDestination({minInnerPosition().x * percent / 100, inner_ ? inner_->getPosition().y : 0});
}

void ScrollView::scrollToTop(float seconds, bool attenuated) {
  layoutIfDirty();
  startAutoScrollToDestination({inner_ ? inner_->getPosition().x : 0, minInnerPosition().y}, seconds, attenuated);
}

void ScrollView::scrollToBottom(float seconds, bool attenuated) {
  layoutIfDirty();
  startAutoScrollToDestination({inner_ ? inner_->getPosition().x : 0, 0}, seconds, attenuated);
}

void ScrollView::scrollToLeft(float seconds, bool attenuated) {
  layoutIfDirty();
  startAutoScrollToDestination({0, inner_ ? inner_->getPosition().y : 0}, seconds, attenuated);
}

void ScrollView::scrollToRight(float seconds, bool attenuated) {
  layoutIfDirty();
  startAutoScrollToDestination({minInnerPosition().x, inner_ ? inner_->getPosition().y : 0}, seconds, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
  layoutIfDirty();
  startAutoScrollToDestination({inner_ ? inner_->getPosition().x : 0, minInnerPosition().y * (1 - percent / 100)},
                               seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
  layoutIfDirty();
  startAutoScrollToDestination({minInnerPosition().x * percent / 100, inner_ ? inner_->getPosition().y : 0},
                               seconds, attenuated);
}

// ---------------------------------------------------------------- life cycle

void ScrollView::onEnter() {
  LayoutContainer::onEnter();
  schedule([this](float dt) { tick(dt); }, kTimerKey);
}

void ScrollView::onExit() {
  unschedule(kTimerKey);
  tracking_ = false;
  trackedTouch_.reset();
  LayoutContainer::onExit();
}

// ---------------------------------------------------------------- touches

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
  if (tracking_ && trackedTouchGone()) tracking_ = false;
  if (tracking_) return false;  // one finger at a time
  RefPtr<ScrollView> hold(this);
  bool claimed = withoutPropagation(this, [&] { return Widget::onTouchBegan(touch, event); });
  if (claimed) handlePressLogic(touch);
  return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
  RefPtr<ScrollView> hold(this);
  withoutPropagation(this, [&] { Widget::onTouchMoved(touch, event); });
  handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
  RefPtr<ScrollView> hold(this);
  withoutPropagation(this, [&] { Widget::onTouchEnded(touch, event); });
  handleReleaseLogic(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
  RefPtr<ScrollView> hold(this);
  withoutPropagation(this, [&] { Widget::onTouchCancelled(touch, event); });
  handleReleaseLogic(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  if (!touch || !isTouchEnabled() || !isEnabled()) return;
  RefPtr<ScrollView> hold(this);
  switch (type) {
    case TouchEventType::Began:
      if (tracking_ && trackedTouchGone()) tracking_ = false;
      if (!tracking_) handlePressLogic(touch);
      break;
    case TouchEventType::Moved:
      if (!tracking_ || touch->getId() != touchId_) return;
      if (!childFocusCancelled_) {
        if (travelInInches(touch->getLocation() - touch->getStartLocation()) <= childFocusCancel_) {
          recordSample(touch);
          return;
        }
        childFocusCancelled_ = true;
      }
      // The child set its highlight from the finger just before handing the move on.
      if (sender) sender->setHighlighted(false);
      handleMoveLogic(touch);
      break;
    case TouchEventType::Ended:
    case TouchEventType::Canceled:
      handleReleaseLogic(touch);
      break;
  }
}

float ScrollView::travelInInches(const Vec2& worldTravel) {
  float sx = 1, sy = 1;
  if (Director* d = Director::peekInstance()) {
    if (GLView* v = d->getView()) {
      sx = v->getScaleX();
      sy = v->getScaleY();
    }
  }
  int dpi = Device::getDPI();
  if (dpi <= 0) dpi = kFallbackDpi;
  return Vec2{worldTravel.x * sx, worldTravel.y * sy}.length() / static_cast<float>(dpi);
}

bool ScrollView::trackedTouchGone() const {
  Director* d = Director::peekInstance();
  return !d || d->getEventDispatcher()->findTouch(touchId_) != trackedTouch_.get();
}

void ScrollView::recordSample(Touch* touch) {
  samples_.push_back({now(), convertToNodeSpace(touch->getLocation())});
  while (samples_.size() > kMaxSamples) samples_.pop_front();
}

void ScrollView::handlePressLogic(Touch* touch) {
  if (!touch) return;
  layoutIfDirty();
  stopAutoScroll();
  tracking_ = true;
  touchId_ = touch->getId();
  trackedTouch_ = touch;
  dragged_ = false;
  childFocusCancelled_ = false;
  samples_.clear();
  recordSample(touch);
  pressPosition_ = samples_.back().position;
}

void ScrollView::handleMoveLogic(Touch* touch) {
  if (!touch || !tracking_ || touch->getId() != touchId_ || !inner_) return;
  Vec2 previous = samples_.back().position;
  recordSample(touch);
  Vec2 delta = restrictToDirection(samples_.back().position - previous);
  if (!bounce_) {
    // Never further out than the limits (nor than it already is).
    Vec2 pos = inner_->getPosition(), lo = minInnerPosition(), to = pos + delta;
    to.x = std::clamp(to.x, std::min(lo.x, pos.x), std::max(0.f, pos.x));
    to.y = std::clamp(to.y, std::min(lo.y, pos.y), std::max(0.f, pos.y));
    delta = to - pos;
  }
  if (delta == Vec2{}) return;
  dragged_ = true;
  moveInnerContainer(delta, true);
}

bool ScrollView::finishTracking(Touch* touch) {
  if (!touch || !tracking_ || touch->getId() != touchId_) return false;
  tracking_ = false;
  trackedTouch_.reset();
  Vec2 p = convertToNodeSpace(touch->getLocation());
  double t = now();
  if (samples_.empty() || !(samples_.back().position == p) || t > samples_.back().time) samples_.push_back({t, p});
  return true;
}

void ScrollView::handleReleaseLogic(Touch* touch) {
  if (!finishTracking(touch)) return;
  settleAfterRelease();
}

void ScrollView::settleAfterRelease() {
  if (!inner_) return;
  Vec2 pos = inner_->getPosition();
  if (isOutOfRange()) {
    startAutoScrollToDestination(clampToTravel(pos), kBounceBackSeconds, true);
    return;
  }
  if (!inertia_ || !dragged_) return;
  Vec2 v = getReleaseVelocity();
  if (v.length() <= kInertiaMinSpeed) return;
  startAutoScrollToDestination(pos + v * kInertiaFactor, kInertiaSeconds, true);
}

Vec2 ScrollView::getTouchTravel() const {
  return samples_.empty() ? Vec2{} : samples_.back().position - pressPosition_;
}

// Over the last step: from the latest sample taken before the last one's time to the last one.
Vec2 ScrollView::getReleaseVelocity() const {
  if (samples_.size() < 2) return {};
  const Sample& last = samples_.back();
  for (auto it = samples_.rbegin() + 1; it != samples_.rend(); ++it) {
    double dt = last.time - it->time;
    if (dt > 1e-9) return restrictToDirection((last.position - it->position) / static_cast<float>(dt));
  }
  return {};
}

}  // namespace engine::ui
