// The framework's element types, in the order they are tested.
#include "framework/ui/layout/element_types.h"

#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "engine/render/color_layer.h"
#include "engine/render/draw_node.h"
#include "engine/render/particle_system.h"
#include "engine/ui/check_box.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/layout_container.h"
#include "engine/ui/list_view.h"
#include "engine/ui/widget.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/json_read.h"
#include "framework/ui/layout/node_maker.h"
#include "framework/ui/text/default_fonts.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/calendar_view.h"
#include "framework/ui/widgets/embed_scroll_view.h"
#include "framework/ui/widgets/external_calls.h"
#include "framework/ui/widgets/layout_row.h"
#include "framework/ui/widgets/padding.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "framework/ui/widgets/sprite_nodes.h"
#include "framework/ui/widgets/text_field.h"

namespace zorva {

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

SpineAnimation* createSpine(const json& element) {
  const std::string src = getString(element, "src");
  SpineAnimation* spine = ext::makeNode<SpineAnimation>(nullptr, src + ".json", src + ".atlas");
  if (!spine) return nullptr;
  const json* children = findMember(element, "children");
  if (children && children->is_array()) {
    for (const json& child : *children) {
      const std::string type = getString(child, "type");
      if (type == "Animation") {
        spine->setAnimation(getInt(child, "index", 0), getString(child, "name"), getBool(child, "repeat", true));
      } else if (type == "Random") {
        // Entries without children give an empty list, names that are not text empty names.
        std::vector<std::string> names;
        const json* choices = findMember(child, "children");
        if (choices && choices->is_array())
          for (const json& choice : *choices) names.push_back(getString(choice, "name"));
        spine->randomAnimation(getInt(child, "index", 0), names, getInt(child, "minInterval", 0),
                               getInt(child, "maxInterval", 0));
      }
    }
  }
  if (hasKey(element, "skin")) spine->setSkin(getString(element, "skin"));
  return spine;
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

engine::Node* buildBgSprite(NodeMaker&, const json& e) {
  BgSprite* sprite = BgSprite::create(getString(e, "src"));
  if (!sprite) return nullptr;
  if (getBool(e, "flipX", false)) sprite->setFlippedX(true);
  if (getBool(e, "flipY", false)) sprite->setFlippedY(true);
  return sprite;
}

engine::Node* buildRepeatSprite(NodeMaker&, const json& e) {
  return make<RepeatSprite>(nullptr, getString(e, "src"), getSize(e, "size"));
}

engine::Node* buildRow(NodeMaker&, const json& e) { return make<LayoutRow>(nullptr, getBool(e, "enableRTL", false)); }

engine::Node* buildPadding(NodeMaker&, const json& e) {
  Padding* padding = make<Padding>(nullptr);
  if (!padding) return nullptr;
  if (hasKey(e, "bg")) padding->setBackground(getString(e, "bg"), getRect(e, "rect"));
  if (hasKey(e, "padding")) padding->setPadding(getRect(e, "padding"));
  if (hasKey(e, "maxSize")) padding->setMaxSize(getSize(e, "maxSize"));
  if (hasKey(e, "minSize")) padding->setMinSize(getSize(e, "minSize"));
  return padding;
}

engine::Node* buildScrollView(NodeMaker&, const json& e) { return make<EmbedScrollView>(nullptr, e); }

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

engine::Node* buildButton(NodeMaker& maker, const json& e) {
  FlatButton* button = make<FlatButton>(nullptr);
  if (button) maker.setFlatButtonProps(button, e);
  return button;
}

engine::Node* buildShallowTouches(NodeMaker&, const json&) { return make<ShallowTouches>(nullptr); }

engine::Node* buildSpine(NodeMaker&, const json& e) { return createSpine(e); }

engine::Node* buildParticle(NodeMaker&, const json& e) { return engine::ParticleSystem::create(getString(e, "src")); }

engine::Node* buildCalendar(NodeMaker&, const json& e) {
  CalendarView* calendar = ext::makeNode<CalendarView>(nullptr);
  if (calendar && hasKey(e, "margin")) calendar->margin = getRect(e, "margin");
  return calendar;
}

engine::Node* buildCircularProgress(NodeMaker&, const json& e) {
  CircularProgress* ring = ext::makeNode<CircularProgress>(nullptr);
  if (!ring) return nullptr;
  CircularProgress::Options options;
  options.innerRadius = getFloat(e, "innerRadius", 0);
  options.outerRadius = getFloat(e, "outterRadius", 0);
  options.trackColor = engine::Color4F(getColor(e, "trackColor"));
  options.progressColor = engine::Color4F(getColor(e, "progressColor"));
  options.trackImg = getString(e, "trackImg");
  ring->setOptions(options);
  ring->setProgress(getFloat(e, "progress", 0));
  return ring;
}

engine::Node* buildListView(NodeMaker&, const json& e) {
  engine::ui::ListView* list = engine::ui::ListView::create();
  if (!list) return nullptr;
  using Direction = engine::ui::ScrollView::Direction;
  if (hasKey(e, "dir")) {
    const std::string dir = getString(e, "dir");
    list->setDirection(dir == "horizontal" ? Direction::Horizontal
                       : dir == "vertical" ? Direction::Vertical
                       : dir == "both"     ? Direction::Both
                                           : Direction::None);
  }
  if (hasKey(e, "itemMargin")) list->setItemMargin(getFloat(e, "itemMargin", 0));
  return list;
}

engine::Node* buildCheckBox(NodeMaker&, const json& e) {
  return engine::ui::CheckBox::create(getString(e, "bg"), getString(e, "cross"), engine::ui::TextureResType::Plist);
}

engine::Node* buildScoreController(NodeMaker&, const json&) {
  // Its label is the parent it is added to; it finds it on entering the stage.
  return ext::makeNode<ScoreController>(nullptr);
}

engine::Node* buildProgressTimer(NodeMaker&, const json& e) {
  ZorvaProgressTimer* timer = ZorvaProgressTimer::create(makeSpriteFromImage(getString(e, "img")));
  if (!timer) return nullptr;
  if (getBool(e, "radial", false)) {
    timer->setType(engine::ProgressTimer::Type::Radial);
  } else {
    timer->setType(engine::ProgressTimer::Type::Bar);
    timer->setMidpoint({0, 0.5f});
    timer->setBarChangeRate({1, 0});
  }
  if (hasKey(e, "midpoint")) timer->setMidpoint(getVec2(e, "midpoint"));
  if (hasKey(e, "changeRate")) timer->setBarChangeRate(getVec2(e, "changeRate"));
  timer->setPercentage(getFloat(e, "percent", 0));
  return timer;
}

const std::unordered_map<std::string, engine::ui::InputMode>& inputModes() {
  using engine::ui::InputMode;
  static const std::unordered_map<std::string, InputMode> modes = {
      {"ANY", InputMode::Any},         {"EMAIL_ADDRESS", InputMode::EmailAddress},
      {"NUMERIC", InputMode::Numeric}, {"PHONE_NUMBER", InputMode::PhoneNumber},
      {"URL", InputMode::Url},         {"DECIMAL", InputMode::Decimal},
      {"SINGLE_LINE", InputMode::SingleLine},
  };
  return modes;
}
// Filled at program load, not at the first edit box.
[[maybe_unused]] const auto& kInputModes = inputModes();

engine::Node* buildEditBox(NodeMaker&, const json& e) {
  engine::ui::EditBox* box = engine::ui::EditBox::create(getSize(e, "size"), nullptr);
  if (!box) return nullptr;
  // The box is autoreleased: an unknown input mode throws and the guard drops it with the pool.
  if (hasKey(e, "inputMode")) box->setInputMode(inputModes().at(getString(e, "inputMode")));
  if (hasKey(e, "placeHolderText")) box->setPlaceholder(L_STR(getString(e, "placeHolderText")));
  if (hasKey(e, "textSize")) box->setFontSize(getInt(e, "textSize", 0));
  if (hasKey(e, "placeHolderTextSize")) box->setPlaceholderFontSize(getInt(e, "placeHolderTextSize", 0));
  if (hasKey(e, "textColor")) box->setFontColor(getColor(e, "textColor"));
  if (hasKey(e, "placeHolderTextColor")) box->setPlaceholderFontColor(getColor(e, "placeHolderTextColor"));
  if (hasKey(e, "maxLength")) box->setMaxLength(getInt(e, "maxLength", 0));
  if (isRTL()) box->setTextHorizontalAlignment(engine::TextHAlign::Right);
  const std::string font = getFontName(e);
  box->setFontName(font);
  box->setPlaceholderFontName(font);
  return box;
}

engine::Node* buildInput(NodeMaker&, const json& e) { return make<TextField>(nullptr, getSize(e, "size"), 28.f); }

engine::Node* buildLayout(NodeMaker&, const json& e) {
  engine::ui::LayoutContainer* layout = engine::ui::LayoutContainer::create();
  if (!layout) return nullptr;
  using Type = engine::ui::LayoutContainer::Type;
  const std::string orientation = getString(e, "orientation");
  // "horizantal" is the spelling the layout files use; "horizontal" is not recognised.
  if (orientation == "vertical")
    layout->setLayoutType(Type::Vertical);
  else if (orientation == "horizantal")
    layout->setLayoutType(Type::Horizontal);
  else if (orientation == "relative")
    layout->setLayoutType(Type::Relative);
  return layout;
}

struct ElementType {
  const char* name;
  Builder build;
};

// Every framework type.
constexpr ElementType kElementTypes[] = {
    {"Button", buildButton},
    {"Container", buildContainer},
    {"Widget", buildWidget},
    {"Color", buildColor},
    {"GradientColor", buildGradientColor},
    {"Label", buildLabel},
    {"BMFont", buildBMFont},
    {"Sprite", buildSprite},
    {"BgSprite", buildBgSprite},
    {"RepeatSprite", buildRepeatSprite},
    {"Spine", buildSpine},
    {"Row", buildRow},
    {"Column", buildContainer},
    {"Scale9", buildScale9},
    {"Clip", buildClip},
    {"Particle", buildParticle},
    {"Line", buildLine},
    {"Rect", buildRect},
    {"Calendar", buildCalendar},
    {"CircularProgress", buildCircularProgress},
    {"Gradient", buildGradient},
    {"ShallowTouches", buildShallowTouches},
    {"Padding", buildPadding},
    {"ScrollView", buildScrollView},
    {"ListView", buildListView},
    {"CheckBox", buildCheckBox},
    {"Input", buildInput},
    {"ScoreController", buildScoreController},
    {"RichText", buildRichText},
    {"ProgressTimer", buildProgressTimer},
    {"EditBox", buildEditBox},
    {"Layout", buildLayout},
};

}  // namespace

engine::Node* NodeMaker::makeCommonNode(engine::Node*, const json& element) {
  const std::string type = getString(element, "type");
  for (const ElementType& t : kElementTypes) {
    if (type != t.name) continue;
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
