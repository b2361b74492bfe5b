#include "game/play/tile_sprite.h"

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/render/clipping_node.h"
#include "engine/scene/director.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/layout/placement.h"
#include "game/play/tile_decor_manager.h"

using namespace engine;

namespace {

void centreIn(Node* child, Node* parent) {
  const Size s = parent->getContentSize();
  child->setPosition(s.width / 2, s.height / 2);
}

}  // namespace

bool TileSprite::init(int t, const IVec2& c, float size) {
  cell = c;
  return init(t, size);
}

bool TileSprite::init(int t, float size) {
  type = t;
  const std::string bg = TileDecorManager::shared()->getTileBg();
  if (!Sprite::initWithSpriteFrameName(bg)) return false;
  face_ = zorva::makeSpriteFromImage(TileDecorManager::shared()->getTileRes(type));
  if (face_) {
    centreIn(face_, this);
    addChild(face_, 0);
  }
  setScale(size / kArtSize);
  baseScale = getScale();
  cellSize = size;
  setCascadeColorEnabled(true);
  zorva::enableCascadeOpacityRecursively(this);
  return true;
}

void TileSprite::setType(int t) {
  type = t;
  if (face_) face_->setSpriteFrame(TileDecorManager::shared()->getTileRes(type));
  setSpriteFrame(TileDecorManager::shared()->getTileBg());
}

void TileSprite::setGlow(bool on) {
  if (dismissed) return;
  if (!hinting) runAction(ScaleTo::create(0.1f, cellSize / 172.f));
  if (!glow_) {
    glow_ = zorva::makeSpriteFromImage("game/select.png");
    if (glow_) {
      centreIn(glow_, this);
      addChild(glow_, 100);
    }
  }
  if (!glow_) return;
  glow_->stopAllActions();
  if (on) {
    glow_->setOpacity(0);
    glow_->runAction(FadeIn::create(0.04f));
  } else {
    glow_->runAction(FadeOut::create(0.04f));
  }
}

void TileSprite::showClickAnimation() {
  runAction(Sequence::create(ScaleTo::create(0.1f, 0.8f * baseScale), ScaleTo::create(0.1f, baseScale)));
}

void TileSprite::showSelectedAnimation(Node*, bool clicked) {
  if (clicked && !hinting) showClickAnimation();
  if (selection_) return;
  Sprite* mask = zorva::makeSpriteFromImage("game/select_mask.png");
  selection_ = ClippingNode::create(mask);
  if (!selection_) return;
  selection_->setAlphaThreshold(0.5f);
  if (Sprite* light = zorva::makeSpriteFromImage("game/cube_light.png")) {
    light->runAction(RepeatForever::create(RotateBy::create(0.8f, 180)));
    selection_->addChild(light);
  }
  centreIn(selection_, this);
  addChild(selection_, 0);
  setLocalZOrder(100);
}

void TileSprite::dismissSelectedAnimation() {
  if (!selection_) return;
  selection_->removeFromParent();
  selection_ = nullptr;
}

void TileSprite::shake() {
  if (shaking) return;
  dismissSelectedAnimation();
  shaking = true;
  setGlow(true);
  auto* wiggle = Sequence::create(RotateBy::create(0.04f, -4), RotateBy::create(0.08f, 8), RotateBy::create(0.04f, -4));
  runAction(Sequence::create(ScaleTo::create(0.05f, 0.9f * baseScale), Repeat::create(wiggle, 3),
                             ScaleTo::create(0.05f, baseScale), CallFunc::create([this] {
                               setGlow(false);
                               shaking = false;
                             })));
}

void TileSprite::stopShake() {
  if (!shaking) return;
  stopAllActions();
  if (glow_) glow_->setOpacity(0);
  setRotation(0);
  setScale(baseScale);
  shaking = false;
}

void TileSprite::showHintAnimation() {
  auto* pulse = Sequence::create(DelayTime::create(0.5f), ScaleTo::create(0.4f, 0.8f * baseScale),
                                 RotateBy::create(0.1f, 30), RotateBy::create(0.1f, -30), RotateBy::create(0.1f, 30),
                                 RotateBy::create(0.1f, -30), ScaleTo::create(0.4f, baseScale));
  Action* forever = RepeatForever::create(pulse);
  forever->setTag(kHintTag);
  runAction(forever);
  hinting = true;
}

void TileSprite::stopHintAnimation(float duration) {
  hinting = false;
  stopActionByTag(kHintTag);
  runAction(Sequence::create(ScaleTo::create(duration, baseScale), RotateTo::create(duration, 0)));
}

void TileSprite::moveTo(const Vec2& target) {
  stopAllActions();
  const Size visible = Director::getInstance()->getVisibleSize();
  const Vec2 here = getPosition();
  const Vec2 middle{(here.x + visible.width / 2) / 2, (here.y + visible.height / 2) / 2};
  runAction(EaseQuadOut::create(BezierTo::create(0.6f, BezierConfig{here, middle, target})));
}

void TileSprite::dismiss(float delay, std::function<void()> done) {
  if (dismissed && !(delay > dismissDelay)) return;
  dismissed = true;
  dismissDelay = delay;
  dismissSelectedAnimation();
  auto* shrink = Spawn::create(ScaleTo::create(0.15f, 0),
                               Sequence::create(DelayTime::create(0.05f), CallFunc::create([this] { setLocalZOrder(1); })));
  runAction(Sequence::create(DelayTime::create(delay), shrink, DelayTime::create(0.1f), CallFunc::create([done] {
                               if (done) done();
                             })));
  runAction(Sequence::create(DelayTime::create(delay + 0.35f), DelayTime::create(0.65f), RemoveSelf::create(true)));
}

void TileSprite::showChangeAnimation() {
  if (!face_) return;
  face_->runAction(Sequence::create(ScaleTo::create(0.1f, 0.f, face_->getScaleY()), ScaleTo::create(0.1f, 1.f)));
}

void TileSprite::handOverAttachments(TileSprite* to) {
  if (!to || to == this) return;
  const std::vector<Node*> children(getChildren().begin(), getChildren().end());
  for (Node* c : children)
    if (c != face_ && c != glow_ && c != selection_) zorva::resetParent(c, to);
}

