#include "framework/ui/button/flat_button.h"

#include <limits>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/ref.h"
#include "engine/render/clipping_node.h"
#include "engine/render/color_layer.h"
#include "engine/render/draw_node.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/text/label.h"
#include "framework/ui/button/click_sound.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/text/default_fonts.h"
#include "framework/ui/text/label_factory.h"

namespace zorva {

using engine::Color3B;
using engine::Color4B;
using engine::Size;
using engine::Vec2;

const engine::Rect FlatButton::DEFAULT_BG_INSET{20, 40, 8, 8};

namespace {

constexpr const char* kUnmuteKey = "unmute_click";
constexpr const char* kMaskLayerName = "clipping_mask";
constexpr const char* kFlashName = "flashlight";
constexpr float kMuteSeconds = 0.5f;
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

bool endsWithPng(const std::string& name) {
  return name.size() >= 3 && name.compare(name.size() - 3, 3, "png") == 0;
}

engine::SpriteFrame* cachedFrame(const std::string& name) {
  return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

// From the sprite frame of that name when the cache has one, else from the file.
engine::Sprite* makeSprite(const std::string& name) {
  return name.empty() ? nullptr : makeSpriteFromImage(name);
}

engine::NineSliceSprite* makeNineSlice(const std::string& name, const engine::Rect& capInsets) {
  return name.empty() ? nullptr : makeNineSliceFromImage(name, capInsets);
}

void showFrame(engine::Sprite* sprite, const std::string& name) {
  if (auto* frame = cachedFrame(name))
    sprite->setSpriteFrame(frame);
  else
    sprite->setTexture(name);
}

void removeNode(engine::Node*& node) {
  if (!node) return;
  node->removeFromParent();
  node = nullptr;
}

template <class N>
void removeTyped(N*& node) {
  engine::Node* n = node;
  removeNode(n);
  node = nullptr;
}

}  // namespace

void copyNodePos(engine::Node* dst, const engine::Node* src) {
  if (!dst || !src) return;
  dst->setAnchorPoint(src->getAnchorPoint());
  dst->setContentSize(src->getContentSize());
  dst->setPosition(src->getPosition());
}

FlatButton* FlatButton::create(const std::string& icon) {
  auto* button = new FlatButton();
  if (button->init(icon)) {
    button->autorelease();
    return button;
  }
  delete button;
  return nullptr;
}

bool FlatButton::init(const std::string& icon) {
  if (!Widget::init()) return false;
  if (!icon.empty()) setIcon(icon, "");
  setCascadeOpacityEnabled(true);
  setTouchEnabled(true);
  return true;
}

// ---- click

void FlatButton::setCallBack(const std::function<void()>& handler) {
  setClickListener([this, handler](engine::Ref*) {
    if (clicksMuted_) return;
    playClickSound();
    // The handler may close the screen that holds the button: keep it alive until the mute
    // is in place.
    engine::RefPtr<FlatButton> keep(this);
    if (handler) handler();
    muteExtraClicks();
  });
}

void FlatButton::muteExtraClicks() {
  clicksMuted_ = true;
  if (isScheduled(kUnmuteKey)) return;
  scheduleOnce([this](float) { clicksMuted_ = false; }, kMuteSeconds, kUnmuteKey);
}

// ---- background

void FlatButton::setBackground(const std::string& name, const engine::Rect& capInsets) {
  removeTyped(bg_);
  removeTyped(clickBg_);
  removeTyped(disabledBg_);
  bgFrame_.clear();
  clickBgFrame_.clear();
  if (!endsWithPng(name)) {
    bgFrame_ = name + "_nor.png";
    clickBgFrame_ = name + "_click.png";
    bg_ = makeNineSlice(bgFrame_, capInsets);
    clickBg_ = makeNineSlice(clickBgFrame_, capInsets);
    disabledBg_ = makeNineSlice(name + "_disable.png", capInsets);
    if (clickBg_) clickBg_->setVisible(false);
    if (disabledBg_) disabledBg_->setVisible(false);
  } else {
    bgFrame_ = name;
    bg_ = makeNineSlice(name, capInsets);
  }
  if (bg_) addChild(bg_, 0);
  if (clickBg_) addChild(clickBg_, 0);
  if (disabledBg_) addChild(disabledBg_, 0);
  removeTyped(bgColorLayer_);
  needsLayout_ = true;
}

void FlatButton::setClickBackground(const std::string& name, const engine::Rect& capInsets) {
  removeTyped(clickBg_);
  clickBgFrame_ = name;
  clickBg_ = makeNineSlice(name, capInsets);
  if (clickBg_) {
    clickBg_->setVisible(false);
    addChild(clickBg_, 0);
  }
  needsLayout_ = true;
}

void FlatButton::removeBackground() {
  removeTyped(bg_);
  removeTyped(clickBg_);
  removeTyped(disabledBg_);
  bgFrame_.clear();
  clickBgFrame_.clear();
  needsLayout_ = true;
}

void FlatButton::setBackgroundColor(const Color4B& normal, const Color4B& pressed) {
  removeTyped(bg_);
  removeTyped(clickBg_);
  bgFrame_.clear();
  clickBgFrame_.clear();
  bgColor_ = normal;
  bgClickColor_ = pressed;
  if (bgColorLayer_) {
    bgColorLayer_->setColor(Color3B(normal));
    bgColorLayer_->setOpacity(normal.a);
  } else {
    bgColorLayer_ = engine::ColorLayer::create(normal);
    if (bgColorLayer_) addChild(bgColorLayer_, 0);
  }
  needsLayout_ = true;
}

void FlatButton::setBackgroundImgColor(const Color3B& normal, const Color3B& pressed) {
  if (bg_) bg_->setColor(normal);
  if (clickBg_) clickBg_->setColor(pressed);
}

// ---- icon

void FlatButton::setIcon(const std::string& icon, const std::string& clickIcon) {
  removeTyped(icon_);
  if (!clickIcon.empty()) {
    iconFrame_ = icon;
    clickIconFrame_ = clickIcon;
  } else if (endsWithPng(icon)) {
    iconFrame_ = icon;
    clickIconFrame_.clear();
  } else {
    iconFrame_ = icon + "_nor.png";
    clickIconFrame_ = icon + "_click.png";
  }
  icon_ = makeSprite(selected_ && !clickIconFrame_.empty() ? clickIconFrame_ : iconFrame_);
  if (icon_) addChild(icon_, 1);
  needsLayout_ = true;
}

void FlatButton::setIconColor(const Color4B& color) {
  if (icon_) icon_->setColor(Color3B(color));
}

void FlatButton::setIconScale(float scale) {
  iconScale_ = scale;
  needsLayout_ = true;
}

void FlatButton::setIconOffset(const Vec2& offset) {
  iconOffset_ = offset;
  needsLayout_ = true;
}

// ---- label

engine::Label* FlatButton::requireLabel() {
  if (!label_) label_ = makeLabel(this, "", 0, Color4B::WHITE);
  if (label_) label_->setLocalZOrder(1);
  return label_;
}

void FlatButton::removeLabel() { removeTyped(label_); }

void FlatButton::ensureLabel(const std::string& text, float size) {
  if (label_) {
    if (!text.empty()) label_->setString(text);
    if (size > 0) zorva::setFontSize(label_, size);
  } else {
    label_ = makeLabel(this, text, size, Color4B::WHITE);
    if (label_) label_->setLocalZOrder(1);
  }
  needsLayout_ = true;
}

void FlatButton::setText(const std::string& text, float size) {
  ensureLabel(text, size);
  text_ = text;
}

void FlatButton::setFontSize(float size) {
  if (!label_) {
    ensureLabel("", size);
    return;
  }
  if (label_->getLabelKind() == engine::LabelKind::TTF) {
    engine::TrueTypeConfig config = label_->getTrueTypeConfig();
    config.fontSize = size;
    label_->setTrueTypeConfig(config);
  } else {
    label_->setSystemFontSize(size);
  }
  needsLayout_ = true;
}

void FlatButton::setFont(const std::string& fontFile, float size) {
  removeLabel();
  label_ = makeTTF(this, text_, fontFile, size, Color4B::WHITE);
  if (label_) label_->setLocalZOrder(1);
  needsLayout_ = true;
}

void FlatButton::enableBold() {
  if (auto* label = requireLabel()) {
    if (shouldUseTTF()) {
      engine::TrueTypeConfig config = label->getTrueTypeConfig();
      config.fontFilePath = defaultBoldFontName();
      label->setTrueTypeConfig(config);
    } else {
      label->setSystemFontName(defaultBoldFontName());
    }
  }
  needsLayout_ = true;
}

void FlatButton::enableLight() {
  if (auto* label = requireLabel()) {
    if (shouldUseTTF()) {
      engine::TrueTypeConfig config = label->getTrueTypeConfig();
      config.fontFilePath = defaultLightFontName();
      label->setTrueTypeConfig(config);
    } else {
      label->setSystemFontName(defaultLightFontName());
    }
  }
  needsLayout_ = true;
}

void FlatButton::setTextColor(const Color4B& color) {
  if (auto* label = requireLabel()) label->setTextColor(color);
  textColor_ = color;
  clickTextColor_ = color;
}

void FlatButton::enableOutline(const Color4B& color, int size) {
  if (auto* label = requireLabel()) label->enableOutline(color, size);
  outlineColor_ = color;
  clickOutlineColor_ = color;
  outlineSize_ = size;
  needsLayout_ = true;
}

void FlatButton::enableShadow(const Color4B& color, const Size& offset) {
  if (auto* label = requireLabel()) label->enableShadow(color, offset, 0);
  needsLayout_ = true;
}

void FlatButton::enableUnderline() {
  if (!underline_) {
    underline_ = engine::DrawNode::create(2);
    if (underline_) addChild(underline_, 0);
  }
  needsLayout_ = true;
}

void FlatButton::setUnderlineOffset(float offset) {
  underlineOffset_ = offset;
  needsLayout_ = true;
}

void FlatButton::drawUnderLine(const Color4B& color) {
  if (!underline_ || !label_) return;
  underline_->clear();
  const Vec2 p = label_->getPosition();
  const Size s = label_->getContentSize();
  const float w = s.width * label_->getScaleX();
  const float h = s.height * label_->getScaleY();
  const float y0 = p.y - h / 2 + underlineOffset_;
  underline_->drawLine({p.x - w / 2, y0}, {p.x + w / 2, y0}, engine::Color4F(color));
}

void FlatButton::setLabelOffset(const Vec2& offset) {
  labelOffset_ = offset;
  needsLayout_ = true;
}

void FlatButton::setTextMargin(float margin) {
  textMargin_ = margin;
  needsLayout_ = true;
}

void FlatButton::setTextAlign(kTextAlign align) {
  if (align == textAlign_) return;
  textAlign_ = align;
  needsLayout_ = true;
}

void FlatButton::enableAutoScale(float width) {
  autoScale_ = true;
  autoScaleWidth_ = width;
  needsLayout_ = true;
}

void FlatButton::setPadding(const Padding& padding) {
  padding_ = padding;
  needsLayout_ = true;
}

// ---- pressed look and size

void FlatButton::enableBtnClickMask(const Color4B& color) {
  if (clickMask_) return;
  const Size size = rawContentSize();
  auto* layer = engine::ColorLayer::create(color, size.width, size.height);
  auto* stencil = engine::Node::create();
  clickMask_ = engine::ClippingNode::create(stencil);
  if (!clickMask_ || !layer) {
    clickMask_ = nullptr;
    return;
  }
  layer->setName(kMaskLayerName);
  clickMask_->setAlphaThreshold(0.9f);
  clickMask_->setContentSize(size);
  clickMask_->addChild(layer);
  clickMask_->setVisible(false);
  addChild(clickMask_, 999);
  needsLayout_ = true;
}

void FlatButton::ensureClickMask() {
  if (!clickMask_) return;
  engine::Node* stencil = clickMask_->getStencil();
  if (!stencil) {
    stencil = engine::Node::create();
    clickMask_->setStencil(stencil);
  }
  stencil->removeAllChildren();
  engine::NineSliceSprite* shape = clickBg_ ? clickBg_ : bg_;
  const std::string& shapeFrame = clickBg_ ? clickBgFrame_ : bgFrame_;
  if (shape) {
    if (auto* copy = makeNineSlice(shapeFrame, shape->getCapInsets())) {
      copyNodePos(copy, shape);
      stencil->addChild(copy);
    }
  }
  if (icon_) {
    if (auto* copy = makeSprite(iconFrame_)) {
      copy->setScale(iconScale_);
      copyNodePos(copy, icon_);
      stencil->addChild(copy);
    }
  }
}

void FlatButton::setContentSize(const Size& size) {
  Widget::setContentSize(size);
  if (!(size == Size::zero())) fixedSize_ = true;
  needsLayout_ = true;
  if (clickMask_) {
    clickMask_->setContentSize(size);
    if (auto* layer = clickMask_->getChildByName(kMaskLayerName)) layer->setContentSize(size);
  }
}

const Size& FlatButton::getContentSize() const {
  if (needsLayout_) const_cast<FlatButton*>(this)->doLayout();
  return rawContentSize();
}

void FlatButton::visit(engine::Renderer* renderer, const engine::Affine& parentTransform, uint32_t parentFlags) {
  if (needsLayout_) doLayout();
  Widget::visit(renderer, parentTransform, parentFlags);
}

void FlatButton::forceLayout() {
  needsLayout_ = true;
  doLayout();
}

void FlatButton::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  if (selected_)
    applyPressedLook();
  else
    applyNormalLook();
}

bool FlatButton::fadeOnClick() const {
  return !clickBg_ && clickIconFrame_.empty() && !bgColorLayer_ && !clickMask_;
}

void FlatButton::onPressStateChangedToNormal() { applyNormalLook(); }
void FlatButton::onPressStateChangedToPressed() { applyPressedLook(); }

void FlatButton::onPressStateChangedToDisabled() {
  if (!disabledBg_) return;
  disabledBg_->setVisible(true);
  if (bg_) bg_->setVisible(false);
  if (clickBg_) clickBg_->setVisible(false);
}

void FlatButton::applyNormalLook() {
  if (selected_) {
    applyPressedLook();
    return;
  }
  if (fadeOnClick()) {
    setOpacity(255);
  } else {
    if (icon_) {
      if (!clickIconFrame_.empty()) showFrame(icon_, iconFrame_);
      icon_->setPosition(iconPosition_);
    }
    if (clickBg_) {
      if (bg_) bg_->setVisible(true);
      clickBg_->setVisible(false);
    }
  }
  if (clickMask_) clickMask_->setVisible(false);
  if (label_) {
    label_->setTextColor(textColor_);
    label_->setPosition(labelPosition_);
    if (!text_.empty()) label_->setString(text_);
    if (label_->isOutlineEnabled()) label_->enableOutline(outlineColor_, outlineSize_);
    if (underline_) drawUnderLine(textColor_);
  }
  if (bgColorLayer_) {
    bgColorLayer_->setColor(Color3B(bgColor_));
    bgColorLayer_->setOpacity(bgColor_.a);
  }
  if (disabledBg_) {
    disabledBg_->setVisible(false);
    if (bg_) bg_->setVisible(true);
  }
}

void FlatButton::applyPressedLook() {
  if (fadeOnClick()) {
    setOpacity(102);
  } else {
    if (icon_) {
      if (!clickIconFrame_.empty()) showFrame(icon_, clickIconFrame_);
      icon_->setPosition(icon_->getPosition() + clickInnerOffset_);
    }
    if (clickBg_) {
      if (bg_) bg_->setVisible(false);
      clickBg_->setVisible(true);
    }
  }
  if (clickMask_) clickMask_->setVisible(true);
  if (label_) {
    label_->setTextColor(clickTextColor_);
    label_->setPosition(label_->getPosition() + clickInnerOffset_);
    if (!clickText_.empty()) label_->setString(clickText_);
    if (label_->isOutlineEnabled()) label_->enableOutline(clickOutlineColor_, outlineSize_);
    if (underline_) drawUnderLine(clickTextColor_);
  }
  if (bgColorLayer_) {
    bgColorLayer_->setColor(Color3B(bgClickColor_));
    bgColorLayer_->setOpacity(bgClickColor_.a);
  }
  if (disabledBg_) {
    disabledBg_->setVisible(false);
    if (clickBg_) clickBg_->setVisible(true);
  }
}

// ---- layout

void FlatButton::doLayout() {
  if (!needsLayout_) return;
  // Cleared first: the layouts below read and set the size through the overridden members.
  needsLayout_ = false;
  if (textAlign_ != kVertical)
    layoutHorizontally();
  else
    layoutVertically();
  if (label_ && underline_) drawUnderLine(label_->getTextColor());
  const Size s = rawContentSize();
  const Size inner{s.width - padding_.left - padding_.right, s.height - padding_.top - padding_.bottom};
  const Vec2 centre{inner.width * 0.5f + padding_.left, inner.height * 0.5f + padding_.bottom};
  for (engine::Node* n : {static_cast<engine::Node*>(bg_), static_cast<engine::Node*>(clickBg_),
                          static_cast<engine::Node*>(disabledBg_)}) {
    if (!n) continue;
    n->setContentSize(inner);
    n->setPosition(centre);
  }
  if (bgColorLayer_) {
    bgColorLayer_->setContentSize(inner);
    bgColorLayer_->setPosition({padding_.left, padding_.bottom});
  }
  if (clickMask_) ensureClickMask();
  needsLayout_ = false;
}

Size FlatButton::getInstinctSize() const {
  Size iconSize, labelSize;
  if (icon_) {
    const Size c = icon_->getContentSize();
    iconSize = {c.width * iconScale_, c.height * iconScale_};
  }
  if (label_) {
    const Size c = label_->getContentSize();
    labelSize = {c.width * label_->getScaleX(), c.height * label_->getScaleY()};
  }
  const float margin = icon_ && label_ ? textMargin_ : 0;
  if (textAlign_ != kVertical)
    return {iconSize.width + labelSize.width + margin, std::max(iconSize.height, labelSize.height)};
  return {std::max(iconSize.width, labelSize.width),
          std::max(iconSize.height + labelSize.height + margin, iconSize.height)};
}

void FlatButton::applyAutoScale(float reserved) {
  if (!autoScale_ || !label_) return;
  float limit = autoScaleWidth_ > kEpsilon ? autoScaleWidth_ : rawContentSize().width;
  limit -= reserved;
  // A limit of nothing would hide or mirror the text: leave it at its size.
  if (limit <= kEpsilon) return;
  const float width = label_->getContentSize().width;
  if (width > limit) label_->setScale(limit / width);
}

void FlatButton::layoutVertically() {
  Size s = rawContentSize();
  applyAutoScale(0);
  const Size inst = getInstinctSize();
  if (!fixedSize_) {
    Widget::setContentSize(inst);
    s = inst;
  }
  const float cy = padding_.bottom + (s.height - padding_.top - padding_.bottom) * 0.5f;
  float top = cy + inst.height * 0.5f;
  if (icon_) {
    const float ih = icon_->getContentSize().height * iconScale_;
    Vec2 p{s.width * 0.5f, top - ih * 0.5f};
    if (!(iconOffset_ == Vec2{})) p = p + iconOffset_;
    icon_->setPosition(p);
    if (iconScale_ > 0) icon_->setScale(iconScale_);
    iconPosition_ = p;
    top -= ih;
  }
  if (label_) {
    top -= textMargin_;
    const float lh = label_->getContentSize().height * label_->getScaleY();
    Vec2 p{s.width * 0.5f, top - lh * 0.5f};
    if (!(labelOffset_ == Vec2{})) p = p + labelOffset_;
    label_->setPosition(p);
    labelPosition_ = p;
  }
}

void FlatButton::layoutHorizontally() {
  Size s = rawContentSize();
  applyAutoScale(icon_ ? icon_->getContentSize().width * iconScale_ + textMargin_ : 0);
  const Size inst = getInstinctSize();
  if (!fixedSize_) {
    Widget::setContentSize(inst);
    s = inst;
  }
  float x = padding_.left + (s.width - padding_.left - padding_.right) * 0.5f - inst.width * 0.5f;
  const float y = s.height * 0.5f;
  const bool rtl = isRightToLeft(getLang());

  auto placeIcon = [&](bool mirrored) {
    if (!icon_) return;
    const float w = icon_->getContentSize().width;
    Vec2 p{x + w * iconScale_ * 0.5f, y};
    if (!(iconOffset_ == Vec2{}))
      p = mirrored ? Vec2{p.x - iconOffset_.x, p.y + iconOffset_.y} : p + iconOffset_;
    icon_->setPosition(p);
    if (iconScale_ > 0) icon_->setScale(iconScale_);
    iconPosition_ = p;
    x += w * icon_->getScaleX() + textMargin_;
  };
  auto placeLabel = [&](bool mirrored) {
    if (!label_) return;
    const float w = label_->getContentSize().width * label_->getScaleX();
    Vec2 p{x + w * 0.5f, y};
    if (!(labelOffset_ == Vec2{}))
      p = mirrored ? Vec2{p.x - labelOffset_.x, p.y + labelOffset_.y} : p + labelOffset_;
    label_->setPosition(p);
    labelPosition_ = p;
    x += w + textMargin_;
  };
  if (rtl) {
    placeLabel(true);
    placeIcon(true);
  } else {
    placeIcon(false);
    placeLabel(false);
  }
}

// ---- animations

void FlatButton::enableAnimate() {
  using engine::DelayTime;
  using engine::ScaleTo;
  runAction(engine::RepeatForever::create(engine::Sequence::create(
      DelayTime::create(0.5f), ScaleTo::create(0.15f, 1.2f), ScaleTo::create(0.15f, 0.95f),
      ScaleTo::create(0.03f, 1.0f), ScaleTo::create(0.15f, 1.2f), ScaleTo::create(0.15f, 0.95f),
      ScaleTo::create(0.03f, 1.0f), DelayTime::create(1.5f))));
}

void FlatButton::runBeatAnim(float delay, int times) {
  using engine::ScaleTo;
  stopActionByTag(kBeatAnimTag);
  if (times <= 0) return;
  const float s0 = getScale();
  auto* beat = engine::Sequence::create(
      ScaleTo::create(0.16f, 1.2f * s0), ScaleTo::create(0.16f, 0.98f * s0), ScaleTo::create(0.08f, s0),
      ScaleTo::create(0.16f, 1.18f * s0), ScaleTo::create(0.16f, 0.98f * s0), ScaleTo::create(0.08f, s0),
      engine::DelayTime::create(delay));
  auto* action = engine::Repeat::create(beat, static_cast<unsigned>(times));
  action->setTag(kBeatAnimTag);
  runAction(action);
}

void FlatButton::runFlashAnim(const std::string& frame, float delay, int times) {
  const Size size = getContentSize();
  engine::Node* stencil = nullptr;
  if (!bgFrame_.empty()) {
    auto* copy = makeNineSlice(bgFrame_, bg_ ? bg_->getCapInsets() : engine::Rect{});
    if (copy) copy->setContentSize(size);
    stencil = copy;
  } else if (!iconFrame_.empty()) {
    stencil = makeSprite(iconFrame_);
  }
  if (!stencil) return;
  stencil->setPosition({size.width * 0.5f, size.height * 0.5f});

  if (auto* existing = dynamic_cast<engine::ClippingNode*>(getChildByName(kFlashName))) {
    existing->setStencil(stencil);
    return;
  }
  auto* clip = engine::ClippingNode::create(stencil);
  if (!clip) return;
  clip->setName(kFlashName);
  clip->setAlphaThreshold(0.5f);
  clip->setInverted(false);
  clip->setCascadeOpacityEnabled(true);
  addChild(clip, 1000);
  auto* light = makeSprite(frame);
  if (!light || times <= 0) return;
  clip->addChild(light);
  const float w = light->getContentSize().width;
  const Vec2 start{-w, size.height * 0.5f};
  light->setPosition(start);
  const float d = 2 * w + size.width * getScaleX();
  light->runAction(engine::Repeat::create(
      engine::Sequence::create(engine::MoveBy::create(d * 0.0008f, {d, 0}), engine::Place::create(start),
                               engine::DelayTime::create(delay)),
      static_cast<unsigned>(times)));
}

}  // namespace zorva
