#include "engine/scene/scheduler.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/main_queue.h"

namespace engine {

struct Scheduler::Timer {
  void* target = nullptr;
  std::string key;
  Callback fn;
  double interval = 0;
  double delay = 0;
  unsigned repeat = 0;
  unsigned runs = 0;
  double clock = 0;     // progress towards the next due time
  double sinceRun = 0;  // handed to the callback
  bool removed = false;
};

struct Scheduler::Update {
  void* target = nullptr;
  int priority = 0;
  uint64_t seq = 0;
  Callback fn;
  bool removed = false;
};

struct Scheduler::Target {
  bool paused = false;
  std::unordered_map<std::string, std::shared_ptr<Timer>> timers;
  std::shared_ptr<Update> update;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Target* Scheduler::findTarget(const void* target) {
  auto it = targets_.find(target);
  return it == targets_.end() ? nullptr : it->second.get();
}

const Scheduler::Target* Scheduler::findTarget(const void* target) const {
  auto it = targets_.find(target);
  return it == targets_.end() ? nullptr : it->second.get();
}

Scheduler::Target& Scheduler::targetFor(void* target, bool paused) {
  auto& slot = targets_[target];
  if (!slot) {
    slot = std::make_unique<Target>();
    slot->paused = paused;
  }
  return *slot;
}

bool Scheduler::paused(const void* target) const {
  const Target* t = findTarget(target);
  return t && t->paused;
}

void Scheduler::schedule(Callback fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
  if (!fn || !target) {
    log("[Scheduler] schedule of \"%s\" ignored: no callback or no target", key.c_str());
    return;
  }
  Target& rec = targetFor(target, paused);
  double iv = interval > 0 ? interval : 0;
  auto found = rec.timers.find(key);
  if (found != rec.timers.end()) {
    log("[Scheduler] \"%s\" is already scheduled; it keeps its timer and takes the interval %.4f", key.c_str(),
        iv);
    found->second->interval = iv;
    return;
  }
  auto t = std::make_shared<Timer>();
  t->target = target;
  t->key = key;
  t->fn = std::move(fn);
  t->interval = iv;
  t->delay = delay > 0 ? delay : 0;
  t->repeat = repeat;
  rec.timers.emplace(key, t);
  timers_.push_back(std::move(t));
}

void Scheduler::dropTimer(const std::shared_ptr<Timer>& t) {
  t->removed = true;
  if (Target* rec = findTarget(t->target)) {
    auto it = rec->timers.find(t->key);
    if (it != rec->timers.end() && it->second == t) rec->timers.erase(it);
  }
}

void Scheduler::dropUpdate(const std::shared_ptr<Update>& u) {
  u->removed = true;
  if (Target* rec = findTarget(u->target); rec && rec->update == u) rec->update.reset();
}

void Scheduler::forgetIfIdle(void* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  const Target& rec = *it->second;
  if (!rec.paused && rec.timers.empty() && !rec.update) targets_.erase(it);
}

void Scheduler::compact() {
  if (inPass_) return;  // the pass compacts when it ends
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->removed; }),
                timers_.end());
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& u) { return u->removed; }),
                 updates_.end());
}

void Scheduler::unschedule(const std::string& key, void* target) {
  Target* rec = findTarget(target);
  if (!rec) return;
  auto it = rec->timers.find(key);
  if (it == rec->timers.end()) return;
  std::shared_ptr<Timer> t = it->second;
  dropTimer(t);
  forgetIfIdle(target);
  compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  const Target* rec = findTarget(target);
  return rec && rec->timers.count(key) > 0;
}

void Scheduler::unscheduleAllForTarget(void* target) {
  Target* rec = findTarget(target);
  if (!rec) return;
  std::vector<std::shared_ptr<Timer>> timers;
  for (auto& [key, t] : rec->timers) timers.push_back(t);
  for (auto& t : timers) dropTimer(t);
  if (rec->update) dropUpdate(std::shared_ptr<Update>(rec->update));
  forgetIfIdle(target);
  compact();
}

