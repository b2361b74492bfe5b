#include "engine/actions/frame_animate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {

// A frame boundary reached within this fraction of a frame counts as reached, so that the
// rounding of elapsed / duration never holds a frame back by one step.
constexpr double kFrameSlack = 1e-4;

unsigned loopsOf(const FrameAnimation& a) { return std::max(a.getLoops(), 1u); }

FrameAnimation* copyOf(const FrameAnimation& a, bool reversed) {
  std::vector<SpriteFrame*> frames;
  for (SpriteFrame* f : a.getFrames()) frames.push_back(f);
  if (reversed) std::reverse(frames.begin(), frames.end());
  FrameAnimation* c = FrameAnimation::create(frames, a.getDelayPerUnit(), a.getLoops());
  c->setRestoreOriginalFrame(a.getRestoreOriginalFrame());
  return c;
}

}  // namespace

FrameAnimate::FrameAnimate() = default;
FrameAnimate::~FrameAnimate() = default;

FrameAnimate* FrameAnimate::create(FrameAnimation* animation) {
  if (!animation) {
    log("[FrameAnimate] no animation given");
    return nullptr;
  }
  auto* a = new FrameAnimate();
  a->animation_ = copyOf(*animation, false);
  const double duration = static_cast<double>(animation->getFrames().size()) *
                          static_cast<double>(animation->getDelayPerUnit()) * loopsOf(*animation);
  a->initWithDuration(static_cast<float>(duration));
  a->autorelease();
  return a;
}

FrameAnimate* FrameAnimate::clone() const { return create(animation_.get()); }

FrameAnimate* FrameAnimate::reverse() const { return create(copyOf(*animation_, true)); }

int FrameAnimate::frameIndexAt(float t) const {
  const auto frames = static_cast<uint64_t>(animation_->getFrames().size());
  if (frames == 0) return -1;
  const uint64_t total = frames * loopsOf(*animation_);
  // An ease may pass values outside [0, 1].
  const double clamped = std::isnan(t) ? 0.0 : std::clamp(static_cast<double>(t), 0.0, 1.0);
  const double position = std::floor(clamped * static_cast<double>(total) + kFrameSlack);
  const uint64_t k = std::min(static_cast<uint64_t>(position), total - 1);
  return static_cast<int>(k % frames);
}

void FrameAnimate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  shown_ = -1;
  original_.reset();
  auto* sprite = dynamic_cast<Sprite*>(target);
  spriteTarget_ = sprite != nullptr;
  if (!sprite) {
    if (target) log("[FrameAnimate] \"%s\" is not a sprite; nothing to do", target->getName().c_str());
    return;
  }
  if (animation_->getRestoreOriginalFrame()) original_ = sprite->getSpriteFrame();
}

void FrameAnimate::update(float t) {
  if (!spriteTarget_) return;
  auto* sprite = dynamic_cast<Sprite*>(target_);
  const int index = frameIndexAt(t);
  if (!sprite || index < 0 || index == shown_) return;
  shown_ = index;
  sprite->setSpriteFrame(animation_->getFrames().at(static_cast<size_t>(index)));
}

void FrameAnimate::stop() {
  // While the node is being destroyed it is no longer a sprite, and nothing is put back.
  auto* sprite = dynamic_cast<Sprite*>(target_);
  RefPtr<SpriteFrame> original = std::move(original_);
  original_.reset();
  spriteTarget_ = false;
  ActionInterval::stop();
  if (sprite && original) sprite->setSpriteFrame(original.get());
}

}  // namespace engine
