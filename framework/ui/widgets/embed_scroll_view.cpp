#include "framework/ui/widgets/embed_scroll_view.h"

#include <cmath>

#include "engine/base/ref.h"
#include "engine/events/touch.h"
#include "framework/ui/layout/values.h"

namespace zorva {

using engine::ui::TouchEventType;

EmbedScrollView::~EmbedScrollView() = default;

bool EmbedScrollView::init(const nlohmann::json& element) {
  if (!engine::ui::ScrollView::init()) return false;
  if (hasKey(element, "size")) setContentSize(getSize(element, "size"));
  if (hasKey(element, "innerSize")) setInnerContainerSize(getSize(element, "innerSize"));
  if (hasKey(element, "innerPosition")) setInnerContainerPosition(getVec2(element, "innerPosition"));
  const std::string dir = getString(element, "dir");
  if (dir == "horizontal")
    setDirection(Direction::Horizontal);
  else if (dir == "vertical")
    setDirection(Direction::Vertical);
  else if (dir == "both")
    setDirection(Direction::Both);
  setBounceEnabled(true);
  setScrollBarEnabled(false);
  return true;
}

EmbedScrollView* EmbedScrollView::findParentScrollView() const {
  for (engine::Node* p = getParent(); p; p = p->getParent())
    if (auto* view = dynamic_cast<EmbedScrollView*>(p)) return view;
  return nullptr;
}

void EmbedScrollView::onEnter() {
  engine::ui::ScrollView::onEnter();
  outer_ = findParentScrollView();
}

void EmbedScrollView::onExit() {
  outer_ = nullptr;
  engine::ui::ScrollView::onExit();
}

void EmbedScrollView::passToOuter(TouchEventType type, engine::Touch* touch) {
  if (!outer_) return;
  // The engine has one camera, so the outer view hit-tests the touch as this one did.
  engine::RefPtr<EmbedScrollView> hold(outer_);
  outer_->interceptTouchEvent(type, this, touch);
}

bool EmbedScrollView::onTouchBegan(engine::Touch* touch, engine::Event* event) {
  const bool claimed = engine::ui::ScrollView::onTouchBegan(touch, event);
  if (claimed && outer_) {
    setHighlighted(true);
    setPropagateTouchEvents(true);
    passToOuter(TouchEventType::Began, touch);
  }
  return claimed;
}

void EmbedScrollView::onTouchMoved(engine::Touch* touch, engine::Event* event) {
  engine::RefPtr<EmbedScrollView> hold(this);
  // The outer view turns the highlight off once it has taken the gesture over.
  if (isHighlighted()) engine::ui::ScrollView::onTouchMoved(touch, event);
  if (isPropagateTouchEvents()) passToOuter(TouchEventType::Moved, touch);
}

void EmbedScrollView::onTouchEnded(engine::Touch* touch, engine::Event* event) {
  engine::RefPtr<EmbedScrollView> hold(this);
  engine::ui::ScrollView::onTouchEnded(touch, event);
  setPropagateTouchEvents(true);
  passToOuter(TouchEventType::Ended, touch);
}

void EmbedScrollView::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
  engine::RefPtr<EmbedScrollView> hold(this);
  engine::ui::ScrollView::onTouchCancelled(touch, event);
  setPropagateTouchEvents(true);
  passToOuter(TouchEventType::Canceled, touch);
}

void EmbedScrollView::interceptTouchEvent(TouchEventType type, engine::ui::Widget* sender, engine::Touch* touch) {
  engine::RefPtr<EmbedScrollView> hold(this);
  engine::ui::ScrollView::interceptTouchEvent(type, sender, touch);
  if (isPropagateTouchEvents()) passToOuter(type, touch);
}

void EmbedScrollView::handleMoveLogic(engine::Touch* touch) {
  engine::ui::ScrollView::handleMoveLogic(touch);
  if (!touch || !isPropagateTouchEvents()) return;
  const engine::Vec2 travel = touch->getLocation() - touch->getStartLocation();
  engine::Vec2 along;
  switch (getDirection()) {
    case Direction::Vertical: along = {0, std::fabs(travel.y)}; break;
    case Direction::Horizontal: along = {std::fabs(travel.x), 0}; break;
    case Direction::Both: along = travel; break;
    case Direction::None: break;
  }
  if (travelInInches(along) > getChildFocusCancelDistance()) setPropagateTouchEvents(false);
}

}  // namespace zorva
