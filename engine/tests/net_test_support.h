#pragma once
// Frames for network and pool tests: a frame here is one drain of the main-thread queue on the
// test thread, which is where replies and completions arrive.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/base/main_queue.h"

namespace nettest {

// Runs frames until pred holds; gives up after maxMs of waiting (a hung transfer fails the
// test instead of hanging it).
inline bool runFramesUntil(const std::function<bool()>& pred, int maxMs = 15000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (true) {
    engine::MainThreadQueue::shared().drain();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Waits, without running a frame, until something is queued for the GL thread.
inline bool waitForQueuedWork(int maxMs = 15000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (engine::MainThreadQueue::shared().pending() == 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace nettest
