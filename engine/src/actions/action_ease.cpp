#include "engine/actions/action_ease.h"

#include <cmath>

namespace engine {

bool ActionEase::initWithAction(ActionInterval* inner) {
  if (!inner) {
    log("[ActionEase] no action to ease");
    return false;
  }
  if (std::isinf(inner->getDuration())) log("[ActionEase] an endless action has no time to ease; it stays still");
  inner_ = inner;
  return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  inner_->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) { inner_->update(t); }

}  // namespace engine
