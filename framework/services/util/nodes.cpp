#include "framework/services/util/nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/render/frame_animation.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/text/label.h"
#include "framework/services/text/checked_format.h"

namespace zorva {

engine::Sprite* makeSpriteFromImage(const std::string& image) {
  if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(image))
    return engine::Sprite::createWithSpriteFrame(frame);
  return engine::Sprite::create(image);
}

engine::NineSliceSprite* makeNineSliceFromImage(const std::string& image, const engine::Rect& capInsets) {
  if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(image))
    return engine::NineSliceSprite::createWithSpriteFrame(frame, capInsets);
  return engine::NineSliceSprite::create(image, capInsets);
}

namespace {

using engine::Label;
using engine::LabelKind;

// The font size as the label factories read it: a TrueType label's configured size, a system
// label's font size, 0 for the other kinds.
float fontSizeOf(const Label* label) {
  switch (label->getLabelKind()) {
    case LabelKind::TTF:
      return label->getTrueTypeConfig().fontSize;
    case LabelKind::System:
      return label->getSystemFontSize();
    default:
      return 0;
  }
}

// Labels of the other kinds keep their size.
void applyFontSize(Label* label, float size) {
  if (label->getLabelKind() == LabelKind::TTF) {
    engine::TrueTypeConfig config = label->getTrueTypeConfig();
    config.fontSize = size;
    label->setTrueTypeConfig(config);
  } else if (label->getLabelKind() == LabelKind::System) {
    label->setSystemFontSize(size);
  }
}

bool fits(const engine::Size& content, const engine::Size& box) {
  return !(content.width > box.width) && !(content.height > box.height);
}

// How far a side must shrink to fit; a side with nothing in it needs no shrinking.
float shrinkFor(float box, float content) {
  return content > 0 ? box / content : std::numeric_limits<float>::infinity();
}

}  // namespace

void scaleToFit(Label* label, const engine::Size& size, float minFontSize) {
  if (!label) return;
  label->setDimensions(size.width, 0);
  engine::Size content = label->getContentSize();
  float fontSize = fontSizeOf(label);
  while (!fits(content, size) && fontSize > minFontSize) {
    fontSize = std::max(fontSize - 2, minFontSize);
    applyFontSize(label, fontSize);
    if (label->getLabelKind() == LabelKind::TTF) label->setLineHeight(fontSize);
    content = label->getContentSize();
  }
  if (fits(content, size)) return;
  const float scale = std::min(shrinkFor(size.width, content.width), shrinkFor(size.height, content.height));
  if (std::isfinite(scale)) label->setScale(scale);
}

void resetParent(engine::Node* node, engine::Node* parent) {
  if (!node || !parent) return;
  engine::Node* current = node->getParent();
  if (!current) {
    parent->addChild(node);
    return;
  }
  const engine::RefPtr<engine::Node> keep(node);
  const engine::Vec2 world = current->convertToWorldSpace(node->getPosition());
  node->removeFromParentAndCleanup(false);
  parent->addChild(node);
  // A parent may hold its children in an inner container (a scroll view does): the position
  // belongs to the node the child really went into.
  if (engine::Node* holder = node->getParent()) node->setPosition(holder->convertToNodeSpace(world));
}

engine::FrameAnimation* createAnimation(const std::string& pattern, int from, int to, float delay) {
  std::vector<engine::SpriteFrame*> frames;
  // Whether a pattern fits depends only on the kind of value, so one try tells for every number.
  if (to >= from && !checkedFormat(pattern, {from})) {
    engine::log("createAnimation: the frame pattern \"%s\" does not take one number", pattern.c_str());
    return engine::FrameAnimation::create(frames, delay);
  }
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  int64_t missing = 0;
  std::string firstMissing;
  for (int64_t i = from; i <= to; ++i) {
    const std::string name = checkedFormat(pattern, {static_cast<long long>(i)}).value_or(std::string());
    if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name)) frames.push_back(frame);
    else if (missing++ == 0) firstMissing = name;
  }
  if (missing > 0)
    engine::log("createAnimation: %lld of the frames of \"%s\" are not loaded, the first \"%s\"",
                static_cast<long long>(missing), pattern.c_str(), firstMissing.c_str());
  return engine::FrameAnimation::create(frames, delay);
}

engine::Repeat* flutterAction(float duration, const engine::Vec2& offset) {
  return engine::Repeat::create(engine::Sequence::create(engine::MoveBy::create(duration, offset),
                                                         engine::MoveBy::create(duration, -offset)),
                                kRepeatAlmostForever);
}

engine::Repeat* shakeAction(float duration, float angle) {
  return engine::Repeat::create(engine::Sequence::create(engine::RotateBy::create(duration, angle),
                                                         engine::RotateBy::create(duration, -angle)),
                                kRepeatAlmostForever);
}

void shakeScreen(float delay, int times, const engine::Vec2& offset) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  if (engine::Action* running = scene->getActionByTag(kShakeScreenTag)) {
    scene->stopAction(running);
    scene->setPosition(0, 0);
  }
  std::vector<engine::FiniteTimeAction*> steps = {engine::DelayTime::create(delay)};
  if (times > 0) {
    engine::Sequence* round = engine::Sequence::create(engine::MoveBy::create(0.03f, -offset),
                                                       engine::MoveBy::create(0.06f, offset * 2),
                                                       engine::MoveBy::create(0.03f, -offset));
    steps.push_back(engine::Repeat::create(round, static_cast<unsigned>(times)));
  }
  engine::Sequence* shake = engine::Sequence::create(steps);
  shake->setTag(kShakeScreenTag);
  scene->runAction(shake);
}

}  // namespace zorva
