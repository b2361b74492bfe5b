#pragma once
// Background queues for work that must stay off the GL thread (file work, unzips, the event
// service). Each queue has one worker: its tasks run one after another in enqueue order and
// never overlap; queues are independent of each other. A task's optional completion runs on the
// GL thread through the main-thread queue, after the task.
//
// Tasks must not touch nodes or other GL-thread state; they hand results back through their
// completion.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class TaskPool {
 public:
  enum class Queue { Io = 0, Network = 1, Other = 2 };
  // Threaded: each queue's worker runs its tasks. Manual (tests): tasks wait until runPending()
  // runs them on the calling thread, so a test decides exactly when background work happens.
  enum class Mode { Threaded, Manual };

  // Thread-safe.
  static TaskPool* getInstance();
  // Whether a pool exists, without starting one.
  static bool hasInstance();
  // Runs every task still queued (on the workers, or here in Manual mode), joins the workers and
  // frees the pool. Completions already handed to the GL thread still run at its next drain.
  // Ignored (with a log line) when called from a task, which cannot wait for itself.
  static void destroyInstance();

  // Any thread, tasks included.
  void enqueue(Queue queue, std::function<void()> task, std::function<void()> doneOnGLThread = {});

  // Switching to Manual waits for the running tasks to finish first; switching to Threaded hands
  // the waiting tasks to the workers.
  void setMode(Mode mode);
  Mode mode() const;
  // Manual mode: runs the tasks queued before the call, queue by queue in enqueue order, and
  // answers how many ran; tasks they enqueue wait for the next call. Threaded mode: 0.
  size_t runPending();
  // No task queued or running.
  bool isIdle() const;
  // Threaded mode: blocks until the pool is idle. Does nothing in Manual mode or when called
  // from a task (which would wait for itself).
  void waitIdle();

  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

 private:
  static constexpr size_t kQueues = 3;
  struct Entry {
    std::function<void()> task;
    std::function<void()> done;
  };
  struct Lane {
    std::deque<Entry> tasks;
    bool running = false;
    std::thread worker;
  };

  TaskPool() = default;
  ~TaskPool();
  void shutdown();
  void work(size_t lane);
  static void runEntry(Entry& entry);
  bool idleLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::array<Lane, kQueues> lanes_;
  Mode mode_ = Mode::Threaded;
  bool stopping_ = false;
};

}  // namespace engine
