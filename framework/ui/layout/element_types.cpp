// The framework's element types, in the order they are tested.
#include "framework/ui/layout/element_types.h"

#include <cmath>
#include <exception>

#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "engine/render/color_layer.h"
#include "engine/render/draw_node.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/ui/widget.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/layout/node_maker.h"
#include "framework/ui/text/default_fonts.h"
#include "framework/ui/text/label_factory.h"

namespace zorva {

engine::Sprite* makeSpriteFromImage(const std::string& image) {
  if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(image))
    return engine::Sprite::createWithSpriteFrameName(image);
  return engine::Sprite::create(image);
}

engine::NineSliceSprite* makeNineSliceFromImage(const std::string& image, const engine::Rect& capInsets) {
  if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(image))
    return engine::NineSliceSprite::createWithSpriteFrameName(image, capInsets);
  return engine::NineSliceSprite::create(image, capInsets);
}

std::string getFontName(const json& element) {
  std::string font = getString(element, "font");
  if (!font.empty()) return font;
  return getBool(element, "bold", false) ? defaultBoldFontName() : defaultFontName();
}

engine::Label* createLabel(const json& element) {
  const std::string text = L_STR(getString(element, "text"));
  const float size = getFloat(element, "textSize", 24);
  const engine::Color4B white = engine::Color4B::WHITE;
  const bool bold = getBool(element, "bold", false);
  engine::Label* label = nullptr;
  if (hasKey(element, "font")) {
    label = makeTTF(nullptr, text, getString(element, "font"), size, white);
  } else if (getBool(element, "system", false)) {
    label = bold ? makeBoldSystemLabel(nullptr, text, size, white) : makeSystemLabel(nullptr, text, size, white);
  } else if (bold) {
    label = makeBoldLabel(nullptr, text, size, white);
  } else if (getBool(element, "light", false)) {
    label = makeLightLabel(nullptr, text, size, white);
  } else {
    label = makeLabel(nullptr, text, size, white);
  }
  if (!label) return nullptr;

  if (hasKey(element, "width") || hasKey(element, "height")) {
    const float w = getFloat(element, "width", 0), h = getFloat(element, "height", 0);
    if (hasKey(element, "autoScale") && w != 0) {
      const float contentWidth = label->getContentSize().width;
      const float ratio = contentWidth > 0 ? w / contentWidth : 1;
      label->setScale(std::isfinite(ratio) && ratio < 1 ? ratio : 1);
    } else {
      label->setDimensions(w, h);
    }
  }
  if (hasKey(element, "textColor")) label->setTextColor(getColor(element, "textColor"));
  if (hasKey(element, "shadowColor")) {
    engine::Size offset = getSize(element, "shadowOffset");
    if (offset == engine::Size::zero()) offset = {0, -2};
    label->enableShadow(getColor(element, "shadowColor"), offset, 0);
  }
  if (hasKey(element, "textAlign")) {
    const bool rtl = isRTL() && getBool(element, "enableRTL", false);
    const std::string align = getString(element, "textAlign");
    if (align == "center")
      label->setHorizontalAlignment(engine::TextHAlign::Center);
    else if (align == "left")
      label->setHorizontalAlignment(rtl ? engine::TextHAlign::Right : engine::TextHAlign::Left);
    else if (align == "right")
      label->setHorizontalAlignment(rtl ? engine::TextHAlign::Left : engine::TextHAlign::Right);
  }
  if (hasKey(element, "outlineColor"))
    label->enableOutline(getColor(element, "outlineColor"), getInt(element, "outlineSize", 1));
  return label;
}

engine::Label* createBMFontLabel(const json& element) {
  return makeBMFontLabel(nullptr, L_STR(getString(element, "text")), getString(element, "font"));
}

engine::ClippingNode* NodeMaker::createClip(engine::Node*, const json& element) {
  const std::string image = getString(element, "stencil");
  engine::Node* stencil = hasKey(element, "rect")
                              ? static_cast<engine::Node*>(makeNineSliceFromImage(image, getRect(element, "rect")))
                              : static_cast<engine::Node*>(makeSpriteFromImage(image));
  if (!stencil) {
    // Without a stencil there is nothing to size or place: no clip at all.
    engine::log("[Layout] Clip stencil \"%s\" could not be loaded", image.c_str());
    return nullptr;
  }
  engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
  if (!clip) return nullptr;
  clip->setAlphaThreshold(0.5f);
  clip->setInverted(getBool(element, "inverted", false));
  clip->setCascadeOpacityEnabled(true);
  if (hasKey(element, "size")) {
    const engine::Size size = getSize(element, "size");
    stencil->setContentSize(size);
    clip->setContentSize(size);
  }
  // The clip has no parent yet: this first alignment measures against the visible size, and
  // the common keys align it again inside its parent.
  alignNode(clip, element);
  if (!(clip->getPosition() == engine::Vec2())) {
    engine::Size around = clip->getContentSize();
    if (around == engine::Size::zero()) around = visibleSize();
    stencil->setPosition(engine::Vec2(around.width * 0.5f, around.height * 0.5f) + getVec2(element, "offset"));
  } else {
    stencil->setPosition(getVec2(element, "pos"));
  }
  return clip;
}

