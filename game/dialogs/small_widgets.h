#pragma once
// Three small widgets of the game's screens: a speech bubble with a text, a label counting down
// to a moment once a second, and the red attention badge put on a node and taken off.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/scene/node.h"
#include "engine/text/label.h"

namespace engine {
class NineSliceSprite;
}

// A bubble ("common/toast_bubble_bg.png") with one line or paragraph of text, which wraps inside
// the bubble less 28 in width.
class BubbleToast : public engine::Node {
 public:
  static constexpr float kTextMargin = 28;
  static constexpr float kTextRaise = 9;

  using engine::Node::init;
  // zorva::make<BubbleToast>(parent, size, text, fontSize) makes a bold one.
  bool init(engine::Size size, const std::string& text, int fontSize, bool bold = true);
  std::string typeName() const override { return "BubbleToast"; }

  void setDefaultStyle();
  void setLabelWidth(float width);
  void setBMFontSize(float size);
  void setSystemFontSize(float size);
  void setTextColor(const engine::Color4B& color);
  void setHorizontalAlignment(engine::TextHAlign align);
  // Centred in the bubble, shifted by the offset and raised by 9.
  void setTextOffset(const engine::Vec2& offset);
  // A label wider than its box (the bubble's width without one) is scaled down to fit.
  void enbaleAutoScale();

  engine::Label* getLabel() const { return label; }
  engine::NineSliceSprite* getBubble() const { return bubble; }

 private:
  engine::Label* label = nullptr;
  engine::NineSliceSprite* bubble = nullptr;
};

// A label showing the time left until an end time (Unix seconds) and ticking once a second;
// at the end it stops, runs its end callback once and shows 00:00. Removing it from the stage
// ends its ticks.
class CountDownTimer : public engine::Node {
 public:
  static constexpr const char* kTimerKey = "timer";

  using engine::Node::init;
  // An empty label; no counting yet.
  bool init(int fontSize, const engine::Color4B& color, bool bold);
  // The same, then reset(endTime).
  bool init(int64_t endTime, int fontSize, const engine::Color4B& color, bool bold);
  std::string typeName() const override { return "CountDownTimer"; }

  // Starts or restarts the count towards endTime.
  void reset(int64_t endTime);
  // One tick.
  void updateTimer();
  // The label's width times its horizontal scale, whole; 0 without a label.
  int getContentWidth() const;
  void setOnEnd(std::function<void()> onEnd) { this->onEnd = std::move(onEnd); }

  engine::Label* getLabel() const { return label; }
  int64_t getEndTime() const { return endTime; }

 private:
  int64_t endTime = 0;
  std::function<void()> onEnd;
  engine::Label* label = nullptr;
};

// "mm:ss" below an hour, "hh:mm:ss" below 48 hours (hours up to 47), "<d>d <h>h" from then on.
std::string formatRemainTime(int seconds);

// The framework's animated red badge, named "red_dot", 10 in from the node's right and 16 below
// its top, at z 100.
void makeRedDot(engine::Node* node);
// Removes the first descendant named "red_dot", if any.
void removeRedDot(engine::Node* node);
