#include "engine/concurrency/task_pool.h"

#include <exception>

#include "engine/base/log.h"
#include "engine/base/main_queue.h"

namespace engine {

namespace {

std::mutex g_instanceMutex;
TaskPool* g_instance = nullptr;

// How deep the current thread is inside tasks of the pool.
thread_local int t_taskDepth = 0;

}  // namespace

TaskPool* TaskPool::getInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance) g_instance = new TaskPool();
  return g_instance;
}

bool TaskPool::hasInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  return g_instance != nullptr;
}

void TaskPool::destroyInstance() {
  if (t_taskDepth > 0) {
    log("[TaskPool] destroyInstance called from a task, ignored");
    return;
  }
  TaskPool* pool = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    pool = g_instance;
  }
  if (!pool) return;
  // Still registered while it drains, so tasks that reach for the pool find this one.
  pool->shutdown();
  {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_instance = nullptr;
  }
  delete pool;
}

TaskPool::~TaskPool() { shutdown(); }

void TaskPool::shutdown() {
  std::array<std::thread, kQueues> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (size_t i = 0; i < kQueues; ++i) workers[i] = std::move(lanes_[i].worker);
  }
  wake_.notify_all();
  for (auto& w : workers)
    if (w.joinable()) w.join();
  // What is left (Manual mode, or tasks enqueued as the workers ended) runs here, in order.
  while (true) {
    Entry entry;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      size_t i = 0;
      while (i < kQueues && lanes_[i].tasks.empty()) ++i;
      if (i == kQueues) break;
      entry = std::move(lanes_[i].tasks.front());
      lanes_[i].tasks.pop_front();
    }
    runEntry(entry);
  }
  idle_.notify_all();
}

void TaskPool::enqueue(Queue queue, std::function<void()> task, std::function<void()> doneOnGLThread) {
  if (!task) return;
  size_t index = static_cast<size_t>(queue);
  if (index >= kQueues) index = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Lane& lane = lanes_[index];
    lane.tasks.push_back({std::move(task), std::move(doneOnGLThread)});
    if (mode_ == Mode::Threaded && !stopping_ && !lane.worker.joinable())
      lane.worker = std::thread([this, index] { work(index); });
  }
  wake_.notify_all();
}

void TaskPool::work(size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  Lane& lane = lanes_[index];
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || (mode_ == Mode::Threaded && !lane.tasks.empty()); });
    if (mode_ != Mode::Threaded || lane.tasks.empty()) {
      if (stopping_) return;
      continue;
    }
    Entry entry = std::move(lane.tasks.front());
    lane.tasks.pop_front();
    lane.running = true;
    lock.unlock();
    runEntry(entry);
    lock.lock();
    lane.running = false;
    idle_.notify_all();
  }
}

void TaskPool::runEntry(Entry& entry) {
  ++t_taskDepth;
  try {
    entry.task();
  } catch (const std::exception& e) {
    log("[TaskPool] a task failed: %s", e.what());
  } catch (...) {
    log("[TaskPool] a task failed");
  }
  --t_taskDepth;
  // The completion runs even after a failed task, so whoever waits for it is always told.
  if (entry.done) MainThreadQueue::shared().post(std::move(entry.done));
}

void TaskPool::setMode(Mode mode) {
  std::unique_lock<std::mutex> lock(mutex_);
  mode_ = mode;
  idle_.notify_all();  // a waitIdle() in progress returns in Manual mode
  if (mode == Mode::Manual) {
    if (t_taskDepth == 0) {
      idle_.wait(lock, [this] {
        for (const auto& l : lanes_)
          if (l.running) return false;
        return true;
      });
    }
    return;
  }
  for (size_t i = 0; i < kQueues; ++i) {
    Lane& lane = lanes_[i];
    if (!lane.tasks.empty() && !stopping_ && !lane.worker.joinable())
      lane.worker = std::thread([this, i] { work(i); });
  }
  lock.unlock();
  wake_.notify_all();
}

TaskPool::Mode TaskPool::mode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mode_;
}

size_t TaskPool::runPending() {
  std::array<size_t, kQueues> counts{};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mode_ != Mode::Manual) return 0;
    for (size_t i = 0; i < kQueues; ++i) counts[i] = lanes_[i].tasks.size();
  }
  size_t ran = 0;
  for (size_t i = 0; i < kQueues; ++i) {
    for (size_t n = 0; n < counts[i]; ++n) {
      Entry entry;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lanes_[i].tasks.empty()) break;
        entry = std::move(lanes_[i].tasks.front());
        lanes_[i].tasks.pop_front();
        lanes_[i].running = true;
      }
      runEntry(entry);
      ++ran;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        lanes_[i].running = false;
      }
      idle_.notify_all();
    }
  }
  return ran;
}

bool TaskPool::idleLocked() const {
  for (const auto& l : lanes_)
    if (l.running || !l.tasks.empty()) return false;
  return true;
}

bool TaskPool::isIdle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idleLocked();
}

void TaskPool::waitIdle() {
  if (t_taskDepth > 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (mode_ != Mode::Threaded) return;
  idle_.wait(lock, [this] { return idleLocked() || mode_ != Mode::Threaded; });
}

}  // namespace engine
