#include "engine/actions/action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
  target_ = target;
  ++runId_;
}

void Action::stop() {
  target_ = nullptr;
  ++runId_;
}

void Action::step(float dt) { (void)dt; }

void Action::update(float t) { (void)t; }

bool Action::isDone() const { return true; }

// ---------------------------------------------------------------- interval

bool ActionInterval::initWithDuration(float duration) {
  duration_ = duration > 0 ? duration : 0;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
}

bool ActionInterval::isDone() const { return elapsed_ >= static_cast<double>(duration_) - kTolerance; }

float ActionInterval::progress() const {
  if (isDone() || duration_ <= 0) return 1;
  return static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

void ActionInterval::step(float dt) {
  elapsed_ += dt;
  update(progress());
}

// ---------------------------------------------------------------- instant

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float dt) {
  (void)dt;
  // Done before the update, so an update that starts this action again leaves a fresh run.
  done_ = true;
  update(1);
}

}  // namespace engine
