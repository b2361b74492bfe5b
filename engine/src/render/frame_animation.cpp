#include "engine/render/frame_animation.h"

#include <cmath>

#include "engine/base/log.h"

namespace engine {

FrameAnimation* FrameAnimation::create() {
  auto* a = new FrameAnimation();
  a->autorelease();
  return a;
}

FrameAnimation* FrameAnimation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
  FrameAnimation* a = create();
  for (SpriteFrame* f : frames) a->addFrame(f);
  a->setDelayPerUnit(delayPerUnit);
  a->setLoops(loops);
  return a;
}

void FrameAnimation::addFrame(SpriteFrame* frame) {
  if (!frame) {
    log("[FrameAnimation] a null sprite frame is left out");
    return;
  }
  frames_.pushBack(frame);
}

void FrameAnimation::setDelayPerUnit(float seconds) { delayPerUnit_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

}  // namespace engine
