#pragma once
// The easter egg: armed on a node (the settings popup's title), a run of taps on it opens a
// small dialog with the brand word and a motto. Only a tap outside the node breaks the run;
// there is no time limit between taps. At most one detector exists; it is freed when the armed
// node leaves the scene.
#include <string>

#include "engine/base/ref.h"
#include "engine/events/event.h"
#include "engine/events/event_listener.h"
#include "engine/events/touch.h"
#include "engine/math/geometry.h"
#include "engine/scene/node.h"
#include "framework/ui/dialog/dialog_base.h"

namespace zorva {

extern const char* const kEasterEggLogo;
// Two sentences with a line break between them.
extern const char* const kEasterEggPoem;

class EasterEggDialog : public DialogBase {
 public:
  std::string typeName() const override { return "EasterEggDialog"; }
  // A white board with the brand word, "PRODUCT", the motto and an underlined "BACK" button
  // that dismisses the dialog.
  void makeContent() override;
};

class EasterEggDetector {
 public:
  // The taps needed; set by the trigger before the detector starts.
  static int threshold;
  // The one detector, or null.
  static EasterEggDetector* current();

  ~EasterEggDetector();
  // Takes the node's hit rectangle once, in world space (at least 100 x 80, centred on the
  // node), and listens to touches with the node's place on screen.
  void startDetector(engine::Node* node);
  // Whether the hit rectangle holds the touch's location.
  bool detectTarget(engine::Touch* touch) const;

  int getCount() const { return count_; }
  engine::Rect getHitRect() const { return rect_; }

 private:
  friend class EasterEggTrigger;
  bool onTouchBegan(engine::Touch* touch);
  void onTouchEnded();
  void releaseListener();

  engine::Rect rect_;
  int count_ = 0;
  engine::Node* target_ = nullptr;  // not retained
  engine::RefPtr<engine::TouchListener> listener_;
};

class EasterEggTrigger {
 public:
  // Arms the easter egg on the node with that many taps; nothing when a detector exists. The
  // detector is freed when the node leaves the scene (its exit callback is replaced).
  static void startTrigger(engine::Node* node, int threshold);
};

}  // namespace zorva
