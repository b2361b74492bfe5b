/*
 * Two independent touch detectors and the password dialog that one of them opens. Quick taps on an
 * armed node are counted, and the release of the last one needed shows the dialog; its save step
 * stores the flag that isEnabled() reads, after which the tap detector is no longer armed. The
 * swipe detector is a small state machine fed by touch events, and it runs a callback when the
 * shape is complete. Both live behind file-level raw pointers: the tap detector is deleted by its
 * node's exit callback, while nothing here deletes the swipe detector.
 */
#include "framework/ui/cheat/cheat_tool.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/events/event_dispatcher.h"
#include "engine/platform/settings_store.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "engine/ui/edit_box.h"
#include "framework/services/config/deployment.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/text_field.h"
#include "platform/stats.h"

namespace zorva {

namespace {

// The comparison is strict: a gap of exactly 0.3 s already breaks the burst.
constexpr double kBurstSeconds = 0.3;
// These are counted taps. The tap that starts a burst counts as 0, so from rest it takes eleven
// touches to reach 10.
constexpr int kTapsToOpen = 10;
constexpr size_t kPasswordLength = 8;
constexpr float kLegMin = 50;

EnableGuestureDetector* gTapDetector = nullptr;
CheatGuestureDetector* gSwipeDetector = nullptr;

// The touch handlers hold a raw pointer to their detector, so the listener must be off the
// dispatcher before the detector goes. Takes the member by reference and clears it, which makes a
// second call harmless; with no director left there is nothing to unregister from and the
// reference is just dropped.
void removeListener(engine::RefPtr<engine::TouchListener>& listener) {
  if (!listener) return;
  if (listener->isRegistered()) {
    if (auto* director = engine::Director::peekInstance()) director->getEventDispatcher()->removeListener(listener.get());
  }
  listener = nullptr;
}

FlatButton* makeDialogButton(engine::Node* parent, const std::string& text) {
  auto* button = make<FlatButton>(parent);
  if (!button) return nullptr;
  button->setContentSize({200, 88});
  button->setBackgroundColor(engine::Color4B(21, 101, 192, 255), engine::Color4B(30, 136, 229, 255));
  button->setText(text, 32);
  return button;
}

}  // namespace

// ---- password dialog

void CheatPasswordDialog::makeContent() {
  // The board has no parent yet; DialogBase::init() adds it to the dialog through content. When it
  // cannot be made, content stays unset and the dialog consists of the shade alone.
  auto* board = createBg({662, 350});
  if (!board) return;
  board->setPositionY(board->getPositionY() + 200);
  content = board;

  engine::Label* label = makeLabel(board, "Password:", 28, engine::Color4B(51, 51, 51, 255));
  if (label) {
    // Puts the label's left edge at 32 whatever its anchor: with anchor 0.5, width 100 and scale 1
    // the position is 50 + 32 = 82, and 82 - 50 = 32.
    label->setPositionX(label->getAnchorPoint().x * label->getContentSize().width * label->getScaleX() + 32);
    Align(label).topMargin(60);
  }

  field_ = make<TextField>(board, engine::Size(600, 60), 28.f);
  if (field_) {
    field_->setInputFlag(engine::ui::InputFlag::Password);
    if (label) Align(field_).belowLeft(label, 0, 0);
  }

  if (auto* cancel = makeDialogButton(board, "CANCEL")) {
    const engine::Vec2 a = cancel->getAnchorPoint();
    const engine::Size s = cancel->getContentSize();
    // Margins of 65 and 64 from the board's lower left corner to the button's edges. With a
    // centred anchor and the size 200 x 88 the position is (165, 108).
    cancel->setPosition(65 + a.x * s.width, 64 + a.y * s.height);
    cancel->setCallBack([this] { dismiss(); });
  }
  if (auto* save = makeDialogButton(board, "SAVE")) {
    Align(save).rightMargin(65);
    save->setPositionY(64 + save->getAnchorPoint().y * save->getContentSize().height);
    // The local variable save hides the method of the same name inside this block, so the call
    // needs this->.
    save->setCallBack([this] { this->save(); });
  }
}

void CheatPasswordDialog::save() {
  // The exit animation leaves the dialog alive for a moment; a second save during it would store
  // the flag and show the toast again.
  if (!field_ || isDismissing()) return;
  const std::string text = field_->getString();
  const std::string& password = deployment().cheatPassword;
  // Both lengths are checked, so a configured password of 6 characters matches nothing, not even
  // itself.
  if (text.size() != kPasswordLength || password.size() != kPasswordLength || text != password) return;
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  store->setBool(kCheatingKey, true);
  // Flushed before the toast asks for a restart, so the flag does not depend on a later write.
  store->flush();
  dismiss();
  Toast::show("Restart to enjoy!");
}

// ---- tap detector

EnableGuestureDetector* EnableGuestureDetector::current() { return gTapDetector; }

EnableGuestureDetector::~EnableGuestureDetector() { releaseListener(); }

void EnableGuestureDetector::releaseListener() { removeListener(listener_); }

void EnableGuestureDetector::startMonitor(engine::Node* node) {
  target_ = node;
  if (!node) return;
  // The old listener goes first; with two registered, one tap could be counted twice.
  releaseListener();
  listener_ = engine::TouchListener::create();
  listener_->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
  listener_->onTouchEnded = [this](engine::Touch*, engine::Event*) { onTouchEnded(); };
  node->getEventDispatcher()->addListener(listener_.get(), node);
}

// The size is the node's own, without its scale, while the centre goes through the node's
// transform. A 40 x 30 node gets a 100 x 80 rectangle, reaching 50 to each side of its centre and
// 40 above and below.
bool EnableGuestureDetector::hitTest(engine::Touch* touch) const {
  if (!target_ || !touch) return false;
  const engine::Size s = target_->getContentSize();
  const engine::Size size(std::max(s.width, 100.f), std::max(s.height, 80.f));
  const engine::Vec2 centre = target_->convertToWorldSpace({s.width / 2, s.height / 2});
  const engine::Rect rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
  return rect.containsPoint(touch->getLocation());
}

bool EnableGuestureDetector::onTouchBegan(engine::Touch* touch) {
  if (!target_) return false;
  const int64_t now = engine::clock::steadyNanos();
  // The first tap ever has no predecessor, so it can only start a burst.
  const bool quick = hasPreviousTap_ && static_cast<double>(now - previousTapNanos_) / 1e9 < kBurstSeconds;
  // The time is noted for slow and off-target taps as well, so such a tap resets the count but can
  // still be the predecessor of the next. Taps on target at 0, 0.2, 0.4 and 0.9 s leave the count
  // at 0, 1, 2 and 0.
  hasPreviousTap_ = true;
  previousTapNanos_ = now;
  if (quick && hitTest(touch)) {
    ++count_;
    return true;
  }
  count_ = 0;
  return false;
}

void EnableGuestureDetector::onTouchEnded() {
  engine::log("count = %d", count_);
  if (count_ < kTapsToOpen) return;
  // The burst is over once its dialog opens: further quick taps start counting afresh instead
  // of stacking one dialog per tap.
  count_ = 0;
  show<CheatPasswordDialog>(0.f);
}

// ---- check-mark detector

CheatGuestureDetector::CheatGuestureDetector(std::function<void()> callback) : callback_(std::move(callback)) {
  listener_ = engine::TouchListener::create();
  // onTouchBegan() accepts every touch in order to follow its moves, so with swallowing on, no
  // touch would get past this listener.
  listener_->setSwallowTouches(false);
  listener_->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
  listener_->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
  listener_->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
  engine::Director::getInstance()->getEventDispatcher()->addListener(listener_.get(), -1);
}

CheatGuestureDetector::~CheatGuestureDetector() { removeListener(listener_); }

// The detector has one state for all fingers: a second finger going down restarts the shape from
// its own position.
bool CheatGuestureDetector::onTouchBegan(engine::Touch* touch) {
  state_ = kStarted;
  const engine::Vec2 p = touch->getLocation();
  startX_ = p.x;
  startY_ = p.y;
  return true;
}

// Judges the direction of each step and measures a leg only where it ends. From (100, 300) down to
// (160, 240) is the first leg; a step up to (165, 250) finds 65 across and 50 down, enough to
// start the second leg there; a release at (220, 305) is 55 and 55 further, so the callback runs.
void CheatGuestureDetector::onTouchMoved(engine::Touch* touch) {
  const engine::Vec2 d = touch->getDelta();
  const engine::Vec2 p = touch->getLocation();
  switch (state_) {
    case kStarted:
      state_ = (d.x >= 0 && d.y <= 0) ? kFirstLeg : kBroken;
      break;
    case kFirstLeg:
      if (d.x < 0) {
        state_ = kBroken;
      } else if (d.y > 0) {
        // Measured after the first upward step, which already takes away from the depth: in a drop
        // of exactly 50, any step up leaves less than 50 and breaks the shape.
        if (p.x - startX_ >= kLegMin && startY_ - p.y >= kLegMin) {
          state_ = kSecondLeg;
          startX_ = p.x;
          startY_ = p.y;
        } else {
          state_ = kBroken;
        }
      }
      break;
    case kSecondLeg:
      if (d.x < 0 || d.y < 0) state_ = kBroken;
      break;
    // A broken shape stays broken until the next touch begins.
    default:
      break;
  }
}

void CheatGuestureDetector::onTouchEnded(engine::Touch* touch) {
  const engine::Vec2 p = touch->getLocation();
  if (state_ == kSecondLeg && p.x - startX_ >= kLegMin && p.y - startY_ >= kLegMin && callback_) callback_();
}

// ---- entry points

bool CheatTool::isEnabled() { return engine::SettingsStore::getInstance()->getBool(kCheatingKey, false); }

void CheatTool::detectEnableGuesture(engine::Node* node) {
  if (gTapDetector || !node || isEnabled()) return;
  auto* detector = new EnableGuestureDetector();
  gTapDetector = detector;
  detector->startMonitor(node);
  // The detector keeps a raw pointer to the node, so it is freed as the node leaves the scene. The
  // callback captures its own detector to compare with the current one.
  node->setOnExitCallback([detector] {
    // A node that enters and leaves again must not free a detector armed later elsewhere.
    if (gTapDetector != detector) return;
    // Cleared before the delete, so current() does not hand out a detector that is being
    // destroyed.
    gTapDetector = nullptr;
    delete detector;
  });
}

void CheatTool::startMonitor(const std::function<void()>& callback) {
  if (!gSwipeDetector) gSwipeDetector = new CheatGuestureDetector(callback);
  Stats::onEvent("Cheat_enabled");
}

CheatGuestureDetector* CheatTool::monitor() { return gSwipeDetector; }

}  // namespace zorva
