#pragma once
// Instant actions: calls and state changes that happen in the action's first step (inside a
// sequence, at the moment the sequence reaches them).
#include <functional>

#include "engine/actions/action.h"
#include "engine/actions/action_targets.h"
#include "engine/math/geometry.h"

namespace engine {

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  CallFunc* clone() const override;
  CallFunc* reverse() const override;  // the same call
  void update(float t) override;

 private:
  std::function<void()> fn_;
};

// The call receives the target.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);
  CallFuncN* clone() const override;
  CallFuncN* reverse() const override;
  void update(float t) override;

 private:
  std::function<void(Node*)> fn_;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  Place* clone() const override;
  Place* reverse() const override;
  void update(float t) override;

 private:
  Vec2 position_;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override;
  ActionInstant* reverse() const override;  // a Hide
  void update(float t) override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override;
  ActionInstant* reverse() const override;  // a Show
  void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create();
  ToggleVisibility* clone() const override;
  ToggleVisibility* reverse() const override;
  void update(float t) override;
};

// Removes the target from its parent; with cleanup its actions (this one included) stop.
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  RemoveSelf* clone() const override;
  RemoveSelf* reverse() const override;
  void update(float t) override;

 private:
  bool cleanup_ = true;
};

// Mirror a target that implements FlipTarget.
class FlipX : public ActionInstant {
 public:
  static FlipX* create(bool flipped);
  FlipX* clone() const override;
  FlipX* reverse() const override;  // the other way
  void update(float t) override;

 private:
  bool flipped_ = false;
};

class FlipY : public ActionInstant {
 public:
  static FlipY* create(bool flipped);
  FlipY* clone() const override;
  FlipY* reverse() const override;
  void update(float t) override;

 private:
  bool flipped_ = false;
};

}  // namespace engine
