#include "game/play/tile_tool.h"

#include <cmath>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite_frame_cache.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/layout/placement.h"
#include "game/play/board.h"

using namespace engine;

namespace {

bool initPicture(Sprite* s, const std::string& picture) {
  if (SpriteFrameCache::getInstance()->findFrame(picture)) return s->initWithSpriteFrameName(picture);
  return s->initWithFile(picture);
}

constexpr Vec2 kBottomRight{1, 0};

}  // namespace

bool TileTool::init(const std::string& picture) { return initPicture(this, picture); }

// ---- Bomb

bool Bomb::init(int size) {
  if (!Node::init()) return false;
  setContentSize({static_cast<float>(size), static_cast<float>(size)});
  setAnchorPoint(kBottomRight);
  Sprite* ringPicture = zorva::makeSpriteFromImage("game/bomb_progress.png");
  ring_ = ringPicture ? ProgressTimer::create(ringPicture) : nullptr;
  if (!ring_) return false;
  ring_->setType(ProgressTimer::Type::Radial);
  ring_->setPercentage(100);
  ring_->setReverseDirection(true);
  ring_->setAnchorPoint(kBottomRight);
  addChild(ring_);
  zorva::Align(ring_).rightBottom(0, 0);
  icon_ = zorva::makeSpriteFromImage("game/cube_bomb.png");
  if (icon_) {
    icon_->setScale(0.6f);
    icon_->setAnchorPoint(kBottomRight);
    addChild(icon_);
    zorva::Align(icon_).rightBottom(10, 10);
    icon_->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.2f), ScaleTo::create(0.4f, 0.8f), ScaleTo::create(0.3f, 0.55f))));
  }
  zorva::enableCascadeOpacityRecursively(this);
  return true;
}

void Bomb::dismiss() {
  if (listener_) listener_->onToolDismissed(this);
}

void Bomb::trigger() {
  if (triggered_) return;
  triggered_ = true;
  if (listener_) {
    listener_->onToolTrigerred(this);
    return;
  }
  runAction(Sequence::create(FadeOut::create(0.1f), RemoveSelf::create(true)));
}

void Bomb::show(const BombClock& clock) {
  if (triggered_) return;
  const float p = clock.passedPercent();
  if (clock.warning && !warningLight_) {
    warningLight_ = zorva::makeSpriteFromImage("game/bomb_light.png");
    if (warningLight_) {
      warningLight_->setAnchorPoint(kBottomRight);
      addChild(warningLight_);
      zorva::Align(warningLight_).rightBottom(0, 0);
      warningLight_->setCascadeOpacityEnabled(true);
      warningLight_->runAction(
          RepeatForever::create(Sequence::create(FadeIn::create(0.6f), FadeOut::create(0.6f))));
    }
  }
  if (ring_) ring_->setPercentage(p);
}

// ---- Rocket and cover

bool Clear::init() {
  if (!TileTool::init("game/cube_rocket.png")) return false;
  setAnchorPoint(kBottomRight);
  setScale(0.7f);
  setCascadeOpacityEnabled(true);
  auto bob = [] { return Sequence::create(MoveBy::create(0.8f, {0, 20}), MoveBy::create(0.8f, {0, -20})); };
  runAction(RepeatForever::create(Sequence::create(
      bob(), bob(), bob(), MoveBy::create(0.3f, {0, 10}), RotateBy::create(0.1f, -20), RotateBy::create(0.1f, 20),
      RotateBy::create(0.1f, -20), RotateBy::create(0.1f, 20), MoveBy::create(0.3f, {0, -10}))));
  return true;
}

void Clear::dismiss() {
  if (listener_) listener_->onToolDismissed(this);
}

bool Secret::init() { return TileTool::init("game/cube_answer.png"); }
