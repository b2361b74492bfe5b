#include "framework/ui/widgets/progress_widgets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/actions/action_interval.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "engine/render/draw_node.h"
#include "engine/text/label.h"
#include "framework/services/util/dates.h"
#include "framework/services/util/nodes.h"
#include "framework/services/util/strings.h"
#include "framework/ui/widgets/external_calls.h"

namespace {

void cascadeOpacityDown(engine::Node* node) {
  node->setCascadeOpacityEnabled(true);
  for (engine::Node* child : node->getChildren()) cascadeOpacityDown(child);
}

}  // namespace

namespace zorva {

// ---- ZorvaProgressTimer

ZorvaProgressTimer* ZorvaProgressTimer::create(engine::Sprite* sprite) {
  if (!sprite) {
    engine::log("ZorvaProgressTimer: no sprite");
    return nullptr;
  }
  auto* timer = new ZorvaProgressTimer();
  if (!timer->initWithSprite(sprite)) {
    delete timer;
    return nullptr;
  }
  timer->autorelease();
  return timer;
}

ZorvaProgressTimer::~ZorvaProgressTimer() = default;

void ZorvaProgressTimer::updateDisplayedOpacity(uint8_t parentOpacity) {
  if (engine::Sprite* sprite = getSprite()) sprite->updateDisplayedOpacity(parentOpacity);
  ProgressTimer::updateDisplayedOpacity(parentOpacity);
}

// ---- CircularProgress

CircularProgress::~CircularProgress() = default;

bool CircularProgress::init() {
  if (!Node::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  return true;
}

void CircularProgress::clear() {
  removeAllChildren();
  drawNode_ = nullptr;
  trackSprite_ = nullptr;
  progressSprite_ = nullptr;
  timer_ = nullptr;
}

void CircularProgress::setOptions(const Options& options) {
  options_ = options;
  const float r = options_.outerRadius;
  setContentSize({2 * r, 2 * r});
  clear();
  if (!options_.trackImg.empty()) {
    trackSprite_ = makeSpriteFromImage(options_.trackImg);
    progressSprite_ = makeSpriteFromImage(options_.trackImg);
    if (trackSprite_ && progressSprite_) {
      trackSprite_->setColor(engine::Color3B(options_.trackColor));
      progressSprite_->setColor(engine::Color3B(options_.progressColor));
      timer_ = engine::ProgressTimer::create(progressSprite_);
    }
    if (!timer_) {
      engine::log("CircularProgress: no ring image %s", options_.trackImg.c_str());
      trackSprite_ = progressSprite_ = nullptr;
      return;
    }
    const float width = trackSprite_->getContentSize().width;
    const float scale = width > 0 ? 2 * r / width : 1;
    trackSprite_->setScale(scale);
    progressSprite_->setScale(scale);
    timer_->setScale(scale);
    trackSprite_->setPosition(r, r);
    timer_->setPosition(r, r);
    addChild(trackSprite_);
    addChild(timer_);
  } else {
    drawNode_ = engine::DrawNode::create(2);
    addChild(drawNode_);
  }
  show();
}

void CircularProgress::setProgress(float progress) {
  progress_ = progress;
  show();
}

void CircularProgress::drawProgressTime() {
  if (timer_) timer_->setPercentage(progress_ * 100);
}

void CircularProgress::show() {
  if (drawNode_) drawRing();
  drawProgressTime();
}

void CircularProgress::drawRing() {
  drawNode_->clear();
  const float outer = options_.outerRadius;
  const float inner = options_.innerRadius;
  const engine::Vec2 centre{outer, outer};
  // Clockwise from just left of twelve o'clock: π/2 + π/50 − i × 2π/50.
  const auto angle = [](int i) { return 1.6336281f - static_cast<float>(i) * 0.12566371f; };
  std::vector<std::vector<engine::Vec2>> quads;
  quads.reserve(kSegments);
  for (int i = 0; i < kSegments; ++i) {
    const float a = angle(i);
    const float b = angle(i + 1);
    quads.push_back({centre + engine::Vec2{std::cos(a), std::sin(a)} * outer,
                     centre + engine::Vec2{std::cos(a), std::sin(a)} * inner,
                     centre + engine::Vec2{std::cos(b), std::sin(b)} * inner,
                     centre + engine::Vec2{std::cos(b), std::sin(b)} * outer});
  }
  for (const auto& q : quads) drawNode_->drawSolidPoly(q.data(), 4, options_.trackColor);
  // The drawn ring takes its progress in percent.
  const float lit = std::floor(progress_ * kSegments / 100);
  const int count = std::isnan(lit) ? 0 : static_cast<int>(std::clamp(lit, 0.f, static_cast<float>(kSegments)));
  for (int i = 0; i < count; ++i) drawNode_->drawSolidPoly(quads[static_cast<size_t>(i)].data(), 4, options_.progressColor);
}

void CircularProgress::updateDisplayedOpacity(uint8_t parentOpacity) {
  if (timer_ && timer_->getSprite()) timer_->getSprite()->updateDisplayedOpacity(parentOpacity);
  Node::updateDisplayedOpacity(parentOpacity);
}

// ---- ScoreController

ScoreController* ScoreController::create(engine::Label* label) {
  if (!label) return nullptr;
  return ext::makeNode<ScoreController>(label);
}

ScoreController::~ScoreController() = default;

void ScoreController::showCurrent() {
  engine::Label* label = label_ ? label_ : dynamic_cast<engine::Label*>(getParent());
  if (label) label->setString(std::to_string(current_));
}

void ScoreController::setScore(int value) {
  target_ = current_ = value;
  showCurrent();
}

float ScoreController::increaseTo(int value, const std::function<float(float)>& easing) {
  target_ = value;
  easing_ = easing;
  return start();
}

float ScoreController::increaseBy(int delta, const std::function<float(float)>& easing) {
  // Saturates rather than wraps.
  target_ = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(target_) + delta, INT_MIN, INT_MAX));
  easing_ = easing;
  return start();
}

