#include "engine/actions/action_interval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace engine {

namespace {

constexpr double kTol = ActionInterval::kTolerance;

bool endless(double duration) { return std::isinf(duration); }

template <class T>
T* finish(T* action, float duration) {
  action->setDuration(duration > 0 ? duration : 0);
  action->autorelease();
  return action;
}

std::nullptr_t noReverse(const char* kind) {
  log("[%s] has no reverse", kind);
  return nullptr;
}

uint8_t channel(float from, float to, float t) {
  float v = from + (to - from) * t;
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f)));
}

std::vector<FiniteTimeAction*> present(const std::vector<FiniteTimeAction*>& actions, const char* kind) {
  std::vector<FiniteTimeAction*> out;
  for (FiniteTimeAction* a : actions) {
    if (a)
      out.push_back(a);
    else
      log("[%s] a null action is left out", kind);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Sequence();
  double total = 0;
  for (FiniteTimeAction* a : present(actions, "Sequence")) {
    s->starts_.push_back(total);
    s->children_.emplace_back(a);
    total += a->getDuration();
  }
  s->total_ = total;
  return finish(s, static_cast<float>(total));
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  for (const auto& c : children_) copies.push_back(c->clone());
  return create(copies);
}

Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> back;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    FiniteTimeAction* r = (*it)->reverse();
    if (!r) return noReverse("Sequence");
    back.push_back(r);
  }
  return create(back);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = -1;
  currentRunning_ = false;
  lastPlayed_ = false;
  endlessClock_ = 0;
}

void Sequence::stop() {
  if (currentRunning_) {
    currentRunning_ = false;
    children_[static_cast<size_t>(current_)]->stop();
  }
  ActionInterval::stop();
}

void Sequence::step(float dt) {
  elapsed_ += dt;
  playTo(isDone() ? total_ : elapsed_);
}

void Sequence::update(float t) {
  if (endless(duration_)) return;  // an endless sequence has no time scale to follow
  playTo(static_cast<double>(t) * total_);
}

void Sequence::playTo(double now) {
  const int n = static_cast<int>(children_.size());
  if (n == 0 || !target_) return;
  const uint64_t run = runId();
  if (current_ < 0) {
    current_ = 0;
    currentRunning_ = true;
    endlessClock_ = 0;
    children_[0]->startWithTarget(target_);
    if (runId() != run) return;
  }
  for (;;) {
    FiniteTimeAction* c = children_[static_cast<size_t>(current_)].get();
    const double start = starts_[static_cast<size_t>(current_)];
    const double d = c->getDuration();
    const bool last = current_ + 1 == n;
    if (endless(d)) {
      // From the moment it was reached, the endless child takes the time as it comes.
      double give = now - start - endlessClock_;
      endlessClock_ += give;
      c->step(static_cast<float>(give));
      return;
    }
    if (!last && now >= start + d - kTol) {
      c->update(1);
      if (runId() != run) return;
      currentRunning_ = false;
      c->stop();
      if (runId() != run) return;
      ++current_;
      currentRunning_ = true;
      endlessClock_ = 0;
      children_[static_cast<size_t>(current_)]->startWithTarget(target_);
      if (runId() != run) return;
      continue;
    }
    if (d <= 0) {
      // No duration: one update when reached (an ease may come back to the same moment).
      if (last && !lastPlayed_ && now >= start - kTol) {
        lastPlayed_ = true;
        c->update(1);
      }
      return;
    }
    double local = (now - start) / d;
    if (current_ > 0 && local < 0) local = 0;
    c->update(static_cast<float>(local));
    return;
  }
}

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Spawn();
  double longest = 0;
  for (FiniteTimeAction* a : present(actions, "Spawn")) {
    s->children_.emplace_back(a);
    longest = std::max(longest, static_cast<double>(a->getDuration()));
  }
  s->finished_.assign(s->children_.size(), true);
  return finish(s, static_cast<float>(longest));
}

Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  for (const auto& c : children_) copies.push_back(c->clone());
  return create(copies);
}

Spawn* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> back;
  for (const auto& c : children_) {
    FiniteTimeAction* r = c->reverse();
    if (!r) return noReverse("Spawn");
    float gap = duration_ - c->getDuration();
    if (!endless(duration_) && gap > kTol) r = Sequence::create(DelayTime::create(gap), r);
    back.push_back(r);
  }
  return create(back);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  finished_.assign(children_.size(), false);
  const uint64_t run = runId();
  for (const auto& c : children_) {
    c->startWithTarget(target);
    if (runId() != run) return;
  }
}

void Spawn::stop() {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (finished_[i]) continue;
    finished_[i] = true;
    children_[i]->stop();
  }
  ActionInterval::stop();
}

