#pragma once
// A skeleton node: plays the animations of a skeleton file on numbered tracks and reports their
// events, starts, completions, interruptions and ends. Timing is exact; bones and pixels are
// not computed, and the node draws as one command.
//
// Timing, per frame while the node runs (its per-frame update is registered on enter and
// dropped on exit, so a node removed with cleanup and added again plays on):
// - every track's current entry advances by dt × the node's time scale × the entry's time
//   scale; a time scale of 0 freezes (nothing advances, fires or completes);
// - the events whose time lies in the stretch just crossed fire in time order: on an entry's
//   first advance from 0 inclusive, then from the previous time exclusive; a looping entry
//   fires them again in each loop;
// - a non-looping entry completes once, when its time reaches its duration, and then stays on
//   its track at that time; a looping entry completes each time its time reaches a multiple of
//   its duration; an entry of length 0 completes on its first advance (a looping one on each);
// - an entry queued with addAnimation takes over when the current one completes: the old one
//   ends, the new one starts, waits its delay and then plays the rest of the frame's time;
// - listeners are called synchronously inside the update. One may remove the node (it is kept
//   alive until the update returns) or set other animations; what it changes takes effect
//   at once, and entries it sets first advance in the next frame.
// Entries are reference counted: an entry that leaves its track stays valid until the end of
// the frame, so a listener or caller may read the entry it was handed.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "engine/scene/node.h"
#include "engine/skel/atlas.h"
#include "engine/skel/skeleton_data.h"

namespace engine::skel {

class TrackEntry : public Ref {
 public:
  int getTrackIndex() const { return track_; }
  const std::string& getAnimationName() const { return name_; }
  float getAnimationDuration() const { return duration_; }
  // Time played so far in the entry's own time (a looping entry counts every loop); 0 while it
  // waits for its delay; a completed non-looping entry stays at its duration.
  float getTrackTime() const { return static_cast<float>(time_); }
  bool getLoop() const { return loop_; }
  float getDelay() const { return delay_; }
  void setTimeScale(float scale) { timeScale_ = scale; }
  float getTimeScale() const { return timeScale_; }
  // Completed at least once.
  bool isComplete() const { return complete_; }

 private:
  friend class SkeletonAnimation;
  TrackEntry(int track, SkeletonData* data, const AnimationData* animation, bool loop, float delay);

  int track_;
  RefPtr<SkeletonData> data_;  // keeps the animation alive as long as the entry
  const AnimationData* animation_;
  std::string name_;
  float duration_;
  bool loop_;
  float delay_;
  float timeScale_ = 1;
  double delayLeft_;
  double time_ = 0;
  bool advanced_ = false;
  bool complete_ = false;
  bool held_ = false;  // a completed non-looping entry: stays, advances no more
};

class SkeletonAnimation : public Node {
 public:
  using EntryListener = std::function<void(TrackEntry*)>;
  using EventListener = std::function<void(TrackEntry*, Event*)>;

  // Autoreleased; nullptr with a log line when either file is missing or malformed.
  static SkeletonAnimation* create(const std::string& jsonFile, const std::string& atlasFile,
                                   float scale = 1);
  virtual bool initWithFiles(const std::string& jsonFile, const std::string& atlasFile, float scale);

  // Replaces what the track plays at once: the old entry is interrupted and ended (it does not
  // complete), queued entries are dropped, then the new one starts. nullptr with a log line for
  // an unknown animation or a negative track.
  TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  // On an empty track the entry starts at once, after `delay`; otherwise it is queued and takes
  // over when the entry before it completes, `delay` seconds later. Negative delays count as 0.
  TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
  // The entry playing on the track, or nullptr.
  TrackEntry* getCurrent(int track = 0) const;
  // Each track's entry ends; queued entries are dropped.
  void clearTracks();
  void clearTrack(int track);

  // Skins and attachments are state the node reports; unknown names are refused with a log
  // line and false.
  bool setSkin(const std::string& name);
  // "" before any skin was chosen.
  const std::string& getSkinName() const { return skin_; }
  // The attachment must be one the chosen skin or the default skin lists for the slot;
  // "" clears the slot.
  bool setAttachment(const std::string& slot, const std::string& attachment);
  // "" for an empty or unknown slot.
  std::string getAttachment(const std::string& slot) const;

  void setTimeScale(float scale) { timeScale_ = scale; }
  float getTimeScale() const { return timeScale_; }

  // One listener of each kind; setting one replaces the previous.
  void setCompletionListener(EntryListener fn) { onComplete_ = std::move(fn); }
  void setEventListener(EventListener fn) { onEvent_ = std::move(fn); }
  void setStartListener(EntryListener fn) { onStart_ = std::move(fn); }
  void setInterruptListener(EntryListener fn) { onInterrupt_ = std::move(fn); }
  void setEndListener(EntryListener fn) { onEnd_ = std::move(fn); }

  Atlas* getAtlas() const { return data_ ? data_->getAtlas() : nullptr; }
  SkeletonData* getSkeletonData() const { return data_.get(); }

  void update(float dt) override;
  void onEnter() override;
  void onExit() override;
  void cleanup() override;

  std::string typeName() const override { return "SkeletonAnimation"; }
  // file="…" skin="…" tracks="0:name 1:name"
  void describe(Describer& out) const override;
  // One "skeleton" command naming the skeleton file.
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;

 private:
  struct Track {
    RefPtr<TrackEntry> current;
    std::deque<RefPtr<TrackEntry>> queue;
    uint64_t touched = 0;  // the update during which a caller last changed the track
  };
  enum class Advance { Stopped, Spent, Completed };

  TrackEntry* makeEntry(int track, const std::string& name, bool loop, float delay, const char* op);
  void touch(Track& t);
  bool unchanged(int track, const TrackEntry* entry, uint64_t epoch) const;
  void advanceTrack(int track, double dt, uint64_t epoch);
  Advance advanceEntry(TrackEntry* e, double step, uint64_t epoch, double& overshoot);
  void takeNext(Track& t);
  void fire(const EntryListener& listener, TrackEntry* entry);
  void fireEvent(TrackEntry* entry, const EventKey& key);
  static void retire(RefPtr<TrackEntry>& entry);

  RefPtr<SkeletonData> data_;
  std::map<int, Track> tracks_;
  std::map<std::string, std::string> attachments_;  // slot -> shown attachment
  std::string skin_;
  float timeScale_ = 1;
  EntryListener onComplete_, onStart_, onInterrupt_, onEnd_;
  EventListener onEvent_;
  bool inUpdate_ = false;
  uint64_t serial_ = 0;  // counts updates
  uint64_t epoch_ = 0;   // counts exits and cleanups: an update in progress stops when it moves
};

}  // namespace engine::skel
