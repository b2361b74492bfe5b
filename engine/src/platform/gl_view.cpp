#include "engine/platform/gl_view.h"

#include <algorithm>

#include "engine/base/log.h"

namespace engine {

namespace {
struct Statics {
  Size defaultFrame{750, 1334};
  ContextAttributes attributes;
};
Statics& statics() {
  static Statics s;
  return s;
}
}  // namespace

GLView::GLView(std::string name, Size frame, float zoom) : name_(std::move(name)), frame_(frame), zoom_(zoom) {
  recompute();
}

GLView* GLView::create(const std::string& viewName) {
  auto* v = new GLView(viewName, statics().defaultFrame, 1);
  v->autorelease();
  return v;
}

GLView* GLView::createWithFrame(const std::string& viewName, const Rect& rect, float frameZoom) {
  auto* v = new GLView(viewName, rect.size, frameZoom > 0 ? frameZoom : 1);
  v->autorelease();
  return v;
}

void GLView::setDefaultFrameSize(const Size& size) { statics().defaultFrame = size; }
Size GLView::getDefaultFrameSize() { return statics().defaultFrame; }
void GLView::setContextAttributes(const ContextAttributes& attributes) { statics().attributes = attributes; }
ContextAttributes GLView::getContextAttributes() { return statics().attributes; }
void GLView::resetStatics() { statics() = Statics{}; }

void GLView::setFrameSize(float width, float height) {
  frame_ = {width, height};
  recompute();
}

void GLView::setDesignResolution(float width, float height, ResolutionPolicy policy) {
  if (!(width > 0) || !(height > 0)) {
    log("[GLView] design resolution %.2fx%.2f refused: both sides must be positive", width, height);
    return;
  }
  requested_ = {width, height};
  hasDesign_ = true;
  policy_ = policy;
  recompute();
}

void GLView::recompute() {
  if (!hasDesign_) {
    design_ = frame_;
    scaleX_ = scaleY_ = 1;
    viewport_ = {0, 0, frame_.width, frame_.height};
    return;
  }
  design_ = requested_;
  float sx = frame_.width / design_.width;
  float sy = frame_.height / design_.height;
  switch (policy_) {
    case ResolutionPolicy::ExactFit:
      scaleX_ = sx;
      scaleY_ = sy;
      break;
    case ResolutionPolicy::NoBorder:
      scaleX_ = scaleY_ = std::max(sx, sy);
      break;
    case ResolutionPolicy::ShowAll:
      scaleX_ = scaleY_ = std::min(sx, sy);
      break;
    case ResolutionPolicy::FixedHeight:
      // The design width follows the frame's shape.
      scaleX_ = scaleY_ = sy;
      design_.width = frame_.width / sy;
      break;
    case ResolutionPolicy::FixedWidth:
      scaleX_ = scaleY_ = sx;
      design_.height = frame_.height / sx;
      break;
  }
  float w = design_.width * scaleX_, h = design_.height * scaleY_;
  viewport_ = {(frame_.width - w) / 2, (frame_.height - h) / 2, w, h};
}

Size GLView::getVisibleSize() const {
  if (policy_ == ResolutionPolicy::NoBorder && hasDesign_)
    return {frame_.width / scaleX_, frame_.height / scaleY_};
  return design_;
}

Vec2 GLView::getVisibleOrigin() const {
  if (policy_ == ResolutionPolicy::NoBorder && hasDesign_) {
    Size v = getVisibleSize();
    return {(design_.width - v.width) / 2, (design_.height - v.height) / 2};
  }
  return {};
}

Vec2 GLView::framePixelsToWorld(const Vec2& px) const {
  return {(px.x - viewport_.origin.x) / scaleX_, design_.height - (px.y - viewport_.origin.y) / scaleY_};
}

void GLView::deliver(TouchPhase phase, int count, const intptr_t ids[], const float xs[], const float ys[]) {
  if (count <= 0 || !ids || !xs || !ys) return;
  std::vector<TouchPoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) points.push_back({ids[i], framePixelsToWorld({xs[i], ys[i]})});
  if (touchHandler_) touchHandler_(phase, points);
}

void GLView::handleTouchesBegin(int n, const intptr_t ids[], const float xs[], const float ys[]) {
  deliver(TouchPhase::Began, n, ids, xs, ys);
}
void GLView::handleTouchesMove(int n, const intptr_t ids[], const float xs[], const float ys[]) {
  deliver(TouchPhase::Moved, n, ids, xs, ys);
}
void GLView::handleTouchesEnd(int n, const intptr_t ids[], const float xs[], const float ys[]) {
  deliver(TouchPhase::Ended, n, ids, xs, ys);
}
void GLView::handleTouchesCancel(int n, const intptr_t ids[], const float xs[], const float ys[]) {
  deliver(TouchPhase::Cancelled, n, ids, xs, ys);
}

// events
void GLView::dispatchKey(KeyCode key, bool pressed) {
  if (keyHandler_) keyHandler_(key, pressed);
}

}  // namespace engine