float ScoreController::start() {
  elapsed_ = 0;
  start_ = current_;
  const float rise = static_cast<float>(static_cast<int64_t>(target_) - current_);
  duration_ = std::clamp(rise * durationFactor / 60, std::min(minDuration, maxDuration),
                         std::max(minDuration, maxDuration));
  scheduleUpdate();
  return duration_;
}

void ScoreController::update(float dt) {
  if (current_ >= target_) {
    unscheduleUpdate();
    return;
  }
  const float t = duration_ > 0 ? std::clamp(elapsed_ / duration_, 0.f, 1.f) : 1.f;
  const double fraction = easing_ ? easing_(t) : t;
  const double step = std::ceil(static_cast<double>(static_cast<int64_t>(target_) - start_) * fraction);
  current_ = static_cast<int>(std::clamp<double>(start_ + step, INT_MIN, INT_MAX));
  elapsed_ += dt;
  if (current_ >= target_) {
    current_ = target_;
    unscheduleUpdate();
  }
  showCurrent();
}

void ScoreController::onEnter() {
  Node::onEnter();
  label_ = dynamic_cast<engine::Label*>(getParent());
  if (!label_) return;
  if (current_ == target_)
    showCurrent();
  else
    scheduleUpdate();  // a count cut short by leaving the scene goes on
}

// ---- CountDownController

CountDownController* CountDownController::create(engine::Label* label) {
  if (!label) return nullptr;
  return ext::makeNode<CountDownController>(label);
}

CountDownController::~CountDownController() = default;

void CountDownController::showLeft() {
  if (!label_) return;
  const int64_t shown = std::clamp<int64_t>(secondsLeft_, 0, INT_MAX);
  label_->setString(formatDuration(static_cast<int>(shown)));
}

