#include "game/play/level_timer.h"

#include <algorithm>

void LevelTimer::reset(int seconds) {
  remaining_ = total_ = static_cast<float>(std::max(0, seconds));
  percentage_ = 100;
  shaking_ = false;
}

LevelTimer::Tick LevelTimer::updateProgress(float dt) {
  remaining_ -= dt;
  if (remaining_ <= 0) {
    shaking_ = false;
    return Tick::TimeUp;
  }
  // A level without time has no share to show; its first frame is already time up.
  const float r = ratio();
  percentage_ = r * 100.f;
  if (r < 0.2f && !shaking_) {
    shaking_ = true;
    return Tick::LowTime;
  }
  return Tick::Counting;
}

void LevelTimer::revive() {
  remaining_ = total_;
  shaking_ = false;
}

float LevelTimer::winRunDown() const { return std::max(0.f, ratio()); }
