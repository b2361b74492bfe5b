#include "framework/ui/widgets/rotating_bezier.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/math/color.h"
#include "engine/render/draw_node.h"
#include "engine/scene/node.h"

namespace zorva {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kTangentLength = 50;

}  // namespace

BezierToWithRotation* BezierToWithRotation::create(float duration, const engine::BezierConfig& config) {
  auto* action = new BezierToWithRotation();
  action->initWithDuration(duration);
  action->config_ = config;
  action->autorelease();
  return action;
}

BezierToWithRotation* BezierToWithRotation::clone() const { return create(getDuration(), config_); }

BezierToWithRotation* BezierToWithRotation::reverse() const {
  engine::log("[BezierToWithRotation] has no reverse");
  return nullptr;
}

void BezierToWithRotation::startWithTarget(engine::Node* target) {
  engine::ActionInterval::startWithTarget(target);
  if (target) start_ = target->getPosition();
}

void BezierToWithRotation::update(float t) {
  if (!target_) return;
  const engine::Vec2 p0 = start_, c1 = config_.control1, c2 = config_.control2, p3 = config_.endPosition;
  const float u = 1 - t;
  const engine::Vec2 position = p0 * (u * u * u) + c1 * (3 * t * u * u) + c2 * (3 * t * t * u) + p3 * (t * t * t);
  // The curve's derivative; only its direction matters.
  const engine::Vec2 tangent = (c1 - p0) * (3 * u * u) + (c2 - c1) * (6 * u * t) + (p3 - c2) * (3 * t * t);
  target_->setPosition(position);
  // A tangent of zero length has no direction: the node keeps its turn.
  if (!(tangent == engine::Vec2())) {
    const float degrees = tangent.x == 0 ? (tangent.y > 0 ? -90.0f : 90.0f)
                                         : -std::atan(tangent.y / tangent.x) * kDegreesPerRadian;
    target_->setRotation(degrees);
  }
  if constexpr (kDrawTangent) {
    if (engine::Node* parent = target_->getParent()) {
      engine::DrawNode* line = engine::DrawNode::create();
      line->drawLine(position, position + tangent.normalized() * kTangentLength, engine::Color4F(1, 0, 0, 1));
      parent->addChild(line);
    }
  }
}

}  // namespace zorva
