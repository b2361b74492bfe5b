#include "engine/base/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace engine::clock {

namespace {
struct State {
  std::mutex mutex;
  bool isVirtual = false;
  int64_t wallBase = 0;
  double virtualElapsed = 0;  // virtual seconds since the base was set
  double frameTime = 0;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

double frameTime() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().frameTime;
}

int64_t wallMillis() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.isVirtual) return s.wallBase * 1000 + static_cast<int64_t>(s.virtualElapsed * 1000.0);
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t wallSeconds() {
  int64_t ms = wallMillis();
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

int64_t steadyNanos() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.isVirtual) return static_cast<int64_t>(s.virtualElapsed * 1e9);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void setWallBase(int64_t epochSeconds) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.isVirtual = true;
  s.wallBase = epochSeconds;
  s.virtualElapsed = 0;
}

void useRealClocks() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.isVirtual = false;
}

bool isVirtual() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().isVirtual;
}

void advance(double dt) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.frameTime += dt;
  s.virtualElapsed += dt;
}

void resetFrameTime() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().frameTime = 0;
}

}  // namespace engine::clock
