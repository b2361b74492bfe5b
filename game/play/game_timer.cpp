#include "game/play/game_timer.h"

#include <cmath>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/layout/placement.h"

using namespace engine;

namespace {
constexpr int kShakeTag = 7;
}

bool GameTimer::init(int seconds) {
  Sprite* bar = zorva::makeSpriteFromImage("game/process_timer.png");
  if (!bar || !initWithSprite(bar)) return false;
  setType(Type::Bar);
  setMidpoint({0, 0.5f});
  setBarChangeRate({1, 0});
  setPercentage(seconds > 0 ? 100.f : 0.f);
  zorva::enableCascadeOpacityRecursively(this);
  clockIcon_ = zorva::makeSpriteFromImage("game/pic_clock.png");
  if (clockIcon_) {
    addChild(clockIcon_);
    clockIcon_->setPosition(barWidth(), getContentSize().height / 2);
  }
  return true;
}

float GameTimer::barWidth() const { return getContentSize().width * getScaleX(); }

void GameTimer::placeClock(float ratio) {
  if (clockIcon_) clockIcon_->setPositionX(ratio * (barWidth() - 25) + 25);
}

void GameTimer::updateProgress(const LevelTimer& timer) {
  if (timer.remaining() <= 0) {
    if (clockIcon_) clockIcon_->stopAllActions();
    shaking_ = false;
    return;
  }
  setPercentage(timer.percentage());
  placeClock(timer.ratio());
  if (timer.shaking() && !shaking_ && clockIcon_) {
    shaking_ = true;
    auto* pass = Sequence::create(DelayTime::create(0.3f), RotateBy::create(0.05f, 12), RotateBy::create(0.1f, -24),
                                  RotateBy::create(0.1f, 21), RotateBy::create(0.1f, -18), RotateBy::create(0.1f, 15),
                                  RotateBy::create(0.05f, -9), RotateBy::create(0.05f, 3));
    Action* shake = RepeatForever::create(pass);
    shake->setTag(kShakeTag);
    clockIcon_->runAction(shake);
  }
}

void GameTimer::revive() {
  shaking_ = false;
  setPercentage(100);
  placeClock(1);
  if (clockIcon_) {
    clockIcon_->stopAllActions();
    clockIcon_->setRotation(0);
  }
}

void GameTimer::onWin(float runDown) {
  if (clockIcon_) {
    const Vec2 end{getPosition().x - getAnchorPoint().x * getContentSize().width + 25, getContentSize().height / 2};
    clockIcon_->runAction(Sequence::create(DelayTime::create(1.3f), MoveTo::create(runDown, end)));
  }
  runAction(Sequence::create(DelayTime::create(1.3f), ProgressFromTo::create(runDown, getPercentage(), 0)));
}

void GameTimer::onGameOver() {
  shaking_ = false;
  if (!clockIcon_) return;
  clockIcon_->stopAllActions();
  const float a = clockIcon_->getRotation();
  clockIcon_->runAction(RotateBy::create(std::fabs(a) / 12.f * 0.05f, -a));
}
