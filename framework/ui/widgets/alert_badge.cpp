#include "framework/ui/widgets/alert_badge.h"

#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/widgets/spine_animation.h"

namespace {

constexpr int kTrack = 1;
constexpr float kLoopAfterSeconds = 1.0f;

}  // namespace

RedDot::~RedDot() = default;

bool RedDot::init() {
  if (!Node::init()) return false;
  auto* animation = zorva::make<zorva::SpineAnimation>(this, "spine/icon_alert.json", "spine/icon_alert.atlas");
  if (animation) {
    animation->setAnimation(kTrack, "1_show", false);
    // The animation is a child of this badge, which owns the timer: it outlives every firing.
    scheduleOnce([animation](float) { animation->setAnimation(kTrack, "2_loop", true); }, kLoopAfterSeconds,
                 "start_loop");
  }
  zorva::enableCascadeOpacityRecursively(this);
  return true;
}
