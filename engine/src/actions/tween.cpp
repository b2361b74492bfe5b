#include "engine/actions/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::tween {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float power(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

float polyIn(float t, int n) { return power(t, n); }
float polyOut(float t, int n) { return 1 - power(1 - t, n); }
float polyInOut(float t, int n) {
  return t < 0.5f ? power(2.f, n - 1) * power(t, n) : 1 - power(-2 * t + 2, n) / 2;
}

// Fed by another curve, t may leave [0, 1]; a negative radicand would turn positions into NaN.
float root(float x) { return std::sqrt(std::max(0.f, x)); }

float period(float p) { return p > 0 ? p : kElasticPeriod; }

}  // namespace

float linear(float t) { return t; }

float easeIn(float t, float rate) { return std::pow(t, rate); }
float easeOut(float t, float rate) { return std::pow(t, 1 / rate); }
float easeInOut(float t, float rate) {
  t *= 2;
  return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
}

float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float quadIn(float t) { return polyIn(t, 2); }
float quadOut(float t) { return polyOut(t, 2); }
float quadInOut(float t) { return polyInOut(t, 2); }
float cubicIn(float t) { return polyIn(t, 3); }
float cubicOut(float t) { return polyOut(t, 3); }
float cubicInOut(float t) { return polyInOut(t, 3); }
float quartIn(float t) { return polyIn(t, 4); }
float quartOut(float t) { return polyOut(t, 4); }
float quartInOut(float t) { return polyInOut(t, 4); }
float quintIn(float t) { return polyIn(t, 5); }
float quintOut(float t) { return polyOut(t, 5); }
float quintInOut(float t) { return polyInOut(t, 5); }

float expoIn(float t) { return t == 0 ? 0 : std::pow(2.f, 10 * t - 10); }
float expoOut(float t) { return t == 1 ? 1 : 1 - std::pow(2.f, -10 * t); }
float expoInOut(float t) {
  if (t == 0 || t == 1) return t;
  return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
}

float circIn(float t) { return 1 - root(1 - t * t); }
float circOut(float t) { return root(1 - (t - 1) * (t - 1)); }
float circInOut(float t) {
  return t < 0.5f ? (1 - root(1 - 4 * t * t)) / 2 : (root(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
}

float backIn(float t) {
  const float s = kBackOvershoot;
  return t * t * ((s + 1) * t - s);
}
float backOut(float t) {
  const float s = kBackOvershoot;
  float u = t - 1;
  return 1 + u * u * ((s + 1) * u + s);
}
float backInOut(float t) {
  const float s = kBackOvershoot * 1.525f;
  float u = 2 * t;
  if (u < 1) return u * u * ((s + 1) * u - s) / 2;
  u -= 2;
  return (u * u * ((s + 1) * u + s) + 2) / 2;
}

float elasticIn(float t, float p) {
  if (t == 0 || t == 1) return t;
  p = period(p);
  float u = t - 1;
  return -std::pow(2.f, 10 * u) * std::sin((u - p / 4) * 2 * kPi / p);
}
float elasticOut(float t, float p) {
  if (t == 0 || t == 1) return t;
  p = period(p);
  return std::pow(2.f, -10 * t) * std::sin((t - p / 4) * 2 * kPi / p) + 1;
}
float elasticInOut(float t, float p) {
  if (t == 0 || t == 1) return t;
  p = period(p);
  float u = 2 * t - 1;
  float wave = std::sin((u - p / 4) * 2 * kPi / p);
  return u < 0 ? -0.5f * std::pow(2.f, 10 * u) * wave : 0.5f * std::pow(2.f, -10 * u) * wave + 1;
}

float bounceOut(float t) {
  constexpr float k = 7.5625f, d = 2.75f;
  if (t < 1 / d) return k * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return k * t * t + 0.984375f;
}
float bounceIn(float t) { return 1 - bounceOut(1 - t); }
float bounceInOut(float t) {
  return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
}

float apply(Curve c, float t, float rate) {
  switch (c) {
    case Curve::Linear: return linear(t);
    case Curve::In: return easeIn(t, rate);
    case Curve::Out: return easeOut(t, rate);
    case Curve::InOut: return easeInOut(t, rate);
    case Curve::SineIn: return sineIn(t);
    case Curve::SineOut: return sineOut(t);
    case Curve::SineInOut: return sineInOut(t);
    case Curve::QuadIn: return quadIn(t);
    case Curve::QuadOut: return quadOut(t);
    case Curve::QuadInOut: return quadInOut(t);
    case Curve::CubicIn: return cubicIn(t);
    case Curve::CubicOut: return cubicOut(t);
    case Curve::CubicInOut: return cubicInOut(t);
    case Curve::QuartIn: return quartIn(t);
    case Curve::QuartOut: return quartOut(t);
    case Curve::QuartInOut: return quartInOut(t);
    case Curve::QuintIn: return quintIn(t);
    case Curve::QuintOut: return quintOut(t);
    case Curve::QuintInOut: return quintInOut(t);
    case Curve::ExpoIn: return expoIn(t);
    case Curve::ExpoOut: return expoOut(t);
    case Curve::ExpoInOut: return expoInOut(t);
    case Curve::CircIn: return circIn(t);
    case Curve::CircOut: return circOut(t);
    case Curve::CircInOut: return circInOut(t);
    case Curve::BackIn: return backIn(t);
    case Curve::BackOut: return backOut(t);
    case Curve::BackInOut: return backInOut(t);
    case Curve::ElasticIn: return elasticIn(t, rate);
    case Curve::ElasticOut: return elasticOut(t, rate);
    case Curve::ElasticInOut: return elasticInOut(t, rate);
    case Curve::BounceIn: return bounceIn(t);
    case Curve::BounceOut: return bounceOut(t);
    case Curve::BounceInOut: return bounceInOut(t);
  }
  return t;
}

}  // namespace engine::tween
