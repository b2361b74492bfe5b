#include "engine/actions/action_instant.h"

#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace engine {

namespace {

template <class T>
T* made(T* action) {
  action->autorelease();
  return action;
}

}  // namespace

CallFunc* CallFunc::create(std::function<void()> fn) {
  auto* a = new CallFunc();
  a->fn_ = std::move(fn);
  return made(a);
}

CallFunc* CallFunc::clone() const { return create(fn_); }
CallFunc* CallFunc::reverse() const { return clone(); }

void CallFunc::update(float t) {
  (void)t;
  if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  auto* a = new CallFuncN();
  a->fn_ = std::move(fn);
  return made(a);
}

CallFuncN* CallFuncN::clone() const { return create(fn_); }
CallFuncN* CallFuncN::reverse() const { return clone(); }

void CallFuncN::update(float t) {
  (void)t;
  if (fn_) fn_(target_);
}

Place* Place::create(const Vec2& position) {
  auto* a = new Place();
  a->position_ = position;
  return made(a);
}

Place* Place::clone() const { return create(position_); }
Place* Place::reverse() const { return clone(); }

void Place::update(float t) {
  (void)t;
  if (target_) target_->setPosition(position_);
}

Show* Show::create() { return made(new Show()); }
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

void Show::update(float t) {
  (void)t;
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return made(new Hide()); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

void Hide::update(float t) {
  (void)t;
  if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return made(new ToggleVisibility()); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

void ToggleVisibility::update(float t) {
  (void)t;
  if (target_) target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
  auto* a = new RemoveSelf();
  a->cleanup_ = cleanup;
  return made(a);
}

RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }
RemoveSelf* RemoveSelf::reverse() const { return clone(); }

void RemoveSelf::update(float t) {
  (void)t;
  // With cleanup this action is stopped inside the call; nothing of it is used afterwards.
  if (Node* target = target_) target->removeFromParentAndCleanup(cleanup_);
}

namespace {

FlipTarget* flipTarget(Node* target, const char* kind) {
  if (!target) return nullptr;
  auto* f = dynamic_cast<FlipTarget*>(target);
  if (!f) log("[%s] \"%s\" cannot be flipped; nothing to do", kind, target->getName().c_str());
  return f;
}

}  // namespace

FlipX* FlipX::create(bool flipped) {
  auto* a = new FlipX();
  a->flipped_ = flipped;
  return made(a);
}

FlipX* FlipX::clone() const { return create(flipped_); }
FlipX* FlipX::reverse() const { return create(!flipped_); }

void FlipX::update(float t) {
  (void)t;
  if (FlipTarget* f = flipTarget(target_, "FlipX")) f->setFlippedX(flipped_);
}

FlipY* FlipY::create(bool flipped) {
  auto* a = new FlipY();
  a->flipped_ = flipped;
  return made(a);
}

FlipY* FlipY::clone() const { return create(flipped_); }
FlipY* FlipY::reverse() const { return create(!flipped_); }

void FlipY::update(float t) {
  (void)t;
  if (FlipTarget* f = flipTarget(target_, "FlipY")) f->setFlippedY(flipped_);
}

}  // namespace engine