void Spawn::step(float dt) {
  elapsed_ += dt;
  playTo(isDone() ? static_cast<double>(duration_) : elapsed_, dt);
}

void Spawn::update(float t) {
  if (endless(duration_)) return;
  playTo(static_cast<double>(t) * duration_, 0);
}

void Spawn::playTo(double now, float dt) {
  if (!target_) return;
  const uint64_t run = runId();
  const double total = duration_;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (finished_[i]) continue;
    FiniteTimeAction* c = children_[i].get();
    const double d = c->getDuration();
    if (endless(d)) {
      c->step(dt);
    } else if (d <= 0 || endless(total) || d < total - kTol) {
      // A child that ends before the group finishes at its own end.
      if (now >= d - kTol) {
        finished_[i] = true;
        c->update(1);
        if (runId() != run) return;
        c->stop();
      } else {
        c->update(static_cast<float>(now / d));
      }
    } else {
      c->update(static_cast<float>(now / d));
    }
    if (runId() != run) return;
  }
}

// ---------------------------------------------------------------- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  if (!action) {
    log("[Repeat] no action to repeat");
    return nullptr;
  }
  if (times == 0) {
    log("[Repeat] a count of 0 runs the action once");
    times = 1;
  }
  auto* r = new Repeat();
  r->inner_ = action;
  r->times_ = times;
  return finish(r, static_cast<float>(static_cast<double>(action->getDuration()) * times));
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
  FiniteTimeAction* back = inner_->reverse();
  return back ? create(back, times_) : noReverse("Repeat");
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  completed_ = 0;
  innerRunning_ = true;
  inner_->startWithTarget(target);
}

void Repeat::stop() {
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

void Repeat::step(float dt) {
  elapsed_ += dt;
  if (endless(duration_)) {
    if (innerRunning_) inner_->step(dt);
    return;
  }
  playTo(isDone() ? static_cast<double>(inner_->getDuration()) * times_ : elapsed_);
}

void Repeat::update(float t) {
  if (endless(duration_)) return;
  playTo(static_cast<double>(t) * inner_->getDuration() * times_);
}

bool Repeat::isDone() const {
  if (runsPerFrame()) return completed_ >= times_;
  return ActionInterval::isDone();
}

bool Repeat::runsPerFrame() const {
  const double d = inner_->getDuration();
  return d <= kTol && !endless(d);
}

void Repeat::playTo(double now) {
  if (!target_) return;
  const uint64_t run = runId();
  const double d = inner_->getDuration();
  // A run of no duration takes no time to reach, so nothing but the count would end the loop:
  // one run per call, and the count spreads over frames instead of holding one.
  const bool oneRun = runsPerFrame();
  for (unsigned runs = 0; completed_ < times_ && !(oneRun && runs == 1); ++runs) {
    const bool crossing = oneRun ? now >= -kTol : now >= (completed_ + 1.0) * d - kTol;
    if (!crossing) break;
    if (!innerRunning_) {
      innerRunning_ = true;
      inner_->startWithTarget(target_);
      if (runId() != run) return;
    }
    inner_->update(1);
    if (runId() != run) return;
    innerRunning_ = false;
    inner_->stop();
    if (runId() != run) return;
    ++completed_;
    if (completed_ < times_) {
      innerRunning_ = true;
      inner_->startWithTarget(target_);
      if (runId() != run) return;
    }
  }
  if (completed_ < times_ && !oneRun) {
    double local = (now - completed_ * d) / d;
    if (completed_ > 0 && local < 0) local = 0;
    inner_->update(static_cast<float>(local));
  }
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
  if (!action) {
    log("[RepeatForever] no action to repeat");
    return nullptr;
  }
  auto* r = new RepeatForever();
  r->inner_ = action;
  r->duration_ = std::numeric_limits<float>::infinity();
  r->autorelease();
  return r;
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
  FiniteTimeAction* back = inner_->reverse();
  return back ? create(back) : noReverse("RepeatForever");
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  cycle_ = 0;
  innerRunning_ = true;
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

void RepeatForever::step(float dt) {
  elapsed_ += dt;
  if (!target_) return;
  const uint64_t run = runId();
  FiniteTimeAction* in = inner_.get();
  const double d = in->getDuration();
  if (endless(d)) {
    in->step(dt);
    return;
  }
  auto restart = [&] {
    in->update(1);
    if (runId() != run) return false;
    innerRunning_ = false;
    in->stop();
    if (runId() != run) return false;
    innerRunning_ = true;
    in->startWithTarget(target_);
    return runId() == run;
  };
  if (d <= kTol) {
    // Nothing to spread over time: one run per frame.
    cycle_ = 0;
    restart();
    return;
  }
  cycle_ += dt;
  while (cycle_ >= d - kTol) {
    cycle_ -= d;  // the overshoot starts the next run; a slightly negative rest is kept as well
    if (!restart()) return;
  }
  in->update(static_cast<float>(std::clamp(cycle_ / d, 0.0, 1.0)));
}

// ---------------------------------------------------------------- DelayTime

DelayTime* DelayTime::create(float duration) { return finish(new DelayTime(), duration); }
DelayTime* DelayTime::clone() const { return create(duration_); }
DelayTime* DelayTime::reverse() const { return create(duration_); }

// ---------------------------------------------------------------- moves

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  auto* m = new MoveBy();
  m->delta_ = delta;
  return finish(m, duration);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
  if (!target_) return;
  // Whatever moved the node since the last update (another move, the game) carries the path.
  start_ += target_->getPosition() - previous_;
  Vec2 next = start_ + delta_ * t;
  target_->setPosition(next);
  previous_ = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  auto* m = new MoveTo();
  m->end_ = position;
  return finish(m, duration);
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }
MoveTo* MoveTo::reverse() const { return noReverse("MoveTo"); }

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  if (target) delta_ = end_ - target->getPosition();
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
  auto* b = new BezierBy();
  b->config_ = config;
  return finish(b, duration);
}

