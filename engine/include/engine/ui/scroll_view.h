#pragma once
// A window (the view's content size) onto a larger inner container that the finger drags.
//
// Geometry: the inner container is at least the window in each axis and its position ranges
// over [window − inner, 0] per axis. When the container or the window is resized the
// container's top keeps its distance to the window's top (content starts at the top), then
// the position is brought into that range.
//
// Every move of the container goes through the virtual moveInnerContainer, which subclasses
// override to follow the content: drag steps, release inertia, bounce-back and automatic
// scrolling steps, and the jumps (one delta each). Only setInnerContainerPosition (the raw
// setter) and the placement after a resize bypass it.
//
// A drag moves the container by the finger's travel along the allowed direction, kept inside
// the range unless bouncing is on. On release, a container out of range scrolls back to the
// nearest limit in 0.3 s; otherwise, with inertia on, a release faster than 200 units/s
// scrolls on by a quarter of the release velocity (kept inside the range) in 0.5 s. Automatic
// scrolls run on the view's own per-frame timer: with p = elapsed / duration (at most 1), the
// container sits at start + delta × p, or × (1 − (1 − p)³) when attenuated. Bounce-back and
// inertia are attenuated. A touch on the view stops an automatic scroll.
//
// Children go into the inner container (addChild, removeChild, getChildren and the lookups by
// name and tag speak of its children). Child widgets claim touches first and hand their phases
// to interceptTouchEvent: the view leaves the gesture to the child until the finger has left
// its start point by more than the child-focus cancel distance (inches: the travel in design
// units times the GL view's scale over the device's dots per inch; 0.039 by default), then
// turns the child's highlight off, so its release is no click, and scrolls. The view's own
// touch handlers and its interception pass nothing on to ancestor widgets: a view nested in
// another one decides in a subclass what to hand on. The view clips its children to the window.
#include <deque>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/events/touch.h"
#include "engine/ui/layout_container.h"

namespace engine::ui {

enum class ScrollEvent {
  Scrolling,        // the container moved
  AutoscrollEnded,  // an automatic scroll (inertia, bounce-back, scrollTo...) reached its end
};

class ScrollView : public LayoutContainer {
 public:
  enum class Direction { None, Vertical, Horizontal, Both };
  using EventCallback = std::function<void(Ref*, ScrollEvent)>;

  static constexpr float kDefaultChildFocusCancelInches = 0.039f;
  static constexpr float kInertiaMinSpeed = 200;   // units per second
  static constexpr float kInertiaFactor = 0.25f;   // of the release velocity
  static constexpr float kInertiaSeconds = 0.5f;
  static constexpr float kBounceBackSeconds = 0.3f;

  static ScrollView* create();
  ScrollView();
  ~ScrollView() override;
  // Vertical, bounce off, inertia on, scroll bar on, clipping on, touch enabled, the inner
  // container at (0, 0).
  bool init() override;
  std::string typeName() const override { return "ScrollView"; }
  // dir=<direction> inner=(w,h) innerPos=(x,y) bounce=<flag>
  void describe(Describer& out) const override;

  virtual void setDirection(Direction direction);
  Direction getDirection() const { return direction_; }
  void setBounceEnabled(bool enabled) { bounce_ = enabled; }
  bool isBounceEnabled() const { return bounce_; }
  void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }
  bool isInertiaScrollEnabled() const { return inertia_; }

  // The scroll bar is drawn by nothing here; its settings are kept for the code that asks.
  void setScrollBarEnabled(bool enabled) { scrollBar_ = enabled; }
  bool isScrollBarEnabled() const { return scrollBar_; }
  void setScrollBarAutoHideEnabled(bool enabled) { scrollBarAutoHide_ = enabled; }
  bool isScrollBarAutoHideEnabled() const { return scrollBarAutoHide_; }
  void setScrollBarPositionFromCorner(const Vec2& position) { scrollBarCorner_ = position; }
  Vec2 getScrollBarPositionFromCorner() const { return scrollBarCorner_; }
  void setScrollBarColor(const Color3B& color) { scrollBarColor_ = color; }
  const Color3B& getScrollBarColor() const { return scrollBarColor_; }

  LayoutContainer* getInnerContainer() const;
  // At least the window in each axis; the container keeps its top.
  void setInnerContainerSize(const Size& size);
  Size getInnerContainerSize() const;
  // The raw setter: exactly there, not through moveInnerContainer.
  void setInnerContainerPosition(const Vec2& position);
  Vec2 getInnerContainerPosition() const;
  // The window; the container keeps its top relative to the window's top.
  void setContentSize(const Size& size) override;

  void addChild(Node* child, int localZ, int tag) override;
  void addChild(Node* child, int localZ, const std::string& name) override;
  using LayoutContainer::addChild;
  // A child of the inner container leaves it; removing the inner container itself removes all
  // of its children instead (the container stays).
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildren(bool cleanup = true);
  const std::vector<Node*>& getChildren() const override;
  ssize_t getChildrenCount() const { return static_cast<ssize_t>(getChildren().size()); }
  Node* getChildByName(const std::string& name) const;
  Node* getChildByTag(int tag) const;

