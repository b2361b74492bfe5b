#include "framework/ui/widgets/bubbles.h"

#include <algorithm>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/text/label.h"
#include "framework/ui/layout/element_types.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/text/label_factory.h"

namespace zorva {

ToolTip* ToolTip::_currentToolTip = nullptr;

ToolTip* ToolTip::show(const std::string& background, const std::string& text, const engine::Vec2& position,
                       const engine::Vec2& labelOffset, engine::Node* parent) {
  if (_currentToolTip) return _currentToolTip;
  if (!parent) parent = engine::Director::getInstance()->getRunningScene();
  if (!parent) return nullptr;
  auto* tip = new ToolTip();
  if (!tip->init(background, text, labelOffset)) {
    delete tip;
    return nullptr;
  }
  tip->autorelease();
  parent->addChild(tip);
  _currentToolTip = tip;
  tip->setPosition(position);
  return tip;
}

ToolTip::~ToolTip() {
  // A tooltip freed without ever leaving a running scene must not stay recorded.
  if (_currentToolTip == this) _currentToolTip = nullptr;
}

bool ToolTip::init(const std::string& background, const std::string& text, const engine::Vec2& labelOffset) {
  if (!Widget::init()) return false;
  bgName_ = background;
  text_ = text;
  labelOffset_ = labelOffset;
  if (!makeContent()) return false;
  updateLayout();
  enableCascadeOpacityRecursively(this);
  setOpacity(0);
  showEnterAnimation(2);
  return true;
}

bool ToolTip::makeContent() {
  bg_ = makeNineSliceFromImage(bgName_, engine::Rect(48, 48, 2, 2));
  if (!bg_) return false;
  addChild(bg_);
  label_ = makeBoldLabel(this, text_, 28, engine::Color4B::WHITE);
  engine::Size textSize;
  if (label_) {
    label_->setHorizontalAlignment(engine::TextHAlign::Center);
    label_->setDimensions(450, 0);
    textSize = label_->getContentSize();
  }
  const engine::Size picture = bg_->getContentSize();
  const engine::Size size(std::max(picture.width, textSize.width) + 50, std::min(picture.height, textSize.height) + 20);
  bg_->setContentSize(size);
  setContentSize(size);
  return true;
}

void ToolTip::updateLayout() {
  const engine::Size s = getContentSize();
  const engine::Vec2 centre(s.width / 2, s.height / 2);
  if (bg_) bg_->setPosition(centre);
  if (label_) label_->setPosition(centre + labelOffset_);
}

void ToolTip::setMinHeight(float h) {
  if (!bg_) return;
  engine::Size s = bg_->getContentSize();
  if (s.height >= h) return;
  s.height = h;
  bg_->setContentSize(s);
  setContentSize(s);
  updateLayout();
}

void ToolTip::showEnterAnimation(float seconds) {
  using namespace engine;
  runAction(Sequence::create(FadeIn::create(0.3f), DelayTime::create(seconds), FadeOut::create(0.3f),
                             RemoveSelf::create(true)));
}

void ToolTip::onExit() {
  if (_currentToolTip == this) _currentToolTip = nullptr;
  Widget::onExit();
}

}  // namespace zorva

namespace kdui {

namespace {
constexpr float kArrowDrop = 4.125f;
constexpr float kTopGap = 8;
constexpr float kLeftGap = 16;
constexpr float kArrowOutside = 14;
constexpr int kBubbleLocalZ = 1000;
constexpr float kFadeSeconds = 0.1f;
}  // namespace

// The listener is taken off in onExit, which always runs before a bubble that entered is freed.
TextBubble::~TextBubble() = default;

bool TextBubble::init(const std::string& text, float fontSize) {
  // The pictures come from a loaded sheet when there is one, else from the package's files.
  const engine::Rect caps(50, 50, 5, 5);
  const bool inSheet = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kBubbleFrame) != nullptr;
  if (!(inSheet ? initWithSpriteFrameName(kBubbleFrame, caps) : initWithFile(kBubbleFrame, caps))) return false;
  label_ = zorva::makeBoldLabel(this, text, fontSize, engine::Color4B::WHITE);
  if (label_) label_->setHorizontalAlignment(engine::TextHAlign::Center);
  arrow_ = zorva::makeSpriteFromImage(kArrowFrame);
  if (!arrow_) return false;
  addChild(arrow_);
  zorva::enableCascadeOpacityRecursively(this);
  layout();
  return true;
}

