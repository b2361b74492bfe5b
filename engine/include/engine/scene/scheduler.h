#pragma once
// Timers and per-frame updates on the virtual frame clock, and the hand-off of functions to the GL
// thread. Targets are opaque pointers (nodes, and engine services such as the action manager);
// a node's timers are paused while it is not running.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
 public:
  using Callback = std::function<void(float)>;
  static constexpr unsigned kRepeatForever = UINT_MAX;
  // Due times are compared with this slack, so 30 frames of 1/60 s reach 0.5 s.
  static constexpr double kTolerance = 1e-4;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // A keyed timer. interval 0 runs every frame; repeat counts the runs after the first
  // (kRepeatForever: never ends); a delay above 0 sets the first run, otherwise the first run
  // comes after one interval. The callback receives the time since the previous run (or since
  // scheduling). `paused` applies when the target has no pause state yet.
  // A key already pending on the same target keeps its timer (callback and clock) and only
  // takes the new interval.
  void schedule(Callback fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                const std::string& key);
  void unschedule(const std::string& key, void* target);
  bool isScheduled(const std::string& key, const void* target) const;
  // Drops the target's timers and per-frame update; a paused target stays paused.
  void unscheduleAllForTarget(void* target);
  // Drops everything about the target, its pause state included (the target is going away).
  void removeTarget(void* target);

  // One call per frame with the frame's dt, lower priorities first, equal ones in scheduling
  // order. Scheduling again on the same target only changes the priority.
  void scheduleUpdate(void* target, int priority, bool paused, Callback fn);
  void unscheduleUpdate(void* target);
  bool isUpdateScheduled(const void* target) const;

  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(const void* target) const;

  // Keyed timers pending on the target, plus one for its per-frame update (tree dumps).
  size_t timerCount(const void* target) const;

  // Thread-safe; first in, first out; drained at the end of each update.
  void runOnMainThread(std::function<void()> fn);

  // One frame: per-frame updates, then keyed timers in scheduling order, then the main-thread
  // queue. Timers and updates added during the frame wait for the next one; removed ones never
  // run again.
  void update(float dt);

 private:
  struct Timer;
  struct Update;
  struct Target;

  Target* findTarget(const void* target);
  const Target* findTarget(const void* target) const;
  Target& targetFor(void* target, bool paused);
  bool paused(const void* target) const;
  void dropTimer(const std::shared_ptr<Timer>& t);
  void dropUpdate(const std::shared_ptr<Update>& u);
  void forgetIfIdle(void* target);
  void compact();
  void runTimer(const std::shared_ptr<Timer>& t, float dt);

  std::vector<std::shared_ptr<Timer>> timers_;    // scheduling order
  std::vector<std::shared_ptr<Update>> updates_;  // (priority, scheduling order)
  std::unordered_map<const void*, std::unique_ptr<Target>> targets_;
  uint64_t nextSeq_ = 1;
  bool inPass_ = false;
};

}  // namespace engine