  // Each stops an automatic scroll and moves once through moveInnerContainer (also when the
  // container is already there). Percentages run from 0 (top, left) to 100.
  void jumpToTop();
  void jumpToBottom();
  void jumpToLeft();
  void jumpToRight();
  void jumpToPercentVertical(float percent);
  void jumpToPercentHorizontal(float percent);
  // Automatic scrolls to the same places over `seconds`.
  void scrollToTop(float seconds, bool attenuated);
  void scrollToBottom(float seconds, bool attenuated);
  void scrollToLeft(float seconds, bool attenuated);
  void scrollToRight(float seconds, bool attenuated);
  void scrollToPercentVertical(float percent, float seconds, bool attenuated);
  void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);

  void stopAutoScroll() { autoScrolling_ = false; }
  bool isAutoScrolling() const { return autoScrolling_; }
  // Inches.
  float getChildFocusCancelDistance() const { return childFocusCancel_; }
  void setChildFocusCancelDistance(float inches) { childFocusCancel_ = inches; }

  // One listener; a new one replaces it.
  void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

  // The automatic-scroll timer lives from entering to exiting.
  void onEnter() override;
  void onExit() override;

 protected:
  class InnerContainer;

  // Moves the container by delta; with reflectChanges the listener hears Scrolling.
  virtual void moveInnerContainer(const Vec2& delta, bool reflectChanges);
  // Replaces any automatic scroll under way; seconds <= 0 moves at once. A zero delta only
  // stops the one under way.
  void startAutoScroll(const Vec2& delta, float seconds, bool attenuated);
  // To the destination brought into range.
  void startAutoScrollToDestination(const Vec2& destination, float seconds, bool attenuated);
  // Stops an automatic scroll and moves to the destination brought into range.
  void jumpToDestination(const Vec2& destination);

  // Start, follow and end of the dragging finger (view coordinates are taken from the touch).
  virtual void handlePressLogic(Touch* touch);
  virtual void handleMoveLogic(Touch* touch);
  virtual void handleReleaseLogic(Touch* touch);
  // What a release does: back into range, else inertia. Page views turn pages instead.
  virtual void settleAfterRelease();
  // Called when an automatic scroll reaches its end, after the last move.
  virtual void onAutoScrollEnded() {}

  // A child of the inner container came or went (however it was added or removed).
  virtual void onInnerChildAdded(Node* child) { (void)child; }
  virtual void onInnerChildRemoved(Node* child) { (void)child; }

  // Ends the tracked touch: records the release and answers whether that touch was tracked.
  bool finishTracking(Touch* touch);
  bool isTrackingTouch() const { return tracking_; }
  // Whether the tracked gesture has moved the container.
  bool hasDraggedContainer() const { return dragged_; }
  // The finger's travel since the press, in view coordinates.
  Vec2 getTouchTravel() const;
  // Units per second along the allowed direction over the last step before the release.
  Vec2 getReleaseVelocity() const;
  // A world-space travel in inches (each axis through the GL view's scale, over the dpi).
  static float travelInInches(const Vec2& worldTravel);

  // The lowest container position; the highest is (0, 0).
  Vec2 minInnerPosition() const;
  Vec2 clampToTravel(const Vec2& position) const;
  bool isOutOfRange() const;
  Vec2 restrictToDirection(const Vec2& v) const;

 private:
  struct Sample {
    double time;
    Vec2 position;  // view coordinates
  };

  void placeInner(const Size& oldWindow);
  void recordSample(Touch* touch);
  // The tracked touch is no longer down (its end went to a child that left meanwhile).
  bool trackedTouchGone() const;
  void tick(float dt);
  void notify(ScrollEvent event);

  InnerContainer* inner_ = nullptr;  // a child of this view, held by the node tree
  Size requestedInner_;
  Direction direction_ = Direction::Vertical;
  bool bounce_ = false;
  bool inertia_ = true;
  bool scrollBar_ = true;
  bool scrollBarAutoHide_ = true;
  Vec2 scrollBarCorner_;
  Color3B scrollBarColor_ = Color3B::WHITE;
  float childFocusCancel_ = kDefaultChildFocusCancelInches;
  EventCallback eventCallback_;

  // the tracked touch
  bool tracking_ = false;
  int touchId_ = -1;
  RefPtr<Touch> trackedTouch_;
  bool dragged_ = false;
  bool childFocusCancelled_ = false;
  std::deque<Sample> samples_;
  Vec2 pressPosition_;

  // the automatic scroll
  bool autoScrolling_ = false;
  bool autoAttenuated_ = true;
  float autoElapsed_ = 0;
  float autoDuration_ = 0;
  Vec2 autoStart_;
  Vec2 autoDelta_;
};

}  // namespace engine::ui
