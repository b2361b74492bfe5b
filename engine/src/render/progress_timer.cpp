#include "engine/render/progress_timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/describer.h"

namespace engine {

namespace {

std::string point(const Vec2& p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g,%g)", static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

float unit(float v) { return std::isnan(v) ? 0 : std::clamp(v, 0.f, 1.f); }

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  auto* p = new ProgressTimer();
  if (!p->initWithSprite(sprite)) {
    p->release();
    return nullptr;
  }
  p->autorelease();
  return p;
}

ProgressTimer::ProgressTimer() { Node::setAnchorPoint({0.5f, 0.5f}); }
ProgressTimer::~ProgressTimer() = default;

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  if (!sprite) {
    log("[ProgressTimer] cannot make a progress timer without a sprite");
    return false;
  }
  if (!Node::init()) return false;
  sprite_ = sprite;
  setContentSize(sprite->getContentSize());
  return true;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = {unit(midpoint.x), unit(midpoint.y)}; }

void ProgressTimer::setPercentage(float percentage) {
  percentage_ = std::isnan(percentage) ? 0 : std::clamp(percentage, 0.f, 100.f);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
  if (sprite_) sprite_->setOpacity(opacity);
  Node::setOpacity(opacity);
}

void ProgressTimer::setColor(const Color3B& color) {
  if (sprite_) sprite_->setColor(color);
  Node::setColor(color);
}

void ProgressTimer::updateDisplayedOpacity(uint8_t parentOpacity) {
  if (sprite_) sprite_->updateDisplayedOpacity(parentOpacity);
  Node::updateDisplayedOpacity(parentOpacity);
}

void ProgressTimer::describe(Describer& out) const {
  out.raw("type", type_ == Type::Radial ? "radial" : "bar");
  out.number("percent", percentage_);
  out.raw("mid", point(midpoint_));
  if (type_ == Type::Bar) out.raw("rate", point(barChangeRate_));
  if (reverse_) out.flag("reverse", true);
  if (sprite_ && !sprite_->getResourceName().empty()) out.text("frame", sprite_->getResourceName());
}

void ProgressTimer::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)flags;
  if (!renderer || !sprite_ || !sprite_->getTexture()) return;
  DrawCommand c;
  c.node = this;
  c.kind = "progress";
  c.transform = transform;
  c.opacity = sprite_->getDisplayedOpacity();
  c.color = sprite_->getDisplayedColor();
  c.globalZ = getGlobalZOrder();
  c.resource = sprite_->getResourceName();
  renderer->addCommand(c);
}

}  // namespace engine