BezierBy* BezierBy::clone() const { return create(duration_, config_); }

BezierBy* BezierBy::reverse() const {
  // Back from the end: the control points in the other order, relative to the end.
  BezierConfig back{config_.control2 - config_.endPosition, config_.control1 - config_.endPosition,
                    -config_.endPosition};
  return create(duration_, back);
}

void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
  if (!target_) return;
  float u = 1 - t;
  Vec2 offset = config_.control1 * (3 * t * u * u) + config_.control2 * (3 * t * t * u) +
                config_.endPosition * (t * t * t);
  start_ += target_->getPosition() - previous_;
  Vec2 next = start_ + offset;
  target_->setPosition(next);
  previous_ = next;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
  auto* b = new BezierTo();
  b->absolute_ = config;
  return finish(b, duration);
}

BezierTo* BezierTo::clone() const { return create(duration_, absolute_); }
BezierTo* BezierTo::reverse() const { return noReverse("BezierTo"); }

void BezierTo::startWithTarget(Node* target) {
  BezierBy::startWithTarget(target);
  if (!target) return;
  Vec2 p = target->getPosition();
  config_ = {absolute_.control1 - p, absolute_.control2 - p, absolute_.endPosition - p};
}

// ---------------------------------------------------------------- scale and rotation

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  auto* s = new ScaleTo();
  s->endX_ = scaleX;
  s->endY_ = scaleY;
  return finish(s, duration);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }
ScaleTo* ScaleTo::reverse() const { return noReverse("ScaleTo"); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (!target_) return;
  target_->setScaleX(startX_ + (endX_ - startX_) * t);
  target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
  auto* s = new ScaleBy();
  s->factorX_ = factorX;
  s->factorY_ = factorY;
  return finish(s, duration);
}

ScaleBy* ScaleBy::clone() const { return create(duration_, factorX_, factorY_); }

ScaleBy* ScaleBy::reverse() const {
  if (factorX_ == 0 || factorY_ == 0) return noReverse("ScaleBy by 0");
  return create(duration_, 1 / factorX_, 1 / factorY_);
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  endX_ = startX_ * factorX_;
  endY_ = startY_ * factorY_;
}

RotateBy* RotateBy::create(float duration, float degrees) {
  auto* r = new RotateBy();
  r->degrees_ = degrees;
  return finish(r, duration);
}

RotateBy* RotateBy::clone() const { return create(duration_, degrees_); }
RotateBy* RotateBy::reverse() const { return create(duration_, -degrees_); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getRotation();
}

void RotateBy::update(float t) {
  if (target_) target_->setRotation(start_ + degrees_ * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
  auto* r = new RotateTo();
  r->end_ = degrees;
  return finish(r, duration);
}

RotateTo* RotateTo::clone() const { return create(duration_, end_); }
RotateTo* RotateTo::reverse() const { return noReverse("RotateTo"); }

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  float s = std::fmod(target->getRotation(), 360.f);
  if (s > 180)
    s -= 360;
  else if (s <= -180)
    s += 360;
  float diff = std::fmod(end_ - s, 360.f);
  if (diff >= 180)
    diff -= 360;
  else if (diff < -180)
    diff += 360;
  start_ = s;
  difference_ = diff;
}

void RotateTo::update(float t) {
  if (target_) target_->setRotation(start_ + difference_ * t);
}

// ---------------------------------------------------------------- opacity, colour, size

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* f = new FadeTo();
  f->end_ = opacity;
  return finish(f, duration);
}

