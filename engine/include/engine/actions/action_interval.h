#pragma once
// The interval actions: groups, repetition, waiting, and the changes of position, scale,
// rotation, opacity, colour, size, percentage and of a plain value over time.
//
// Moves are additive: each update moves the node by the increment of its own path since the
// previous update, so two moves running together on one node add up, and a move started on a
// node that something else moves follows along.
#include <concepts>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/actions/action.h"
#include "engine/actions/action_targets.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"

namespace engine {

// The children one after another. When an update crosses the end of a child, that child gets
// update(1) and stop(), the next starts and gets the rest of the time in the same update; children
// of no duration that fall on one moment all run, in order, in that update. An empty sequence is
// an instant no-op. A child that never ends (RepeatForever) runs for good once reached.
class Sequence : public ActionInterval {
 public:
  template <class... A>
    requires(std::convertible_to<A, FiniteTimeAction*> && ...)
  static Sequence* create(A... actions) {
    return create(std::vector<FiniteTimeAction*>{actions...});
  }
  // Null entries are left out.
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;

 private:
  void playTo(double now);

  std::vector<RefPtr<FiniteTimeAction>> children_;
  std::vector<double> starts_;
  double total_ = 0;          // the children's durations added up exactly
  int current_ = -1;          // the child started and not yet stopped, -1 before the first
  bool currentRunning_ = false;
  bool lastPlayed_ = false;   // a last child of no duration has had its one update
  double endlessClock_ = 0;   // the time handed to an endless child so far
};

// The children together; the duration is the longest child's. A shorter child gets update(1) and
// stop() at its own end. An endless child makes the group endless.
class Spawn : public ActionInterval {
 public:
  template <class... A>
    requires(std::convertible_to<A, FiniteTimeAction*> && ...)
  static Spawn* create(A... actions) {
    return create(std::vector<FiniteTimeAction*>{actions...});
  }
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

  Spawn* clone() const override;
  // Shorter children play at the end of the reversed group, as they would going back.
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;

 private:
  void playTo(double now, float dt);

  std::vector<RefPtr<FiniteTimeAction>> children_;
  std::vector<bool> finished_;
};

// The action `times` times (0 counts as 1); the inner action starts again for each run, so a
// repeated move goes on from where the previous run ended. The count is finite at any size.
// An inner action of no duration (up to kTolerance) runs once per frame, as in RepeatForever,
// so a large count never holds a frame: once per step, done after `times` steps. A group or an
// ease gives such a child one moment (one update), so there it runs once.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);

  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;
  bool isDone() const override;
  FiniteTimeAction* getInnerAction() const { return inner_.get(); }
  unsigned getTimes() const { return times_; }

 private:
  void playTo(double now);
  bool runsPerFrame() const;

  RefPtr<FiniteTimeAction> inner_;
  unsigned times_ = 1;
  unsigned completed_ = 0;
  bool innerRunning_ = false;
};

// The action again and again, never done; the time beyond the end of one run goes into the next.
// An inner action of no duration runs once per frame.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(FiniteTimeAction* action);

  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  FiniteTimeAction* getInnerAction() const { return inner_.get(); }

 private:
  RefPtr<FiniteTimeAction> inner_;
  double cycle_ = 0;  // time into the current run
  bool innerRunning_ = false;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
};

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 delta_;
  Vec2 start_;
  Vec2 previous_;
};

// A move by (position - the target's position at the start).
class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  MoveTo* reverse() const override;  // null: an absolute move has no way back
  void startWithTarget(Node* target) override;

 private:
  Vec2 end_;
};

// A cubic Bézier path relative to the start: (1-t)^3 p0 + 3t(1-t)^2 c1 + 3t^2(1-t) c2 + t^3 end,
// with p0 the start. Additive like MoveBy.
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float duration, const BezierConfig& config);
  BezierBy* clone() const override;
  BezierBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  BezierConfig config_;  // relative to the start while running
  Vec2 start_;
  Vec2 previous_;
};

// The control points and the end as positions; made relative to the start when it starts.
class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float duration, const BezierConfig& config);
  BezierTo* clone() const override;
  BezierTo* reverse() const override;  // null
  void startWithTarget(Node* target) override;

 private:
  BezierConfig absolute_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  ScaleTo* clone() const override;
  ScaleTo* reverse() const override;  // null
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float startX_ = 1, startY_ = 1;
  float endX_ = 1, endY_ = 1;
};

// To the start scale times the factor.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float factor);
  static ScaleBy* create(float duration, float factorX, float factorY);
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;

 private:
  float factorX_ = 1, factorY_ = 1;
};

// rotation = start + degrees * t.
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float degrees_ = 0;
  float start_ = 0;
};

// The short way: the start is brought into (-180, 180], the difference to the target angle into
// [-180, 180); the rotation ends at start + difference, which equals the target modulo 360.
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  RotateTo* clone() const override;
  RotateTo* reverse() const override;  // null
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float end_ = 0;
  float start_ = 0;
  float difference_ = 0;
};

// Opacity through setOpacity (so a cascade follows), rounded and kept within 0..255.
class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  FadeTo* reverse() const override;  // null
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  uint8_t end_ = 255;
  uint8_t start_ = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;  // a FadeOut
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;  // a FadeIn
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
  static TintTo* create(float duration, const Color3B& color);
  TintTo* clone() const override;
  TintTo* reverse() const override;  // null
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Color3B end_;
  Color3B start_;
};

// The content size.
class ResizeTo : public ActionInterval {
 public:
  static ResizeTo* create(float duration, const Size& size);
  ResizeTo* clone() const override;
  ResizeTo* reverse() const override;  // null
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Size end_;
  Size start_;
};

// The percentage of a target that implements PercentageTarget, from its value at the start.
class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float duration, float percentage);
  ProgressTo* clone() const override;
  ProgressTo* reverse() const override;  // null
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float end_ = 0;
  float start_ = 0;
  PercentageTarget* bar_ = nullptr;
};

class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float from, float to);
  ProgressFromTo* clone() const override;
  ProgressFromTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float from_ = 0;
  float to_ = 0;
  PercentageTarget* bar_ = nullptr;
};

// Calls back with from + (to - from) * t at every update.
class ActionFloat : public ActionInterval {
 public:
  using Callback = std::function<void(float)>;
  static ActionFloat* create(float duration, float from, float to, Callback fn);
  ActionFloat* clone() const override;
  ActionFloat* reverse() const override;
  void update(float t) override;

 private:
  float from_ = 0;
  float to_ = 0;
  Callback fn_;
};

// Runs the action on another node (retained) while it runs on its own target.
class TargetedAction : public ActionInterval {
 public:
  static TargetedAction* create(Node* target, FiniteTimeAction* action);
  ~TargetedAction() override;
  TargetedAction* clone() const override;
  TargetedAction* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float t) override;
  Node* getForcedTarget() const;

 private:
  RefPtr<Node> forced_;
  RefPtr<FiniteTimeAction> inner_;
  bool innerRunning_ = false;
};

}  // namespace engine
