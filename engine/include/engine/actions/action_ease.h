#pragma once
// Eased actions: a wrapper that runs its inner interval action on a curve of time. The wrapper
// has the inner action's duration and calls inner->update(curve(t)).
#include "engine/actions/action.h"
#include "engine/actions/tween.h"
#include "engine/base/log.h"

namespace engine {

// The base of every ease; a subclass overrides update() to bend t. As it stands it passes t on
// unchanged.
class ActionEase : public ActionInterval {
 public:
  ActionInterval* getInnerAction() const { return inner_.get(); }
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  // Fails (with a log line) without an inner action.
  bool initWithAction(ActionInterval* inner);

  RefPtr<ActionInterval> inner_;
};

// One ease per curve of tween.h. The curves with a rate (the polynomial power of EaseIn,
// EaseOut and EaseInOut, the period of the elastic ones) take it at creation; the elastic period
// defaults to tween::kElasticPeriod.
template <tween::Curve C>
class EaseCurve final : public ActionEase {
 public:
  static EaseCurve* create(ActionInterval* inner)
    requires(!tween::takesRate(C))
  {
    return make(inner, 0);
  }
  static EaseCurve* create(ActionInterval* inner, float rate)
    requires(tween::takesRate(C))
  {
    return make(inner, rate);
  }
  static EaseCurve* create(ActionInterval* inner)
    requires(tween::isElastic(C))
  {
    return make(inner, tween::kElasticPeriod);
  }

  float getRate() const { return rate_; }
  EaseCurve* clone() const override { return make(inner_->clone(), rate_); }
  // The reversed inner action on the mirrored curve (in and out swapped).
  ActionEase* reverse() const override {
    ActionInterval* back = inner_->reverse();
    return back ? EaseCurve<tween::reversed(C)>::make(back, rate_) : nullptr;
  }
  void update(float t) override { inner_->update(tween::apply(C, t, rate_)); }

 private:
  template <tween::Curve>
  friend class EaseCurve;

  static EaseCurve* make(ActionInterval* inner, float rate) {
    auto* e = new EaseCurve();
    if (!e->initWithAction(inner)) {
      delete e;
      return nullptr;
    }
    if constexpr (tween::isElastic(C)) {
      if (!(rate > 0)) {
        log("[EaseElastic] period %.3f is not above 0; %.1f is used", static_cast<double>(rate),
            static_cast<double>(tween::kElasticPeriod));
        rate = tween::kElasticPeriod;
      }
    }
    e->rate_ = rate;
    e->autorelease();
    return e;
  }

  float rate_ = 0;
};

using EaseLinear = EaseCurve<tween::Curve::Linear>;
using EaseIn = EaseCurve<tween::Curve::In>;
using EaseOut = EaseCurve<tween::Curve::Out>;
using EaseInOut = EaseCurve<tween::Curve::InOut>;
using EaseSineIn = EaseCurve<tween::Curve::SineIn>;
using EaseSineOut = EaseCurve<tween::Curve::SineOut>;
using EaseSineInOut = EaseCurve<tween::Curve::SineInOut>;
using EaseQuadIn = EaseCurve<tween::Curve::QuadIn>;
using EaseQuadOut = EaseCurve<tween::Curve::QuadOut>;
using EaseQuadInOut = EaseCurve<tween::Curve::QuadInOut>;
using EaseCubicIn = EaseCurve<tween::Curve::CubicIn>;
using EaseCubicOut = EaseCurve<tween::Curve::CubicOut>;
using EaseCubicInOut = EaseCurve<tween::Curve::CubicInOut>;
using EaseQuartIn = EaseCurve<tween::Curve::QuartIn>;
using EaseQuartOut = EaseCurve<tween::Curve::QuartOut>;
using EaseQuartInOut = EaseCurve<tween::Curve::QuartInOut>;
using EaseQuintIn = EaseCurve<tween::Curve::QuintIn>;
using EaseQuintOut = EaseCurve<tween::Curve::QuintOut>;
using EaseQuintInOut = EaseCurve<tween::Curve::QuintInOut>;
using EaseExpoIn = EaseCurve<tween::Curve::ExpoIn>;
using EaseExpoOut = EaseCurve<tween::Curve::ExpoOut>;
using EaseExpoInOut = EaseCurve<tween::Curve::ExpoInOut>;
using EaseCircIn = EaseCurve<tween::Curve::CircIn>;
using EaseCircOut = EaseCurve<tween::Curve::CircOut>;
using EaseCircInOut = EaseCurve<tween::Curve::CircInOut>;
using EaseBackIn = EaseCurve<tween::Curve::BackIn>;
using EaseBackOut = EaseCurve<tween::Curve::BackOut>;
using EaseBackInOut = EaseCurve<tween::Curve::BackInOut>;
using EaseElasticIn = EaseCurve<tween::Curve::ElasticIn>;
using EaseElasticOut = EaseCurve<tween::Curve::ElasticOut>;
using EaseElasticInOut = EaseCurve<tween::Curve::ElasticInOut>;
using EaseBounceIn = EaseCurve<tween::Curve::BounceIn>;
using EaseBounceOut = EaseCurve<tween::Curve::BounceOut>;
using EaseBounceInOut = EaseCurve<tween::Curve::BounceInOut>;

}  // namespace engine
