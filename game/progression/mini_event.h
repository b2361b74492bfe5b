#pragma once
// The mini events as the level-complete dialog meets them: the store of the running event and
// the hand-over of a level's collected event tiles to the chapter map. Events are configured by
// download; until an event has been loaded and admitted there is no active one, and every call
// here does what the Parts give for "no active event": the progress calls back at once and the
// dialog shows its continue button. GL thread only.
#include <functional>
#include <string>

namespace engine {
class Node;
}

class MiniEvent {
 public:
  virtual ~MiniEvent() = default;
  // State 1: the event runs.
  virtual bool isOngoing() const = 0;
  // Every stage done and the finish not shown before.
  virtual bool shouldShowEventFinish() const = 0;
  // A new node with the event's art and progress (holding "event_theme_img" and
  // "event_progress_bg"); null when it cannot be made.
  virtual engine::Node* getThemeNode() = 0;
  // The event's sound file of a slot: 0 board, 1 special match, 2 done show, 3 done collect.
  virtual std::string getSoundEffect(int slot) const = 0;
  // 0 not started, 1 ongoing, 2 ended.
  virtual void setState(int state) = 0;
  // The event's welcome is due on the chapter map (an event not started yet).
  virtual bool shouldShowEventWelcome() const { return false; }
  // The player starts the event from its welcome.
  virtual void start() {}
};

class MiniEventManager {
 public:
  static MiniEventManager* shared();

  // The event whose world range admits the current world and whose time is not up; null when
  // none is loaded.
  MiniEvent* getActiveEvent() const { return active_; }
  // The collected event tiles the chapter map animates into the event's progress when it next
  // opens; 0 clears them. Stored, so a kill before the map opens keeps them.
  void needGetInJigsaw(int count);
  int getInJigsawCount() const;
  // Adds count to the event's collected count, shows it in the holder's bar and calls done;
  // without an active event done is called at once.
  void updateProgress(engine::Node* holder, int count, const std::function<void()>& done);

 private:
  MiniEventManager() = default;
  MiniEvent* active_ = nullptr;
};
