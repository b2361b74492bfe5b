#pragma once
// The data of a frame animation: sprite frames shown one after another, each for one delay
// unit, over a number of loops, optionally putting the sprite's original frame back at the end.
// The action that plays it sets each frame on its sprite with Sprite::setSpriteFrame.
#include <vector>

#include "engine/base/ref.h"
#include "engine/render/sprite_frame.h"

namespace engine {

class FrameAnimation : public Ref {
 public:
  static FrameAnimation* create();
  // Null frames are left out; a negative or NaN delay counts as 0.
  static FrameAnimation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);

  void addFrame(SpriteFrame* frame);
  const RefVector<SpriteFrame>& getFrames() const { return frames_; }

  void setDelayPerUnit(float seconds);
  float getDelayPerUnit() const { return delayPerUnit_; }
  void setLoops(unsigned loops) { loops_ = loops; }
  unsigned getLoops() const { return loops_; }
  void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
  bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

  // One loop: frames × delay per unit.
  float getDuration() const { return static_cast<float>(frames_.size()) * delayPerUnit_; }

 private:
  RefVector<SpriteFrame> frames_;
  float delayPerUnit_ = 0;
  unsigned loops_ = 1;
  bool restoreOriginalFrame_ = false;
};

}  // namespace engine
