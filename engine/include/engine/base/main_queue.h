#pragma once
// Functions handed to the GL thread from any thread (HTTP replies, downloads, task-pool
// completions, texture loads). The scheduler drains the queue once per frame, after the keyed
// timers; functions queued while it drains run in the next frame.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class MainThreadQueue {
 public:
  static MainThreadQueue& shared();

  // Thread-safe; first in, first out.
  void post(std::function<void()> fn);
  // Runs what was queued before the call; answers how many ran. GL thread only.
  size_t drain();
  size_t pending() const;
  // Drops everything queued (test reset).
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace engine
