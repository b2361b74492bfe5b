/*
 * Counts taps on an armed node and opens a small dialog when enough have come in a row. The
 * trigger stores the threshold, makes the one detector and lets it listen; a touch going down
 * changes the count, and its release compares the count with the threshold, shows the dialog and
 * records the event. The hit rectangle is taken once when the detector starts, so the node has to
 * be in its final place before it is armed. The node's exit callback deletes the detector, which
 * unregisters its listener on the way out.
 */
#include "framework/ui/cheat/easter_egg.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/events/event_dispatcher.h"
#include "engine/render/color_layer.h"
#include "engine/render/draw_node.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/text/label_factory.h"
#include "platform/stats.h"

namespace zorva {

const char* const kEasterEggLogo = "KALDOR";
const char* const kEasterEggPoem = "Every pair you find is a small quiet victory.\nLook again: one more waits on the board.";

namespace {

EasterEggDetector* gDetector = nullptr;

// The hit rectangle of a node in world space: its size raised to at least 100 x 80, centred on
// the node's centre.
engine::Rect worldHitRect(const engine::Node* node) {
  // The two sides are raised separately: a title of 200 x 40 gets a rectangle of 200 x 80,
  // reaching 20 beyond it above and below.
  const engine::Size s = node->getContentSize();
  const engine::Size size(std::max(s.width, 100.f), std::max(s.height, 80.f));
  const engine::Vec2 centre = node->convertToWorldSpace({s.width / 2, s.height / 2});
  return engine::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

}  // namespace

// ---- dialog

void EasterEggDialog::makeContent() {
  using engine::Color4B;
  auto* board = engine::ColorLayer::create(Color4B::WHITE, 550, 480);
  if (!board) return;
  // The shift of -275 is half the board's width of 550, so the two have to change together.
  Align(board).centerX(-275).centerY(-150);
  content = board;

  const Color4B ink(70, 70, 71, 255);
  if (auto* logo = makeBoldSystemLabel(board, kEasterEggLogo, 64, ink)) Align(logo).centerX(0).centerY(125);
  if (auto* product = makeSystemLabel(board, "PRODUCT", 32, ink)) Align(product).centerX(0).centerY(48);
  if (auto* poem = makeBoldSystemLabel(board, kEasterEggPoem, 20, Color4B(153, 164, 172, 255))) {
    poem->setHorizontalAlignment(engine::TextHAlign::Center);
    Align(poem).centerX(0).centerY(-25);
  }

  auto* back = make<FlatButton>(board);
  if (!back) return;
  back->setContentSize({140, 60});
  back->setPosition(board->getContentSize().width / 2, 95);
  const Color4B backInk(51, 51, 51, 255);
  if (auto* label = makeBoldSystemLabel(back, "BACK", 40, backInk)) {
    label->setHorizontalAlignment(engine::TextHAlign::Center);
    // The middle of the 140 x 60 button; the underline below is computed from the same 70 and 30.
    label->setPosition(70, 30);
    // The underline runs along the label's lower edge, 2 thick.
    if (auto* underline = engine::DrawNode::create(2)) {
      back->addChild(underline);
      const engine::Size ls = label->getContentSize();
      // A label of 110 x 46 gives y = 30 - 23 = 7 and a line from x = 15 to x = 125.
      const float y = 30 - ls.height / 2;
      underline->drawLine({70 - ls.width / 2, y}, {70 + ls.width / 2, y}, engine::Color4F(backInk));
    }
  }
  back->setCallBack([this] { dismiss(); });
}

// ---- detector

int EasterEggDetector::threshold = 0;

EasterEggDetector* EasterEggDetector::current() { return gDetector; }

// The listener's handlers hold a raw pointer to this detector, so it must be unregistered before
// the memory goes.
EasterEggDetector::~EasterEggDetector() { releaseListener(); }

void EasterEggDetector::startDetector(engine::Node* node) {
  target_ = node;
  if (!node) return;
  rect_ = worldHitRect(node);
  // Drops the listener of an earlier start; with both in place one tap could count twice.
  releaseListener();
  listener_ = engine::TouchListener::create();
  listener_->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
  listener_->onTouchEnded = [this](engine::Touch*, engine::Event*) { onTouchEnded(); };
  node->getEventDispatcher()->addListener(listener_.get(), node);
}

bool EasterEggDetector::detectTarget(engine::Touch* touch) const {
  return touch && rect_.containsPoint(touch->getLocation());
}

// Counting happens on the press, while the dialog waits for the release. Two taps inside, one
// outside and one inside give the counts 1, 2, 0 and 1.
bool EasterEggDetector::onTouchBegan(engine::Touch* touch) {
  if (!target_) return false;
  if (!detectTarget(touch)) {
    count_ = 0;
    return false;
  }
  ++count_;
  engine::log("Easter Egg: Current count is %d", count_);
  return true;
}

void EasterEggDetector::onTouchEnded() {
  if (count_ < threshold) return;
  // Reset before the dialog opens, so showing it again takes a full new run of taps.
  count_ = 0;
  show<EasterEggDialog>(0.f);
  Stats::onEvent("Easter_egg_shown");
}

void EasterEggDetector::releaseListener() {
  if (!listener_) return;
  // The director is only peeked at, so a detector freed after the director is gone does not bring
  // it back; the reference is dropped either way.
  if (listener_->isRegistered()) {
    if (auto* director = engine::Director::peekInstance()) director->getEventDispatcher()->removeListener(listener_.get());
  }
  listener_ = nullptr;
}

// ---- trigger

void EasterEggTrigger::startTrigger(engine::Node* node, int threshold) {
  // This test comes before the threshold is written, so a refused call cannot change the number of
  // taps for the detector already running.
  if (gDetector || !node) return;
  EasterEggDetector::threshold = threshold;
  auto* detector = new EasterEggDetector();
  gDetector = detector;
  detector->startDetector(node);
  node->setOnExitCallback([detector] {
    // A node that enters and leaves again must not free a detector armed later elsewhere.
    if (gDetector != detector) return;
    // Cleared before the delete, so current() does not return a dying detector and the trigger can
    // be armed again.
    gDetector = nullptr;
    delete detector;
  });
}

}  // namespace zorva
