#pragma once
// Moves a node along a cubic Bézier curve (control points and end as absolute positions) from
// where it is at the start, turning it to face along the curve: at each step its rotation is
// −atan(dy/dx) of the curve's tangent, in degrees.
#include "engine/actions/action.h"
#include "engine/math/geometry.h"

namespace zorva {

class BezierToWithRotation : public engine::ActionInterval {
 public:
  // Autoreleased.
  static BezierToWithRotation* create(float duration, const engine::BezierConfig& config);
  BezierToWithRotation* clone() const override;
  // Null: an absolute path has no way back.
  BezierToWithRotation* reverse() const override;
  void startWithTarget(engine::Node* target) override;
  void update(float t) override;

  // Debugging aid: draws the tangent at each step as a red line. Off in every build.
  static constexpr bool kDrawTangent = false;

 private:
  engine::BezierConfig config_;
  engine::Vec2 start_;
};

}  // namespace zorva