void CountDownController::restart() {
  unschedule("refresh");
  showLeft();
  schedule(
      [this](float) {
        secondsLeft_ -= interval_;
        if (secondsLeft_ <= 0) {
          secondsLeft_ = 0;
          showLeft();
          unschedule("refresh");
          if (finished_) finished_();
          return;
        }
        showLeft();
      },
      static_cast<float>(interval_), "refresh");
}

void CountDownController::setSecondsLeft(float seconds) {
  secondsLeft_ = std::isnan(seconds) ? 0 : static_cast<int64_t>(std::clamp<double>(seconds, -4.0e18, 4.0e18));
  restart();
}

void CountDownController::setEndTime(int64_t time) {
  secondsLeft_ = time - engine::clock::wallSeconds();
  restart();
}

void CountDownController::setRefreshInterval(int seconds) {
  if (seconds < 0) return;
  interval_ = seconds;
  restart();
}

void CountDownController::onEnter() {
  Node::onEnter();
  label_ = dynamic_cast<engine::Label*>(getParent());
  restart();
}

}  // namespace zorva

// ---- ProgressBar

namespace {
const engine::Rect kBarInsets{28, 20, 2, 2};
constexpr float kBarHeight = 46;
constexpr float kBarEnds = 24;
}  // namespace

bool ProgressBar::init(float width) {
  if (!initWithSpriteFrameName("game/progress_bg.png", kBarInsets)) return false;
  setContentSize({width, kBarHeight});
  stencil_ = zorva::makeSpriteFromImage("game/progress_stencil.png");
  if (!stencil_) return false;
  stencil_->setContentSize({width - kBarEnds, kBarHeight});
  engine::ClippingNode* clip = engine::ClippingNode::create(stencil_);
  if (!clip) return false;
  clip->setAlphaThreshold(0.5f);
  clip->setInverted(false);
  clip->setPosition(width * 0.5f, kBarHeight * 0.5f);
  addChild(clip);
  engine::NineSliceSprite* fill = engine::NineSliceSprite::createWithSpriteFrameName("game/progress_bar.png", kBarInsets);
  if (!fill) return false;
  fill->setContentSize({width, kBarHeight});
  clip->addChild(fill);
  cascadeOpacityDown(this);
  return true;
}

void ProgressBar::setPercent(float percent) {
  percent_ = percent;
  if (!stencil_) return;
  const float inner = getContentSize().width * getScaleX() - kBarEnds;
  stencil_->setContentSize({inner * percent, kBarHeight});
  stencil_->setPosition((inner * percent - inner) * 0.5f, 0);
}

void ProgressBar::progressTo(float seconds, float percent) {
  runAction(engine::ActionFloat::create(seconds, percent_, percent, [this](float value) { setPercent(value); }));
}

// ---- RemainTodayTimer

bool RemainTodayTimer::init(float fontSize, const engine::Color4B& color, bool bold) {
  if (!Node::init()) return false;
  left_ = static_cast<float>(zorva::getRemainTimeToday());
  label_ = bold ? zorva::ext::makeBoldLabel(this, "", fontSize, color) : zorva::ext::makeLabel(this, "", fontSize, color);
  if (!label_) return false;
  showLeft();
  setCascadeOpacityEnabled(true);
  schedule(
      [this](float dt) {
        left_ -= dt;
        if (left_ <= 0) {
          left_ = 0;
          showLeft();
          unschedule("timer");
          if (callback_) callback_();
          return;
        }
        showLeft();
      },
      0.5f, "timer");
  return true;
}

void RemainTodayTimer::showLeft() {
  const int left = static_cast<int>(left_);
  label_->setString(zorva::to_string("%02d:%02d:%02d", left / 3600, left % 3600 / 60, left % 60));
}

void RemainTodayTimer::setOutline(const engine::Color4B& color, int width) {
  if (label_) label_->enableOutline(color, width);
}
