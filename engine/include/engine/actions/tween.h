#pragma once
// Easing curves: each maps the time fraction t (0 at the start, 1 at the end) to the progress
// fraction. Every curve answers exactly 0 at t = 0 and 1 at t = 1; back and elastic curves leave
// [0, 1] in between. The same formulas drive the Ease actions (action_ease.h).
namespace engine::tween {

// The overshoot of the back curves; their in-out form uses kBackOvershoot * 1.525.
inline constexpr float kBackOvershoot = 1.70158f;
// The period of the elastic curves when none is given.
inline constexpr float kElasticPeriod = 0.3f;

float linear(float t);

// Polynomial ease of power rate: t^rate, t^(1/rate), and the two halves joined at 1/2.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);

float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float quartIn(float t);
float quartOut(float t);
float quartInOut(float t);
float quintIn(float t);
float quintOut(float t);
float quintInOut(float t);

float expoIn(float t);
float expoOut(float t);
float expoInOut(float t);

float circIn(float t);
float circOut(float t);
float circInOut(float t);

float backIn(float t);
float backOut(float t);
float backInOut(float t);

// A period of 0 or less falls back to kElasticPeriod (it would divide by zero).
float elasticIn(float t, float period = kElasticPeriod);
float elasticOut(float t, float period = kElasticPeriod);
float elasticInOut(float t, float period = kElasticPeriod);

float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);

// The curves by kind, for the Ease actions.
enum class Curve {
  Linear,
  In, Out, InOut,
  SineIn, SineOut, SineInOut,
  QuadIn, QuadOut, QuadInOut,
  CubicIn, CubicOut, CubicInOut,
  QuartIn, QuartOut, QuartInOut,
  QuintIn, QuintOut, QuintInOut,
  ExpoIn, ExpoOut, ExpoInOut,
  CircIn, CircOut, CircInOut,
  BackIn, BackOut, BackInOut,
  ElasticIn, ElasticOut, ElasticInOut,
  BounceIn, BounceOut, BounceInOut,
};

// rate: the power of In/Out/InOut, the period of the elastic curves; the others ignore it.
float apply(Curve curve, float t, float rate);

constexpr bool takesRate(Curve c) {
  return c == Curve::In || c == Curve::Out || c == Curve::InOut || c == Curve::ElasticIn ||
         c == Curve::ElasticOut || c == Curve::ElasticInOut;
}

constexpr bool isElastic(Curve c) {
  return c == Curve::ElasticIn || c == Curve::ElasticOut || c == Curve::ElasticInOut;
}

// In and out swapped: the curve that plays a reversed action back the same way.
constexpr Curve reversed(Curve c) {
  switch (c) {
    case Curve::In: return Curve::Out;
    case Curve::Out: return Curve::In;
    case Curve::SineIn: return Curve::SineOut;
    case Curve::SineOut: return Curve::SineIn;
    case Curve::QuadIn: return Curve::QuadOut;
    case Curve::QuadOut: return Curve::QuadIn;
    case Curve::CubicIn: return Curve::CubicOut;
    case Curve::CubicOut: return Curve::CubicIn;
    case Curve::QuartIn: return Curve::QuartOut;
    case Curve::QuartOut: return Curve::QuartIn;
    case Curve::QuintIn: return Curve::QuintOut;
    case Curve::QuintOut: return Curve::QuintIn;
    case Curve::ExpoIn: return Curve::ExpoOut;
    case Curve::ExpoOut: return Curve::ExpoIn;
    case Curve::CircIn: return Curve::CircOut;
    case Curve::CircOut: return Curve::CircIn;
    case Curve::BackIn: return Curve::BackOut;
    case Curve::BackOut: return Curve::BackIn;
    case Curve::ElasticIn: return Curve::ElasticOut;
    case Curve::ElasticOut: return Curve::ElasticIn;
    case Curve::BounceIn: return Curve::BounceOut;
    case Curve::BounceOut: return Curve::BounceIn;
    default: return c;  // linear and the in-out curves are their own reverse
  }
}

}  // namespace engine::tween
