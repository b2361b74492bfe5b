#pragma once
// Plays a frame animation on a sprite. The duration is frames × delay per unit × loops; at the
// fraction t the sprite shows frame min(⌊t × frames × loops⌋, frames × loops − 1) mod frames, so
// the last step shows the last frame. A delay of 0 makes the action end at once on the last
// frame. With the animation's restore flag the sprite gets back the frame it showed at the start
// when the action stops (at its end or when removed). An animation of no loops plays once; one
// without frames changes nothing. A target that is not a sprite is logged and left alone.
#include "engine/actions/action.h"
#include "engine/base/ref.h"
#include "engine/render/frame_animation.h"
#include "engine/render/sprite_frame.h"

namespace engine {

class FrameAnimate : public ActionInterval {
 public:
  // Null (with a log line) without an animation. The action plays a copy of the animation as it
  // is now: later changes to it do not reach the action.
  static FrameAnimate* create(FrameAnimation* animation);
  ~FrameAnimate() override;

  FrameAnimate* clone() const override;
  // The frames in the opposite order, same delay, loops and restore flag.
  FrameAnimate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  FrameAnimation* getAnimation() const { return animation_.get(); }
  // The index update(t) shows for that fraction; -1 without frames.
  int frameIndexAt(float t) const;

 private:
  FrameAnimate();

  RefPtr<FrameAnimation> animation_;
  RefPtr<SpriteFrame> original_;  // kept only with the restore flag
  bool spriteTarget_ = false;
  int shown_ = -1;
};

}  // namespace engine
