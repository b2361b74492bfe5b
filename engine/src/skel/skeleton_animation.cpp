#include "engine/skel/skeleton_animation.h"

#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/describer.h"

namespace engine::skel {

namespace {

// Times within this of each other count as equal, so 30 frames of 1/60 s reach 0.5 s.
constexpr double kTolerance = 1e-4;
// Bounds on the work of one update, whatever the data: loops of one entry, and entries that
// take over one another on one track.
constexpr double kMaxLoopsPerUpdate = 1000;
constexpr int kMaxTakeoversPerUpdate = 1000;

bool reached(double keyTime, double time) { return keyTime <= time + kTolerance; }

}  // namespace

// ---------------------------------------------------------------- TrackEntry

TrackEntry::TrackEntry(int track, SkeletonData* data, const AnimationData* animation, bool loop,
                       float delay)
    : track_(track),
      data_(data),
      animation_(animation),
      name_(animation->name),
      duration_(animation->duration),
      loop_(loop),
      delay_(std::isfinite(delay) && delay > 0 ? delay : 0),
      delayLeft_(delay_) {}

// ---------------------------------------------------------------- creation

SkeletonAnimation* SkeletonAnimation::create(const std::string& jsonFile, const std::string& atlasFile,
                                             float scale) {
  auto* node = new SkeletonAnimation();
  if (!node->initWithFiles(jsonFile, atlasFile, scale)) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

bool SkeletonAnimation::initWithFiles(const std::string& jsonFile, const std::string& atlasFile,
                                      float scale) {
  if (!Node::init()) return false;
  Atlas* atlas = Atlas::load(atlasFile);
  SkeletonData* data = atlas ? SkeletonData::load(jsonFile, atlas, scale) : nullptr;
  if (!data) {
    log("[SkeletonAnimation] no skeleton from \"%s\" and \"%s\"", jsonFile.c_str(), atlasFile.c_str());
    return false;
  }
  data_ = data;
  for (const auto& slot : data->slots()) attachments_[slot.name] = slot.attachment;
  return true;
}

// ---------------------------------------------------------------- tracks

TrackEntry* SkeletonAnimation::makeEntry(int track, const std::string& name, bool loop, float delay,
                                         const char* op) {
  if (!data_) return nullptr;
  if (track < 0) {
    log("[SkeletonAnimation] %s: no track %d", op, track);
    return nullptr;
  }
  const AnimationData* animation = data_->findAnimation(name);
  if (!animation) {
    log("[SkeletonAnimation] %s: \"%s\" has no animation \"%s\"", op, data_->getFile().c_str(), name.c_str());
    return nullptr;
  }
  auto* entry = new TrackEntry(track, data_.get(), animation, loop, delay);
  return entry;  // the caller adopts the reference
}

void SkeletonAnimation::touch(Track& t) {
  if (inUpdate_) t.touched = serial_;
}

void SkeletonAnimation::retire(RefPtr<TrackEntry>& entry) {
  if (!entry) return;
  entry->retain();
  entry->autorelease();
  entry.reset();
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
  TrackEntry* made = makeEntry(track, name, loop, 0, "setAnimation");
  if (!made) return nullptr;
  RefPtr<TrackEntry> entry(made);
  made->release();
  RefPtr<Node> hold(this);  // a listener below may remove the node
  Track& t = tracks_[track];
  touch(t);
  RefPtr<TrackEntry> old = std::move(t.current);
  t.current = entry;
  for (auto& q : t.queue) retire(q);
  t.queue.clear();
  if (old) {
    fire(onInterrupt_, old.get());
    fire(onEnd_, old.get());
    retire(old);
  }
  if (tracks_[track].current == entry) fire(onStart_, entry.get());
  // Valid to the end of the frame even when a listener replaced it already.
  entry->retain();
  entry->autorelease();
  return entry.get();
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
  TrackEntry* made = makeEntry(track, name, loop, delay, "addAnimation");
  if (!made) return nullptr;
  RefPtr<TrackEntry> entry(made);
  made->release();
  RefPtr<Node> hold(this);
  Track& t = tracks_[track];
  touch(t);
  if (!t.current && t.queue.empty()) {
    t.current = entry;
    fire(onStart_, entry.get());
  } else {
    t.queue.push_back(entry);
  }
  entry->retain();
  entry->autorelease();
  return entry.get();
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? nullptr : it->second.current.get();
}

void SkeletonAnimation::clearTrack(int track) {
  auto it = tracks_.find(track);
  if (it == tracks_.end()) return;
  RefPtr<Node> hold(this);
  Track& t = it->second;
  touch(t);
  for (auto& q : t.queue) retire(q);
  t.queue.clear();
  RefPtr<TrackEntry> old = std::move(t.current);
  if (old) {
    fire(onEnd_, old.get());
    retire(old);
  }
}

void SkeletonAnimation::clearTracks() {
  std::vector<int> indices;
  for (const auto& [i, t] : tracks_) indices.push_back(i);
  for (int i : indices) clearTrack(i);
}

// ---------------------------------------------------------------- skins and attachments

bool SkeletonAnimation::setSkin(const std::string& name) {
  if (!data_ || !data_->hasSkin(name)) {
    log("[SkeletonAnimation] setSkin: no skin \"%s\"", name.c_str());
    return false;
  }
  skin_ = name;
  return true;
}

bool SkeletonAnimation::setAttachment(const std::string& slot, const std::string& attachment) {
  auto it = attachments_.find(slot);
  if (it == attachments_.end()) {
    log("[SkeletonAnimation] setAttachment: no slot \"%s\"", slot.c_str());
    return false;
  }
  if (!attachment.empty() && !data_->skinHasAttachment(skin_, slot, attachment) &&
      !data_->skinHasAttachment(SkeletonData::kDefaultSkin, slot, attachment)) {
    log("[SkeletonAnimation] setAttachment: slot \"%s\" has no attachment \"%s\"", slot.c_str(),
        attachment.c_str());
    return false;
  }
  it->second = attachment;
  return true;
}

std::string SkeletonAnimation::getAttachment(const std::string& slot) const {
  auto it = attachments_.find(slot);
  return it == attachments_.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------- the update

void SkeletonAnimation::fire(const EntryListener& listener, TrackEntry* entry) {
  if (!listener) return;
  EntryListener fn = listener;  // the listener may replace itself
  RefPtr<TrackEntry> keep(entry);
  fn(entry);
}

void SkeletonAnimation::fireEvent(TrackEntry* entry, const EventKey& key) {
  if (!onEvent_) return;
  EventListener fn = onEvent_;
  RefPtr<TrackEntry> keep(entry);
  Event event{key.data, key.time, key.intValue, key.floatValue, key.stringValue};
  fn(entry, &event);
}

bool SkeletonAnimation::unchanged(int track, const TrackEntry* entry, uint64_t epoch) const {
  if (epoch_ != epoch) return false;
  auto it = tracks_.find(track);
  return it != tracks_.end() && it->second.touched != serial_ && it->second.current.get() == entry;
}

void SkeletonAnimation::update(float dt) {
  if (inUpdate_ || !data_) return;
  const double d = static_cast<double>(dt) * timeScale_;
  if (!(d > 0) || !std::isfinite(d)) return;
  RefPtr<Node> hold(this);  // a listener may remove the node
  inUpdate_ = true;
  ++serial_;
  const uint64_t epoch = epoch_;
  std::vector<int> indices;
  for (const auto& [i, t] : tracks_) indices.push_back(i);
  for (int i : indices) {
    if (epoch_ != epoch) break;
    advanceTrack(i, d, epoch);
  }
  inUpdate_ = false;
}

void SkeletonAnimation::takeNext(Track& t) {
  RefPtr<TrackEntry> old = std::move(t.current);
  t.current = t.queue.front();
  t.queue.pop_front();
  RefPtr<TrackEntry> next = t.current;
  const uint64_t epoch = epoch_;
  if (old) {
    fire(onEnd_, old.get());
    retire(old);
  }
  if (epoch_ == epoch && getCurrent(next->getTrackIndex()) == next.get()) fire(onStart_, next.get());
}

void SkeletonAnimation::advanceTrack(int index, double dt, uint64_t epoch) {
  double left = dt;  // track time still to spend in this update
  for (int takeovers = 0; takeovers <= kMaxTakeoversPerUpdate; ++takeovers) {
    auto it = tracks_.find(index);
    if (it == tracks_.end() || it->second.touched == serial_) return;
    Track& t = it->second;
    TrackEntry* e = t.current.get();
    if (!e) return;
    if (e->held_) {
      if (t.queue.empty()) return;
      takeNext(t);
      if (!unchanged(index, t.current.get(), epoch)) return;
      continue;
    }
    if (e->delayLeft_ > 0) {
      if (left + kTolerance < e->delayLeft_) {
        e->delayLeft_ -= left;
        return;
      }
      // What is left may be 0: the entry then makes its first advance, at 0, in this frame.
      left = std::max(0.0, left - e->delayLeft_);
      e->delayLeft_ = 0;
    }
    const double scale = e->timeScale_;
    const double step = left * scale;
    if (!(scale > 0) || !std::isfinite(step)) return;  // a frozen entry holds its track
    double overshoot = 0;
    if (advanceEntry(e, step, epoch, overshoot) != Advance::Completed) return;
    if (!unchanged(index, e, epoch)) return;
    auto& track = tracks_.find(index)->second;
    if (track.queue.empty()) return;
    left = overshoot / scale;
    takeNext(track);
    if (!unchanged(index, track.current.get(), epoch)) return;
  }
}

SkeletonAnimation::Advance SkeletonAnimation::advanceEntry(TrackEntry* e, double step, uint64_t epoch,
                                                           double& overshoot) {
  RefPtr<TrackEntry> keep(e);
  const int track = e->getTrackIndex();
  const double prev = e->time_;
  const double next = prev + step;
  const bool first = !e->advanced_;
  e->advanced_ = true;
  const double duration = e->duration_;
  const auto& keys = e->animation_->events;
  // On the first advance the window is closed at 0; afterwards it is half-open at its start.
  auto inWindow = [&](double at, double upTo) {
    return reached(at, upTo) && (first || !reached(at, prev));
  };

  if (!e->loop_ || duration <= 0) {
    const bool completes = reached(duration, next);
    const double upTo = completes ? duration : next;
    e->time_ = e->loop_ ? next : upTo;
    for (const auto& key : keys) {
      // Keys of a zero-length looping entry all sit at 0 and fire on every advance.
      if (!(e->loop_ || inWindow(key.time, upTo))) continue;
      fireEvent(e, key);
      if (!unchanged(track, e, epoch)) return Advance::Stopped;
    }
    if (!completes) return Advance::Spent;
    e->complete_ = true;
    if (!e->loop_) e->held_ = true;
    fire(onComplete_, e);
    if (!unchanged(track, e, epoch)) return Advance::Stopped;
    overshoot = e->loop_ ? step : std::max(0.0, next - duration);
    if (e->loop_ && tracks_.find(track)->second.queue.empty()) return Advance::Spent;
    return Advance::Completed;
  }

  // Looping: loop k covers [k·duration, (k+1)·duration]; its keys fire at k·duration + time,
  // its completion at (k+1)·duration.
  e->time_ = next;
  double firstLoop = first ? 0 : std::floor(std::max(0.0, prev - kTolerance) / duration);
  const double lastLoop = std::floor((next + kTolerance) / duration);
  if (lastLoop - firstLoop >= kMaxLoopsPerUpdate) {
    log("[SkeletonAnimation] \"%s\" loops %.0f times in one update; the first ones are skipped",
        e->name_.c_str(), lastLoop - firstLoop + 1);
    firstLoop = lastLoop - kMaxLoopsPerUpdate + 1;
  }
  for (double i = 0; firstLoop + i <= lastLoop && i < kMaxLoopsPerUpdate; ++i) {
    const double base = (firstLoop + i) * duration;
    for (const auto& key : keys) {
      if (!inWindow(base + key.time, next)) continue;
      fireEvent(e, key);
      if (!unchanged(track, e, epoch)) return Advance::Stopped;
    }
    const double end = base + duration;
    if (!inWindow(end, next)) continue;
    e->complete_ = true;
    fire(onComplete_, e);
    if (!unchanged(track, e, epoch)) return Advance::Stopped;
    if (!tracks_.find(track)->second.queue.empty()) {
      e->time_ = end;
      overshoot = std::max(0.0, next - end);
      return Advance::Completed;
    }
  }
  return Advance::Spent;
}

// ---------------------------------------------------------------- life cycle and drawing

void SkeletonAnimation::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void SkeletonAnimation::onExit() {
  ++epoch_;
  unscheduleUpdate();
  Node::onExit();
}

void SkeletonAnimation::cleanup() {
  ++epoch_;
  Node::cleanup();
}

void SkeletonAnimation::describe(Describer& out) const {
  Node::describe(out);
  if (!data_) return;
  out.text("file", data_->getFile());
  if (!skin_.empty()) out.text("skin", skin_);
  std::string tracks;
  for (const auto& [i, t] : tracks_) {
    if (!t.current) continue;
    if (!tracks.empty()) tracks += ' ';
    tracks += std::to_string(i) + ":" + t.current->getAnimationName();
  }
  if (!tracks.empty()) out.text("tracks", tracks);
}

void SkeletonAnimation::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)flags;
  if (!renderer) return;
  DrawCommand c;
  c.node = this;
  c.kind = "skeleton";
  c.transform = transform;
  c.opacity = getDisplayedOpacity();
  c.color = getDisplayedColor();
  c.globalZ = getGlobalZOrder();
  c.resource = data_ ? data_->getFile() : std::string();
  renderer->addCommand(c);
}

}  // namespace engine::skel
