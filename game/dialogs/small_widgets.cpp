/*
 * Puts the three widgets together from the framework's label, nine-slice and badge factories. The
 * bubble and the timer add their parts as child nodes and keep plain pointers to them, and the
 * methods that use a part test its pointer first, since a label may not have been made. The timer
 * stores the moment it counts to and compares it with the wall clock on each tick, so a late or
 * skipped tick adds no error. A count starts with reset, repeats through updateTimer and gets its
 * text from formatRemainTime. The badge functions share only the name "red_dot".
 */
#include "game/dialogs/small_widgets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/render/nine_slice_sprite.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/alert_badge.h"

namespace {

constexpr const char* kBubble = "common/toast_bubble_bg.png";
const engine::Rect kBubbleInsets(43, 22, 1, 1);
const engine::Color4B kBubbleText(104, 62, 33, 255);

engine::Label* makeTextLabel(const std::string& text, float size, const engine::Color4B& color, bool bold) {
  return bold ? zorva::makeBoldLabel(nullptr, text, size, color) : zorva::makeLabel(nullptr, text, size, color);
}

}  // namespace

// ---- BubbleToast

bool BubbleToast::init(engine::Size size, const std::string& text, int fontSize, bool bold) {
  if (!engine::Node::init()) return false;
  // The picture is required, so init fails without it. A label that can't be made only leaves the
  // bubble empty, and the text setters then do nothing.
  bubble = zorva::makeNineSliceFromImage(kBubble, kBubbleInsets);
  if (!bubble) {
    engine::log("[Widgets] the bubble picture \"%s\" is missing", kBubble);
    return false;
  }
  addChild(bubble);
  bubble->setContentSize(size);
  setScale(1);
  label = makeTextLabel(text, static_cast<float>(fontSize), engine::Color4B::WHITE, bold);
  if (label) {
    bubble->addChild(label);
    // Only the width is fixed, so the text wraps: a bubble 300 wide gives lines of up to 300 - 28
    // = 272.
    label->setDimensions(size.width - kTextMargin, label->getDimensions().height);
    setTextOffset(engine::Vec2());
    setDefaultStyle();
  }
  // Comes last so that the recursion reaches both the bubble and its label, which then fade with
  // this node.
  zorva::enableCascadeOpacityRecursively(this);
  return true;
}

void BubbleToast::setDefaultStyle() {
  if (!label) return;
  label->setTextColor(kBubbleText);
  label->setHorizontalAlignment(engine::TextHAlign::Center);
}

void BubbleToast::setLabelWidth(float width) {
  if (label) label->setDimensions(width, label->getDimensions().height);
}

void BubbleToast::setBMFontSize(float size) {
  // A bitmap font has one size; another one is a scale of it.
  if (label && label->getLabelKind() == engine::LabelKind::BMFont && label->getBMFontSize() > 0)
    label->setScale(size / label->getBMFontSize());
}

void BubbleToast::setSystemFontSize(float size) {
  if (label) label->setSystemFontSize(size);
}

void BubbleToast::setTextColor(const engine::Color4B& color) {
  if (label) label->setTextColor(color);
}

void BubbleToast::setHorizontalAlignment(engine::TextHAlign align) {
  if (label) label->setHorizontalAlignment(align);
}

void BubbleToast::setTextOffset(const engine::Vec2& offset) {
  if (!label || !bubble) return;
  const engine::Size s = bubble->getContentSize();
  // Measured from the bubble's size at the time of the call: 200 by 100 with no offset puts the
  // label at (100, 59). A later resize of the bubble needs another call.
  label->setPosition(s.width / 2 + offset.x, s.height / 2 + offset.y + kTextRaise);
}

void BubbleToast::enbaleAutoScale() {
  if (!label) return;
  const float limit = label->getDimensions().width > 0 ? label->getDimensions().width
                                                        : (bubble ? bubble->getContentSize().width : 0);
  const float width = label->getContentSize().width;
  // The measured width leaves out the label's own scale, so a second call gives the same result
  // instead of shrinking it again. A label 400 wide with a limit of 320 gets the scale 0.8.
  if (limit > 0 && width > limit) label->setScale(limit / width);
}

// ---- CountDownTimer

bool CountDownTimer::init(int fontSize, const engine::Color4B& color, bool bold) {
  if (!engine::Node::init()) return false;
  label = makeTextLabel("", static_cast<float>(fontSize), color, bold);
  if (label) addChild(label);
  setCascadeOpacityEnabled(true);
  return true;
}

bool CountDownTimer::init(int64_t end, int fontSize, const engine::Color4B& color, bool bold) {
  if (!init(fontSize, color, bold)) return false;
  reset(end);
  return true;
}

void CountDownTimer::reset(int64_t end) {
  // Drops the tick of an earlier count, so the new one starts with a full second of its own.
  unschedule(kTimerKey);
  endTime = end;
  const int64_t left = endTime - engine::clock::wallSeconds();
  // The text changes at once, but the end callback is left to the ticks: a moment already past
  // shows 00:00 here and reaches the callback one second later. The cap keeps a very distant end
  // within an int.
  if (label) label->setString(formatRemainTime(left > 0 ? static_cast<int>(std::min<int64_t>(left, INT32_MAX)) : 0));
  schedule([this](float) { updateTimer(); }, 1.0f, kTimerKey);
}

void CountDownTimer::updateTimer() {
  const int64_t left = endTime - engine::clock::wallSeconds();
  if (left > 0) {
    if (label) label->setString(formatRemainTime(static_cast<int>(std::min<int64_t>(left, INT32_MAX))));
    return;
  }
  // Stopped before the callback runs, so a callback that calls reset keeps the count it has just
  // started.
  unschedule(kTimerKey);
  // The callback may remove this node.
  engine::RefPtr<CountDownTimer> keep(this);
  if (onEnd) onEnd();
  if (label) label->setString(formatRemainTime(0));
}

int CountDownTimer::getContentWidth() const {
  if (!label) return 0;
  return static_cast<int>(label->getContentSize().width * label->getScaleX());
}

std::string formatRemainTime(int s) {
  if (s < 0) s = 0;
  char text[48];
  // 3599 gives "59:59", 3600 gives "01:00:00", 172799 gives "47:59:59" and 172800 gives "2d 0h".
  if (s < 3600)
    std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
  else if (s < 172800)
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%dd %dh", s / 86400, (s / 3600) % 24);
  return text;
}

// ---- red dot

void makeRedDot(engine::Node* node) {
  if (!node) return;
  RedDot* dot = zorva::make<RedDot>(nullptr);
  if (!dot) return;
  dot->setName("red_dot");
  node->addChild(dot, 100);
  // The badge is placed by its parent's size, so it has to be added first. On a node 120 by 120 it
  // lands at (110, 104).
  const engine::Size size = zorva::Align(dot).getParentSize();
  dot->setPosition(size.width - 10, size.height - 16);
}

void removeRedDot(engine::Node* node) {
  // Takes off one badge per call; a node given two needs two calls.
  if (engine::Node* dot = zorva::findChildById(node, "red_dot")) dot->removeFromParent();
}