FadeTo* FadeTo::clone() const { return create(duration_, end_); }
FadeTo* FadeTo::reverse() const { return noReverse("FadeTo"); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (target_) target_->setOpacity(channel(start_, end_, t));
}

FadeIn* FadeIn::create(float duration) {
  auto* f = new FadeIn();
  f->end_ = 255;
  return finish(f, duration);
}

FadeIn* FadeIn::clone() const { return create(duration_); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
  auto* f = new FadeOut();
  f->end_ = 0;
  return finish(f, duration);
}

FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
  return create(duration, Color3B{r, g, b});
}

TintTo* TintTo::create(float duration, const Color3B& color) {
  auto* a = new TintTo();
  a->end_ = color;
  return finish(a, duration);
}

TintTo* TintTo::clone() const { return create(duration_, end_); }
TintTo* TintTo::reverse() const { return noReverse("TintTo"); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getColor();
}

void TintTo::update(float t) {
  if (!target_) return;
  target_->setColor({channel(start_.r, end_.r, t), channel(start_.g, end_.g, t), channel(start_.b, end_.b, t)});
}

ResizeTo* ResizeTo::create(float duration, const Size& size) {
  auto* a = new ResizeTo();
  a->end_ = size;
  return finish(a, duration);
}

ResizeTo* ResizeTo::clone() const { return create(duration_, end_); }
ResizeTo* ResizeTo::reverse() const { return noReverse("ResizeTo"); }

void ResizeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getContentSize();
}

void ResizeTo::update(float t) {
  if (!target_) return;
  target_->setContentSize(
      {start_.width + (end_.width - start_.width) * t, start_.height + (end_.height - start_.height) * t});
}

// ---------------------------------------------------------------- percentage

namespace {

PercentageTarget* percentageTarget(Node* target, const char* kind) {
  if (!target) return nullptr;
  auto* bar = dynamic_cast<PercentageTarget*>(target);
  if (!bar) log("[%s] \"%s\" shows no percentage; nothing to do", kind, target->getName().c_str());
  return bar;
}

}  // namespace

ProgressTo* ProgressTo::create(float duration, float percentage) {
  auto* a = new ProgressTo();
  a->end_ = percentage;
  return finish(a, duration);
}

ProgressTo* ProgressTo::clone() const { return create(duration_, end_); }
ProgressTo* ProgressTo::reverse() const { return noReverse("ProgressTo"); }

void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  bar_ = percentageTarget(target, "ProgressTo");
  if (bar_) start_ = bar_->getPercentage();
}

void ProgressTo::update(float t) {
  if (target_ && bar_) bar_->setPercentage(start_ + (end_ - start_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
  auto* a = new ProgressFromTo();
  a->from_ = from;
  a->to_ = to;
  return finish(a, duration);
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

void ProgressFromTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  bar_ = percentageTarget(target, "ProgressFromTo");
}

void ProgressFromTo::update(float t) {
  if (target_ && bar_) bar_->setPercentage(from_ + (to_ - from_) * t);
}

// ---------------------------------------------------------------- ActionFloat

ActionFloat* ActionFloat::create(float duration, float from, float to, Callback fn) {
  auto* a = new ActionFloat();
  a->from_ = from;
  a->to_ = to;
  a->fn_ = std::move(fn);
  return finish(a, duration);
}

ActionFloat* ActionFloat::clone() const { return create(duration_, from_, to_, fn_); }
ActionFloat* ActionFloat::reverse() const { return create(duration_, to_, from_, fn_); }

void ActionFloat::update(float t) {
  if (fn_) fn_(from_ + (to_ - from_) * t);
}

// ---------------------------------------------------------------- TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
  if (!target || !action) {
    log("[TargetedAction] needs a node and an action");
    return nullptr;
  }
  auto* a = new TargetedAction();
  a->forced_ = target;
  a->inner_ = action;
  return finish(a, action->getDuration());
}

TargetedAction::~TargetedAction() = default;

TargetedAction* TargetedAction::clone() const { return create(forced_.get(), inner_->clone()); }

TargetedAction* TargetedAction::reverse() const {
  FiniteTimeAction* back = inner_->reverse();
  return back ? create(forced_.get(), back) : noReverse("TargetedAction");
}

Node* TargetedAction::getForcedTarget() const { return forced_.get(); }

void TargetedAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  innerRunning_ = true;
  inner_->startWithTarget(forced_.get());
}

void TargetedAction::stop() {
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

void TargetedAction::step(float dt) {
  if (!endless(inner_->getDuration())) {
    ActionInterval::step(dt);
    return;
  }
  elapsed_ += dt;
  if (innerRunning_) inner_->step(dt);
}

void TargetedAction::update(float t) {
  if (innerRunning_) inner_->update(t);
}

}  // namespace engine
