#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/scene/scheduler.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

// Distinct addresses serve as targets.
int targetA, targetB;
void* const A = &targetA;
void* const B = &targetB;

struct SchedulerTest : ::testing::Test {
  void SetUp() override {
    MainThreadQueue::shared().clear();
    logcap::clear();
  }
  void TearDown() override { MainThreadQueue::shared().clear(); }

  // Runs frames of dt; answers the frame numbers (1-based) at which `runs` grew.
  std::vector<int> framesWithRuns(int frames, const int& runs, float dt = kFrame) {
    std::vector<int> out;
    for (int f = 1; f <= frames; ++f) {
      int before = runs;
      s.update(dt);
      for (int i = before; i < runs; ++i) out.push_back(f);
    }
    return out;
  }

  Scheduler s;
};

struct TimingCase {
  const char* what;
  float interval;
  unsigned repeat;
  float delay;
  int frames;
  std::vector<int> expected;
};

TEST_F(SchedulerTest, TimersFireOnTheFrameTheirDueTimeIsReached) {
  const std::vector<TimingCase> cases = {
      {"0.5 s is reached after 30 frames of 1/60 s", 0.5f, 0, 0, 40, {30}},
      {"every frame", 0, 2, 0, 5, {1, 2, 3}},
      {"0.1 s repeated forever", 0.1f, Scheduler::kRepeatForever, 0, 20, {6, 12, 18}},
      {"repeat 2 means three runs", 0.25f, 2, 0, 60, {15, 30, 45}},
      {"delay sets the first run, then every interval", 0.5f, 2, 0.2f, 100, {12, 42, 72}},
      {"negative delay counts as none", 0.1f, 0, -1.f, 10, {6}},
      {"delay with an every-frame interval", 0, 2, 0.05f, 6, {3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scheduler fresh;
    int runs = 0;
    fresh.schedule([&](float) { ++runs; }, A, c.interval, c.repeat, c.delay, false, "k");
    std::vector<int> got;
    for (int f = 1; f <= c.frames; ++f) {
      int before = runs;
      fresh.update(kFrame);
      for (int i = before; i < runs; ++i) got.push_back(f);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(fresh.isScheduled("k", A), c.repeat == Scheduler::kRepeatForever);
  }
}

TEST_F(SchedulerTest, ALargeStepCatchesUpBoundedByTheRepeatCount) {
  std::vector<float> dts;
  s.schedule([&](float dt) { dts.push_back(dt); }, A, 0.1f, 3, 0, false, "bounded");
  int forever = 0;
  s.schedule([&](float) { ++forever; }, B, 0.1f, Scheduler::kRepeatForever, 0, false, "forever");
  int everyFrame = 0;
  s.schedule([&](float) { ++everyFrame; }, B, 0, Scheduler::kRepeatForever, 0, false, "frame");

  s.update(1.0f);
  ASSERT_EQ(dts.size(), 4u) << "one run and three repeats";
  EXPECT_FLOAT_EQ(dts[0], 1.0f) << "the first run gets the time since scheduling";
  EXPECT_FLOAT_EQ(dts[1], 0.f);
  EXPECT_FALSE(s.isScheduled("bounded", A));
  EXPECT_EQ(forever, 10);
  EXPECT_EQ(everyFrame, 1) << "an every-frame timer runs once per frame whatever the dt";

  s.update(0.35f);
  EXPECT_EQ(forever, 13);
  s.update(0.05f);
  EXPECT_EQ(forever, 14) << "the remainder of the previous step carries over";
}

TEST_F(SchedulerTest, CallbackGetsTheTimeSinceItsPreviousRun) {
  std::vector<float> dts;
  s.schedule([&](float dt) { dts.push_back(dt); }, A, 0.26f, 1, 0, false, "k");
  for (int i = 0; i < 40; ++i) s.update(kFrame);
  ASSERT_EQ(dts.size(), 2u);
  EXPECT_NEAR(dts[0], 16 * kFrame, 1e-5) << "first run on frame 16";
  EXPECT_NEAR(dts[1], 16 * kFrame, 1e-5) << "second run on frame 32";
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenKeyedTimersInSchedulingOrderThenTheQueue) {
  std::vector<std::string> order;
  int c, d;
  s.schedule([&](float) { order.push_back("timer B"); }, B, 0, 0, 0, false, "t1");
  s.schedule([&](float) { order.push_back("timer A"); }, A, 0, 0, 0, false, "t2");
  s.scheduleUpdate(A, 5, false, [&](float) { order.push_back("update 5"); });
  s.scheduleUpdate(B, 0, false, [&](float) { order.push_back("update 0 first"); });
  s.scheduleUpdate(&c, 0, false, [&](float) { order.push_back("update 0 second"); });
  s.scheduleUpdate(&d, INT_MIN, false, [&](float) { order.push_back("update lowest"); });
  MainThreadQueue::shared().post([&] { order.push_back("queue"); });
  s.update(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"update lowest", "update 0 first", "update 0 second", "update 5",
                                             "timer B", "timer A", "queue"}));
}

TEST_F(SchedulerTest, TimersAddedDuringThePassWaitAndRemovedOnesNeverRunAgain) {
  std::vector<std::string> order;
  s.schedule(
      [&](float) {
        order.push_back("first");
        s.schedule([&](float) { order.push_back("added"); }, B, 0, 0, 0, false, "added");
        s.unschedule("third", A);
      },
      A, 0, 0, 0, false, "first");
  s.schedule([&](float) { order.push_back("self"); s.unschedule("self", A); }, A, 0,
             Scheduler::kRepeatForever, 0, false, "self");
  s.schedule([&](float) { order.push_back("third"); }, A, 0, 0, 0, false, "third");
  s.scheduleUpdate(B, 0, false, [&](float) {
    order.push_back("update");
    s.scheduleUpdate(A, -1, false, [&](float) { order.push_back("late update"); });
  });

  s.update(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"update", "first", "self"}));
  order.clear();
  s.update(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"late update", "update", "added"}));
}

