#pragma once
// What some actions need from their target beyond a plain node. A node class that shows a
// percentage or can be mirrored implements the interface next to Node; the actions find it with
// dynamic_cast and log (doing nothing) on a node that lacks it.
namespace engine {

// ProgressTo, ProgressFromTo.
class PercentageTarget {
 public:
  virtual ~PercentageTarget() = default;
  virtual void setPercentage(float percentage) = 0;
  virtual float getPercentage() const = 0;
};

// FlipX, FlipY.
class FlipTarget {
 public:
  virtual ~FlipTarget() = default;
  virtual void setFlippedX(bool flipped) = 0;
  virtual void setFlippedY(bool flipped) = 0;
};

}  // namespace engine
