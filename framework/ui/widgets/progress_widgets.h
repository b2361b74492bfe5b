#pragma once
// Widgets that show a quantity: a progress timer that fades with its parents, the game's capsule
// progress bar, a ring of segments or an image ring, a controller that makes a label count up to
// a number, and two count-down timers shown in a label.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/color.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "engine/scene/node.h"

namespace engine {
class ClippingNode;
class DrawNode;
class Label;
}  // namespace engine

namespace zorva {

// A progress timer whose picture receives the parent's opacity first, so it fades with the
// dialog or scene around it.
class ZorvaProgressTimer : public engine::ProgressTimer {
 public:
  // Autoreleased; null without a sprite.
  static ZorvaProgressTimer* create(engine::Sprite* sprite);
  ~ZorvaProgressTimer() override;
  std::string typeName() const override { return "ZorvaProgressTimer"; }
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
};

// A ring: drawn as 50 segments (progress in percent, 0 … 100), or an image ring shown by a
// radial progress timer (progress as a fraction, 0 … 1) when a track image is set.
class CircularProgress : public engine::Node {
 public:
  struct Options {
    float innerRadius = 0;
    float outerRadius = 0;
    engine::Color4F trackColor;
    engine::Color4F progressColor;
    std::string trackImg;  // sprite frame or file; empty: the drawn ring
  };

  static constexpr int kSegments = 50;

  ~CircularProgress() override;
  // Anchor at the middle.
  bool init() override;
  std::string typeName() const override { return "CircularProgress"; }

  // Stores the options, sizes the node 2 × outerRadius square and rebuilds its children.
  void setOptions(const Options& options);
  const Options& getOptions() const { return options_; }
  void setProgress(float progress);
  float getProgress() const { return progress_; }
  // The image ring's timer at progress × 100.
  void drawProgressTime();
  // Removes every child and forgets them.
  void clear();

  engine::DrawNode* getDrawNode() const { return drawNode_; }
  engine::ProgressTimer* getTimer() const { return timer_; }

  void updateDisplayedOpacity(uint8_t parentOpacity) override;

 private:
  void show();
  void drawRing();

  Options options_;
  float progress_ = 0;
  // children, held by the node tree
  engine::DrawNode* drawNode_ = nullptr;
  engine::Sprite* trackSprite_ = nullptr;
  engine::Sprite* progressSprite_ = nullptr;
  engine::ProgressTimer* timer_ = nullptr;
};

// Drives the text of its parent label: shows a number and counts it up to a new one over a
// short time. It only counts upward; lowering the number takes setScore.
class ScoreController : public engine::Node {
 public:
  // A new controller added as a child of the label; null without one.
  static ScoreController* create(engine::Label* label);
  ~ScoreController() override;
  std::string typeName() const override { return "ScoreController"; }

  // Shows the value at once.
  void setScore(int value);
  // Start a count from the value shown; each answers the count's length in seconds.
  float increaseTo(int value, const std::function<float(float)>& easing);
  float increaseBy(int delta, const std::function<float(float)>& easing);
  int getCurrent() const { return current_; }
  int getTarget() const { return target_; }

  void onEnter() override;
  void update(float dt) override;

  // Seconds per 60 units of rise, and the bounds of a count's length.
  float durationFactor = 1.0f;
  float minDuration = 0.2f;
  float maxDuration = 0.6f;

 private:
  float start();
  void showCurrent();

  int start_ = 0;
  int target_ = 0;
  int current_ = 0;
  float elapsed_ = 0;
  float duration_ = 0.8f;
  engine::Label* label_ = nullptr;  // the parent
  std::function<float(float)> easing_;
};

// Shows the seconds left in its parent label (formatDuration) and counts them down by the
// refresh interval; at 0 it stops and calls the finished callback.
class CountDownController : public engine::Node {
 public:
  static CountDownController* create(engine::Label* label);
  ~CountDownController() override;
  std::string typeName() const override { return "CountDownController"; }

  void setSecondsLeft(float seconds);
  void setEndTime(int64_t time);
  // Whole seconds; negative values are ignored.
  void setRefreshInterval(int seconds);
  void setFinishedCallback(std::function<void()> callback) { finished_ = std::move(callback); }
  int64_t getSecondsLeft() const { return secondsLeft_; }

  void onEnter() override;

 private:
  void restart();
  void showLeft();

  engine::Label* label_ = nullptr;
  int64_t secondsLeft_ = 0;
  int interval_ = 1;
  std::function<void()> finished_;
};

}  // namespace zorva

// The game's capsule progress bar: a 9-slice track, and a fill shown through a clipping stencil
// whose width follows the percentage, growing from the left end.
class ProgressBar : public engine::NineSliceSprite {
 public:
  using engine::NineSliceSprite::init;
  bool init(float width);
  std::string typeName() const override { return "ProgressBar"; }

  // 0 … 1.
  void setPercent(float percent);
  float getPercent() const { return percent_; }
  // From the current percent to the new one over the time.
  void progressTo(float seconds, float percent);

  engine::Sprite* getStencil() const { return stencil_; }

 private:
  engine::Sprite* stencil_ = nullptr;  // held by the clipping node
  float percent_ = 0;
};

// Hours, minutes and seconds left until local midnight in a label, counting down every 0.5 s;
// at 0 it stops and calls its callback.
class RemainTodayTimer : public engine::Node {
 public:
  bool init(float fontSize, const engine::Color4B& color, bool bold);
  std::string typeName() const override { return "RemainTodayTimer"; }

  void setOutline(const engine::Color4B& color, int width);
  void setCallback(std::function<void()> callback) { callback_ = std::move(callback); }
  engine::Label* getLabel() const { return label_; }

 private:
  void showLeft();

  engine::Label* label_ = nullptr;
  float left_ = 0;
  std::function<void()> callback_;
};