TEST_F(SchedulerTest, SchedulingAPendingKeyKeepsItsTimerAndTakesOnlyTheNewInterval) {
  std::vector<std::string> calls;
  s.schedule([&](float) { calls.push_back("original"); }, A, 0.5f, Scheduler::kRepeatForever, 0, false, "flip");
  for (int i = 0; i < 20; ++i) s.update(kFrame);
  s.schedule([&](float) { calls.push_back("replacement"); }, A, 0.4f, Scheduler::kRepeatForever, 0, false, "flip");
  EXPECT_TRUE(logcap::contains("\"flip\" is already scheduled"));
  // The clock kept its 20 frames: the new 0.4 s interval is reached 4 frames later.
  std::vector<int> frames;
  for (int f = 1; f <= 30; ++f) {
    size_t before = calls.size();
    s.update(kFrame);
    if (calls.size() > before) frames.push_back(f);
  }
  EXPECT_EQ(frames, (std::vector<int>{4, 28}));
  for (const auto& c : calls) EXPECT_EQ(c, "original");

  // The same key on another target is a timer of its own.
  int other = 0;
  s.schedule([&](float) { ++other; }, B, 0, 0, 0, false, "flip");
  s.update(kFrame);
  EXPECT_EQ(other, 1);
}

TEST_F(SchedulerTest, AFiredOneShotMayScheduleItsOwnKeyAgain) {
  int runs = 0;
  std::function<void(float)> again = [&](float) {
    ++runs;
    EXPECT_FALSE(s.isScheduled("retry", A)) << "no longer pending while its callback runs";
    if (runs < 3) s.schedule(again, A, 0, 0, 1.0f, false, "retry");
  };
  s.schedule(again, A, 0, 0, 1.0f, false, "retry");
  auto frames = framesWithRuns(200, runs);
  EXPECT_EQ(frames, (std::vector<int>{60, 120, 180}));
  EXPECT_FALSE(logcap::contains("already scheduled"));
}

TEST_F(SchedulerTest, PausedTargetsNeitherRunNorAdvance) {
  int a = 0, b = 0, u = 0;
  s.schedule([&](float) { ++a; }, A, 0.1f, Scheduler::kRepeatForever, 0, false, "a");
  s.schedule([&](float) { ++b; }, B, 0.1f, Scheduler::kRepeatForever, 0, false, "b");
  s.scheduleUpdate(A, 0, false, [&](float) { ++u; });
  for (int i = 0; i < 3; ++i) s.update(kFrame);
  s.pauseTarget(A);
  EXPECT_TRUE(s.isTargetPaused(A));
  for (int i = 0; i < 30; ++i) s.update(kFrame);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(u, 3);
  EXPECT_EQ(b, 5);
  s.resumeTarget(A);
  for (int i = 0; i < 3; ++i) s.update(kFrame);
  EXPECT_EQ(a, 1) << "3 frames before the pause and 3 after make 0.1 s";
  EXPECT_EQ(u, 6);

  // A target that is paused keeps that state for timers scheduled later, whatever they ask.
  s.pauseTarget(B);
  int late = 0;
  s.schedule([&](float) { ++late; }, B, 0, 0, 0, false, "late");
  s.update(kFrame);
  EXPECT_EQ(late, 0);
  s.unscheduleAllForTarget(B);
  EXPECT_TRUE(s.isTargetPaused(B)) << "dropping timers keeps the pause";
  s.removeTarget(B);
  EXPECT_FALSE(s.isTargetPaused(B));
}

TEST_F(SchedulerTest, UnscheduleAllStopsTimersAndUpdateAndCountsAreReported) {
  int runs = 0;
  s.schedule([&](float) { ++runs; }, A, 0, Scheduler::kRepeatForever, 0, false, "x");
  s.schedule([&](float) { ++runs; }, A, 1, Scheduler::kRepeatForever, 0, false, "y");
  s.scheduleUpdate(A, 0, false, [&](float) { ++runs; });
  EXPECT_EQ(s.timerCount(A), 3u);
  EXPECT_TRUE(s.isUpdateScheduled(A));
  s.unscheduleAllForTarget(A);
  EXPECT_EQ(s.timerCount(A), 0u);
  s.update(kFrame);
  EXPECT_EQ(runs, 0);
}

TEST_F(SchedulerTest, MainThreadFunctionsQueuedWhileDrainingRunNextFrame) {
  std::vector<int> order;
  s.runOnMainThread([&] {
    order.push_back(1);
    s.runOnMainThread([&] { order.push_back(2); });
  });
  s.update(kFrame);
  EXPECT_EQ(order, (std::vector<int>{1}));
  s.update(kFrame);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
