#pragma once
// The cheat tool: a burst of quick taps on a chosen node opens a password dialog that switches
// on the stored flag "cheating", and a check-mark swipe anywhere on the screen can run a
// callback. Nothing in the game arms either. At most one detector of each kind exists; the tap
// detector is freed when its node leaves the scene, the swipe detector lives for the process.
//
// The password is the deployment's "cheat_password" and never reaches the log.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/ref.h"
#include "engine/events/event.h"
#include "engine/events/event_listener.h"
#include "engine/events/touch.h"
#include "engine/math/geometry.h"
#include "engine/scene/node.h"
#include "framework/ui/dialog/dialog_base.h"

namespace zorva {

class TextField;

// The key of the stored flag in the engine's key-value settings store.
constexpr const char* kCheatingKey = "cheating";

class CheatPasswordDialog : public DialogBase {
 public:
  std::string typeName() const override { return "CheatPasswordDialog"; }
  // A board with "Password:", a hidden-text field, "CANCEL" (dismisses) and "SAVE".
  void makeContent() override;
  // "SAVE": the right password (8 characters, exact case) stores the flag, dismisses the dialog
  // and shows a toast; any other text changes nothing.
  void save();

  TextField* getField() const { return field_; }

 private:
  TextField* field_ = nullptr;  // a child of the content
};

// Taps on the target: each one that follows the previous tap within 0.3 s and lands on the
// target counts; any other tap starts a new burst. Ten counted taps open the password dialog
// on the release of the last one.
class EnableGuestureDetector {
 public:
  static EnableGuestureDetector* current();

  ~EnableGuestureDetector();
  void startMonitor(engine::Node* node);
  // A rectangle of the target's size (at least 100 x 80) centred on its world centre, taken
  // now, holds the touch's location.
  bool hitTest(engine::Touch* touch) const;

  int getCount() const { return count_; }

 private:
  friend class CheatTool;
  bool onTouchBegan(engine::Touch* touch);
  void onTouchEnded();
  void releaseListener();

  engine::Node* target_ = nullptr;  // not retained
  int count_ = 0;
  bool hasPreviousTap_ = false;
  int64_t previousTapNanos_ = 0;  // monotonic clock
  engine::RefPtr<engine::TouchListener> listener_;
};

// A check mark drawn with one finger (y up): right and down by at least 50 on both axes, then
// right and up by at least 50 on both axes, never moving left. Listens ahead of every node
// (fixed priority -1) and takes no touch away from anyone.
class CheatGuestureDetector {
 public:
  enum State { kStarted = 0, kFirstLeg = 1, kSecondLeg = 2, kBroken = 3 };

  explicit CheatGuestureDetector(std::function<void()> callback);
  ~CheatGuestureDetector();
  CheatGuestureDetector(const CheatGuestureDetector&) = delete;
  CheatGuestureDetector& operator=(const CheatGuestureDetector&) = delete;

  int getState() const { return state_; }

 private:
  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);

  std::function<void()> callback_;
  int state_ = kStarted;
  float startX_ = 0, startY_ = 0;
  engine::RefPtr<engine::TouchListener> listener_;
};

class CheatTool {
 public:
  // The stored flag (false when never set).
  static bool isEnabled();
  // Arms the tap detector on the node; nothing when the flag is on or a detector exists.
  static void detectEnableGuesture(engine::Node* node);
  // Makes the swipe detector when none exists (a later call keeps the first callback) and
  // records "Cheat_enabled" on every call.
  static void startMonitor(const std::function<void()>& callback);
  static CheatGuestureDetector* monitor();
};

}  // namespace zorva
