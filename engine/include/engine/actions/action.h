#pragma once
// Actions change a node over time. The action manager (action_manager.h) starts an action on its
// target, steps it once per frame with the frame's dt and stops it when it is done; composite
// actions drive their children through update(t) alone, so every action must work from
// startWithTarget, update and stop.
#include <cstdint>

#include "engine/base/ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  // Both answer a new autoreleased action, not yet started. reverse() answers null (with a log
  // line) where going back has no meaning, for instance for an absolute move.
  virtual Action* clone() const = 0;
  virtual Action* reverse() const = 0;

  virtual void startWithTarget(Node* target);
  // The action lets go of its target. Called once when the action ends or is removed.
  virtual void stop();
  // One frame of dt seconds.
  virtual void step(float dt);
  // t is the fraction of the action's time: 0 at the start, 1 at the end (an ease may pass
  // values outside [0, 1]).
  virtual void update(float t);
  virtual bool isDone() const;

  // Null before the start and after the stop; not retained (the node's destruction removes its
  // actions).
  Node* getTarget() const { return target_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }

 protected:
  // Changes with every start and stop. A composite compares it around each call into a child:
  // when a child's callback stopped or restarted the composite (a node removing itself), the
  // composite returns at once instead of going on with state that no longer applies.
  uint64_t runId() const { return runId_; }

  Node* target_ = nullptr;

 private:
  int tag_ = kInvalidTag;
  uint64_t runId_ = 0;
};

// An action with a known length. An endless action (RepeatForever) reports an infinite duration.
class FiniteTimeAction : public Action {
 public:
  FiniteTimeAction* clone() const override = 0;
  FiniteTimeAction* reverse() const override = 0;
  float getDuration() const { return duration_; }
  void setDuration(float duration) { duration_ = duration; }

 protected:
  float duration_ = 0;
};

// An action spread over its duration. step(dt) adds dt to the elapsed time (the first step after
// the start counts in full) and calls update(t) with t = elapsed / duration clamped to [0, 1];
// the action is done once elapsed >= duration - kTolerance, and its last step passes t = 1.
// A duration of 0 passes t = 1 at once.
class ActionInterval : public FiniteTimeAction {
 public:
  static constexpr double kTolerance = 1e-4;

  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override = 0;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  float getElapsed() const { return static_cast<float>(elapsed_); }

 protected:
  // A negative duration counts as 0.
  bool initWithDuration(float duration);
  // The fraction step() passes to update(): 1 once done.
  float progress() const;

  double elapsed_ = 0;
};

// An action that acts at once: its first step calls update(1) and it is done.
class ActionInstant : public FiniteTimeAction {
 public:
  ActionInstant* clone() const override = 0;
  ActionInstant* reverse() const override = 0;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }

 private:
  bool done_ = false;
};

}  // namespace engine