namespace {

using Builder = engine::Node* (*)(NodeMaker& maker, const json& element);

engine::Node* buildContainer(NodeMaker&, const json&) { return engine::Node::create(); }

engine::Node* buildWidget(NodeMaker&, const json&) { return engine::ui::Widget::create(); }

engine::Node* buildColor(NodeMaker&, const json& e) { return engine::ColorLayer::create(getColor(e, "color")); }

engine::Node* buildGradientColor(NodeMaker&, const json& e) {
  return engine::GradientLayer::create(getColor(e, "stColor"), getColor(e, "endColor"));
}

engine::Node* buildLabel(NodeMaker&, const json& e) { return createLabel(e); }

engine::Node* buildBMFont(NodeMaker&, const json& e) { return createBMFontLabel(e); }

engine::Node* buildSprite(NodeMaker&, const json& e) {
  engine::Sprite* sprite = makeSpriteFromImage(getString(e, "src"));
  if (!sprite) return nullptr;
  if (getBool(e, "flipX", false)) sprite->setFlippedX(true);
  if (getBool(e, "flipY", false)) sprite->setFlippedY(true);
  if (isRTL() && getBool(e, "flipRTL", false)) sprite->setFlippedX(true);
  return sprite;
}

engine::Node* buildScale9(NodeMaker&, const json& e) {
  return makeNineSliceFromImage(getString(e, "src"), getRect(e, "rect"));
}

engine::Node* buildClip(NodeMaker& maker, const json& e) { return maker.createClip(nullptr, e); }

engine::Node* buildLine(NodeMaker&, const json& e) {
  engine::DrawNode* line = engine::DrawNode::create(getFloat(e, "width", 2));
  if (!line) return nullptr;
  line->drawLine(getVec2(e, "from"), getVec2(e, "to"), engine::Color4F(getColor(e, "color")));
  return line;
}

engine::Node* buildRect(NodeMaker&, const json& e) {
  const engine::Size size = getSize(e, "size");
  return engine::ColorLayer::create(getColor(e, "color"), size.width, size.height);
}

engine::Node* buildGradient(NodeMaker&, const json& e) {
  const engine::Vec2 direction = hasKey(e, "vec") ? getVec2(e, "vec") : engine::Vec2(0, -1);
  return engine::GradientLayer::create(getColor(e, "start"), getColor(e, "end"), direction);
}

engine::Node* buildRichText(NodeMaker&, const json& e) {
  float size = getFloat(e, "fontSize", 0);
  if (size <= 0) size = 12;
  std::string color = getString(e, "color");
  if (color.empty()) color = "#ffffff";
  return makeRichText(nullptr, L_STR(getString(e, "text")), getFontName(e), size, color);
}

struct ElementType {
  const char* name;
  // Null: the class this type makes is not part of the build yet; the element is skipped.
  Builder build;
};

// Every framework type. The ones without a builder wait for their classes: the flat button,
// the layout rows, padding and embedded scroll view, background and repeated sprites, the
// skeletal animation node, particle systems, the calendar, the circular progress, the score
// controller and progress timer, the touch shield, the text field, and the engine's list view,
// check box, edit box and layout container.
constexpr ElementType kElementTypes[] = {
    {"Button", nullptr},
    {"Container", buildContainer},
    {"Widget", buildWidget},
    {"Color", buildColor},
    {"GradientColor", buildGradientColor},
    {"Label", buildLabel},
    {"BMFont", buildBMFont},
    {"Sprite", buildSprite},
    {"BgSprite", nullptr},
    {"RepeatSprite", nullptr},
    {"Spine", nullptr},
    {"Row", nullptr},
    {"Column", buildContainer},
    {"Scale9", buildScale9},
    {"Clip", buildClip},
    {"Particle", nullptr},
    {"Line", buildLine},
    {"Rect", buildRect},
    {"Calendar", nullptr},
    {"CircularProgress", nullptr},
    {"Gradient", buildGradient},
    {"ShallowTouches", nullptr},
    {"Padding", nullptr},
    {"ScrollView", nullptr},
    {"ListView", nullptr},
    {"CheckBox", nullptr},
    {"Input", nullptr},
    {"ScoreController", nullptr},
    {"RichText", buildRichText},
    {"ProgressTimer", nullptr},
    {"EditBox", nullptr},
    {"Layout", nullptr},
};

}  // namespace

engine::Node* NodeMaker::makeCommonNode(engine::Node*, const json& element) {
  const std::string type = getString(element, "type");
  for (const ElementType& t : kElementTypes) {
    if (type != t.name) continue;
    if (!t.build) {
      engine::log("[Layout] element type \"%s\" is not available in this build", t.name);
      return nullptr;
    }
    try {
      return t.build(*this, element);
    } catch (const std::exception& e) {
      engine::log("[Layout] element \"%s\" could not be built: %s", t.name, e.what());
    } catch (...) {
      engine::log("[Layout] element \"%s\" could not be built", t.name);
    }
    return nullptr;
  }
  return nullptr;
}

}  // namespace zorva