void TextBubble::setMaxWidth(float w) {
  maxWidth_ = w;
  layout();
}

void TextBubble::layout() {
  engine::Size text;
  if (label_) {
    label_->setDimensions(0, 0);
    if (maxWidth_ > 0) {
      const float limit = std::max(0.f, maxWidth_ - paddingLeft_ - paddingRight_);
      if (label_->getContentSize().width > limit) label_->setDimensions(limit, 0);
    }
    text = label_->getContentSize();
    label_->setPosition(paddingLeft_ + text.width / 2, paddingBottom_ + text.height / 2);
  }
  const engine::Size size(text.width + paddingLeft_ + paddingRight_, text.height + paddingTop_ + paddingBottom_);
  setContentSize(size);
  if (arrow_) {
    arrow_->setRotation(0);
    arrow_->setPosition(size.width / 2, -kArrowDrop);
  }
}

namespace {
// The visible area in world coordinates.
engine::Rect visibleArea() {
  auto* director = engine::Director::getInstance();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Size size = director->getVisibleSize();
  return {origin.x, origin.y, size.width, size.height};
}
}  // namespace

void TextBubble::showOnTop(engine::Node* target) {
  engine::Scene* scene = target ? target->getScene() : nullptr;
  if (!scene) return;
  const engine::Size ts = target->getContentSize();
  const engine::Vec2 topCentre = target->convertToWorldSpace({ts.width / 2, ts.height});
  const engine::Size s = getContentSize();
  const engine::Rect visible = visibleArea();
  // The bubble's left edge, kept inside the visible width with the side paddings to spare.
  const float wantedLeft = topCentre.x - s.width / 2;
  const float left = std::max(visible.origin.x + paddingLeft_,
                              std::min(wantedLeft, visible.origin.x + visible.size.width - paddingRight_ - s.width));
  showAt(scene, {left, topCentre.y + kTopGap});
  // The arrow still points at the target.
  if (arrow_) arrow_->setPositionX(s.width / 2 + (wantedLeft - left));
}

void TextBubble::showOnLeft(engine::Node* target) {
  engine::Scene* scene = target ? target->getScene() : nullptr;
  if (!scene) return;
  const engine::Size ts = target->getContentSize();
  const engine::Vec2 leftMiddle = target->convertToWorldSpace({0, ts.height / 2});
  const engine::Size s = getContentSize();
  const engine::Rect visible = visibleArea();
  const float wantedBottom = leftMiddle.y - s.height / 2;
  const float bottom = std::max(visible.origin.y + paddingBottom_,
                                std::min(wantedBottom, visible.origin.y + visible.size.height - paddingTop_ - s.height));
  showAt(scene, {leftMiddle.x - kLeftGap - s.width, bottom});
  if (arrow_) {
    arrow_->setRotation(-90);
    arrow_->setPositionY(s.height / 2);
    zorva::Align(arrow_).rightMargin(-kArrowOutside);
  }
}

void TextBubble::showAt(engine::Scene* scene, engine::Vec2 lowerLeft) {
  if (getParent() != scene) {
    removeFromParent();
    scene->addChild(this, kBubbleLocalZ);
  }
  const engine::Size s = getContentSize();
  const engine::Vec2 a = getAnchorPoint();
  setPosition(lowerLeft.x + a.x * s.width, lowerLeft.y + a.y * s.height);
  setOpacity(0);
  runAction(engine::FadeIn::create(kFadeSeconds));
}

void TextBubble::onEnter() {
  NineSliceSprite::onEnter();
  if (!listener_) {
    listener_ = engine::TouchListener::create();
    listener_->onTouchBegan = [this](engine::Touch*, engine::Event*) { return onTouchBegan(); };
  }
  listener_->setSwallowTouches(false);
  if (!listener_->isRegistered()) getEventDispatcher()->addListener(listener_.get(), this);
}

void TextBubble::onExit() {
  if (listener_ && listener_->isRegistered()) getEventDispatcher()->removeListener(listener_.get());
  NineSliceSprite::onExit();
}

bool TextBubble::onTouchBegan() {
  if (!dismissed_) {
    dismissed_ = true;
    runAction(engine::FadeOut::create(kFadeSeconds));
  }
  return false;
}

}  // namespace kdui
