#include "engine/base/main_queue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
  static MainThreadQueue* q = new MainThreadQueue();  // worker threads may post during exit
  return *q;
}

void MainThreadQueue::post(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(fn));
}

size_t MainThreadQueue::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(batch, queue_);
  }
  size_t n = 0;
  for (auto& fn : batch) {
    fn();
    ++n;
  }
  return n;
}

size_t MainThreadQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void MainThreadQueue::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
}

}  // namespace engine
