#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/concurrency/task_pool.h"
#include "net_test_support.h"

using engine::MainThreadQueue;
using engine::TaskPool;
using Queue = TaskPool::Queue;

namespace {

class TaskPoolTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TaskPool::destroyInstance();
    MainThreadQueue::shared().clear();
  }
  TaskPool& pool() { return *TaskPool::getInstance(); }
};

TEST_F(TaskPoolTest, TasksOfAQueueRunInEnqueueOrderWithoutOverlapAndCompleteOnTheGLThread) {
  constexpr int kTasks = 200;
  std::mutex m;
  std::vector<int> ran, completed;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> ranOnCaller{false};
  std::vector<std::thread::id> completionThreads;
  const auto caller = std::this_thread::get_id();
  // Enqueued from two threads in turn, so the order is the order of the enqueue calls.
  for (int i = 0; i < kTasks; ++i) {
    auto task = [&, i] {
      if (inside.fetch_add(1) != 0) overlapped = true;
      if (std::this_thread::get_id() == caller) ranOnCaller = true;
      std::this_thread::yield();
      {
        std::lock_guard<std::mutex> lock(m);
        ran.push_back(i);
      }
      inside.fetch_sub(1);
    };
    auto done = [&, i] {
      completed.push_back(i);
      completionThreads.push_back(std::this_thread::get_id());
    };
    if (i % 2) {
      std::thread([&] { pool().enqueue(Queue::Io, task, done); }).join();
    } else {
      pool().enqueue(Queue::Io, task, done);
    }
  }
  pool().waitIdle();
  EXPECT_TRUE(pool().isIdle());
  EXPECT_TRUE(completed.empty()) << "completions wait for the frame";
  MainThreadQueue::shared().drain();

  std::vector<int> expected(kTasks);
  for (int i = 0; i < kTasks; ++i) expected[i] = i;
  EXPECT_EQ(ran, expected);
  EXPECT_EQ(completed, expected);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(ranOnCaller);
  for (auto id : completionThreads) EXPECT_EQ(id, caller);
}

TEST_F(TaskPoolTest, QueuesDoNotWaitForEachOther) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<bool> ioFinished{false};
  std::atomic<bool> otherRan{false};
  pool().enqueue(Queue::Io, [gate, &ioFinished] {
    gate.wait_for(std::chrono::seconds(20));
    ioFinished = true;
  });
  pool().enqueue(Queue::Other, [&] { otherRan = true; });
  ASSERT_TRUE(nettest::runFramesUntil([&] { return otherRan.load(); }));
  EXPECT_FALSE(ioFinished);
  EXPECT_FALSE(pool().isIdle());
  release.set_value();
  pool().waitIdle();
  EXPECT_TRUE(ioFinished);
}

TEST_F(TaskPoolTest, ManualModeRunsTasksOnlyWhenAskedOnTheCallingThread) {
  pool().setMode(TaskPool::Mode::Manual);
  std::vector<int> ran;
  int done = 0;
  std::thread::id where;
  pool().enqueue(Queue::Other, [&] { ran.push_back(3); });
  pool().enqueue(Queue::Io, [&] {
    ran.push_back(1);
    where = std::this_thread::get_id();
    pool().enqueue(Queue::Io, [&] { ran.push_back(4); }, [&] { ++done; });
  });
  pool().enqueue(Queue::Io, [&] { ran.push_back(2); }, [&] { ++done; });
  pool().waitIdle();  // does not run them
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(pool().isIdle());

  EXPECT_EQ(pool().runPending(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3})) << "queue by queue, each in enqueue order";
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_EQ(done, 0) << "completions wait for the frame";
  MainThreadQueue::shared().drain();
  EXPECT_EQ(done, 1);

  EXPECT_EQ(pool().runPending(), 1u) << "a task enqueued by a task waits for the next call";
  EXPECT_EQ(ran.back(), 4);
  EXPECT_TRUE(pool().isIdle());
  MainThreadQueue::shared().drain();
  EXPECT_EQ(done, 2);

  // Back to threads: waiting tasks go to the workers.
  pool().enqueue(Queue::Io, [&] { ran.push_back(5); });
  pool().setMode(TaskPool::Mode::Threaded);
  pool().waitIdle();
  EXPECT_EQ(ran.back(), 5);
  EXPECT_EQ(pool().runPending(), 0u);
}

TEST_F(TaskPoolTest, ShutdownRunsEveryQueuedTaskAndJoins) {
  for (auto mode : {TaskPool::Mode::Threaded, TaskPool::Mode::Manual}) {
    std::atomic<int> count{0};
    TaskPool::getInstance()->setMode(mode);
    for (int i = 0; i < 50; ++i) {
      TaskPool::getInstance()->enqueue(static_cast<Queue>(i % 3), [&count] {
        std::this_thread::yield();
        ++count;
      });
    }
    // A task may still reach the pool while it drains.
    TaskPool::getInstance()->enqueue(Queue::Io, [&count] {
      TaskPool::getInstance()->enqueue(Queue::Io, [&count] { ++count; });
    });
    TaskPool::destroyInstance();
    EXPECT_EQ(count.load(), 51);
  }
}

TEST_F(TaskPoolTest, AFailingTaskIsLoggedAndTheQueueGoesOn) {
  engine::logcap::clear();
  bool completed = false;
  std::atomic<bool> next{false};
  pool().enqueue(Queue::Io, [] { throw std::runtime_error("disk full"); }, [&] { completed = true; });
  pool().enqueue(Queue::Io, [&] {
    pool().waitIdle();  // from inside a task: returns instead of waiting for itself
    next = true;
  });
  pool().waitIdle();
  MainThreadQueue::shared().drain();
  EXPECT_TRUE(next);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(engine::logcap::contains("[TaskPool] a task failed: disk full"));
}

}  // namespace