void Scheduler::removeTarget(void* target) {
  unscheduleAllForTarget(target);
  targets_.erase(target);
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback fn) {
  if (!fn || !target) {
    log("[Scheduler] per-frame update ignored: no callback or no target");
    return;
  }
  Target& rec = targetFor(target, paused);
  if (rec.update) {
    if (rec.update->priority == priority) return;
    // A new priority moves the update to its new place, keeping its scheduling order among equals.
    rec.update->priority = priority;
    rec.update->fn = std::move(fn);
  } else {
    auto u = std::make_shared<Update>();
    u->target = target;
    u->priority = priority;
    u->seq = nextSeq_++;
    u->fn = std::move(fn);
    rec.update = u;
    updates_.push_back(u);
  }
  std::stable_sort(updates_.begin(), updates_.end(), [](const auto& l, const auto& r) {
    return l->priority != r->priority ? l->priority < r->priority : l->seq < r->seq;
  });
}

void Scheduler::unscheduleUpdate(void* target) {
  Target* rec = findTarget(target);
  if (!rec || !rec->update) return;
  dropUpdate(std::shared_ptr<Update>(rec->update));
  forgetIfIdle(target);
  compact();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
  const Target* rec = findTarget(target);
  return rec && rec->update;
}

void Scheduler::pauseTarget(void* target) {
  if (!target) return;
  targetFor(target, true).paused = true;
}

void Scheduler::resumeTarget(void* target) {
  Target* rec = findTarget(target);
  if (!rec) return;
  rec->paused = false;
  forgetIfIdle(target);
}

bool Scheduler::isTargetPaused(const void* target) const { return paused(target); }

size_t Scheduler::timerCount(const void* target) const {
  const Target* rec = findTarget(target);
  if (!rec) return 0;
  return rec->timers.size() + (rec->update ? 1 : 0);
}

void Scheduler::runOnMainThread(std::function<void()> fn) { MainThreadQueue::shared().post(std::move(fn)); }

void Scheduler::runTimer(const std::shared_ptr<Timer>& t, float dt) {
  t->clock += dt;
  t->sinceRun += dt;
  // Catch up on a large dt: one run per whole interval that fits, bounded by the repeat count.
  // Every-frame timers (interval within the tolerance) run once per frame.
  while (!t->removed && !paused(t->target)) {
    double due = t->runs == 0 && t->delay > 0 ? t->delay : t->interval;
    if (t->clock < due - kTolerance) break;
    if (due <= kTolerance)
      t->clock = 0;
    else
      t->clock -= due;
    ++t->runs;
    bool last = t->repeat != kRepeatForever && t->runs > t->repeat;
    // A finished timer is no longer pending when its callback runs, so the callback may schedule
    // its own key again.
    if (last) dropTimer(t);
    float sinceRun = static_cast<float>(t->sinceRun);
    t->sinceRun = 0;
    t->fn(sinceRun);
    if (last || t->interval <= kTolerance) break;
  }
  if (t->removed) forgetIfIdle(t->target);
}

void Scheduler::update(float dt) {
  // What is scheduled from here on waits for the next frame.
  std::vector<std::shared_ptr<Update>> updates = updates_;
  std::vector<std::shared_ptr<Timer>> timers = timers_;
  bool outer = !inPass_;
  inPass_ = true;
  for (const auto& u : updates) {
    if (u->removed || paused(u->target)) continue;
    Callback fn = u->fn;  // the update may replace or drop itself
    fn(dt);
  }
  for (const auto& t : timers) {
    if (t->removed || paused(t->target)) continue;
    runTimer(t, dt);
  }
  if (outer) {
    inPass_ = false;
    compact();
  }
  MainThreadQueue::shared().drain();
}

}  // namespace engine
