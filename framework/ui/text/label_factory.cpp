#include "framework/ui/text/label_factory.h"

#include "framework/services/util/strings.h"
#include "framework/ui/text/default_fonts.h"

namespace zorva {

namespace {

bool endsWithTTF(const std::string& name) {
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
}

engine::Label* adopt(engine::Node* parent, engine::Label* label) {
  if (label && parent) parent->addChild(label);
  return label;
}

engine::Label* systemLabel(engine::Node* parent, const std::string& text, const std::string& font, float size,
                           const engine::Color4B& color) {
  engine::Label* label = engine::Label::createWithSystemFont(text, font, size, {}, engine::TextHAlign::Left,
                                                             engine::TextVAlign::Top);
  if (label) label->setTextColor(color);
  return adopt(parent, label);
}

}  // namespace

engine::Label* makeSystemLabel(engine::Node* parent, const std::string& text, float size,
                               const engine::Color4B& color) {
  return systemLabel(parent, text, defaultSystemFont(), size, color);
}

engine::Label* makeBoldSystemLabel(engine::Node* parent, const std::string& text, float size,
                                   const engine::Color4B& color) {
  return systemLabel(parent, text, defaultSystemBoldFont(), size, color);
}

engine::Label* makeTTF(engine::Node* parent, const std::string& text, const std::string& font, float size,
                       const engine::Color4B& color) {
  const std::string file = endsWithTTF(font) ? font : "fonts/" + font + ".ttf";
  engine::Label* label =
      engine::Label::createWithTTF(text, file, size, {}, engine::TextHAlign::Left, engine::TextVAlign::Top);
  if (label && !(color == engine::Color4B::WHITE)) label->setTextColor(color);
  return adopt(parent, label);
}

engine::Label* makeLabel(engine::Node* parent, const std::string& text, float size, const engine::Color4B& color) {
  const std::string font = defaultFontName();
  if (endsWithTTF(font) && shouldUseTTF()) return makeTTF(parent, text, font, size, color);
  return makeSystemLabel(parent, text, size, color);
}

engine::Label* makeBoldLabel(engine::Node* parent, const std::string& text, float size,
                             const engine::Color4B& color) {
  const std::string font = defaultBoldFontName();
  if (endsWithTTF(font) && shouldUseTTF()) return makeTTF(parent, text, font, size, color);
  return makeBoldSystemLabel(parent, text, size, color);
}

engine::Label* makeLightLabel(engine::Node* parent, const std::string& text, float size,
                              const engine::Color4B& color) {
  const std::string font = defaultLightFontName();
  if (endsWithTTF(font) && shouldUseTTF()) return makeTTF(parent, text, font, size, color);
  return systemLabel(parent, text, defaultSystemLightFont(), size, color);
}

void setFontSize(engine::Label* label, float size) {
  if (!label) return;
  switch (label->getLabelKind()) {
    case engine::LabelKind::TTF: {
      engine::TrueTypeConfig config = label->getTrueTypeConfig();
      config.fontSize = size;
      label->setTrueTypeConfig(config);
      break;
    }
    case engine::LabelKind::System:
      label->setSystemFontSize(size);
      break;
    default:
      break;
  }
}

float getFontSize(const engine::Label* label) {
  if (!label) return 0;
  switch (label->getLabelKind()) {
    case engine::LabelKind::TTF:
      return label->getTrueTypeConfig().fontSize;
    case engine::LabelKind::System:
      return label->getSystemFontSize();
    default:
      return 0;
  }
}

namespace {

void setWeight(engine::Label* label, bool on, const std::string& ttfOn, const std::string& systemOn) {
  if (!label) return;
  switch (label->getLabelKind()) {
    case engine::LabelKind::TTF: {
      engine::TrueTypeConfig config = label->getTrueTypeConfig();
      config.fontFilePath = on ? ttfOn : defaultFontName();
      label->setTrueTypeConfig(config);
      break;
    }
    case engine::LabelKind::System:
      label->setSystemFontName(on ? systemOn : defaultSystemFont());
      break;
    default:
      break;
  }
}

}  // namespace

void setBold(engine::Label* label, bool bold) {
  setWeight(label, bold, defaultBoldFontName(), defaultSystemBoldFont());
}

void setLight(engine::Label* label, bool light) {
  setWeight(label, light, defaultLightFontName(), defaultSystemLightFont());
}

engine::Label* makeBMFontLabel(engine::Node* parent, const std::string& text, const std::string& fontFile) {
  return adopt(parent, engine::Label::createWithBMFont(fontFile, text, engine::TextHAlign::Left, 0, {}));
}

std::string richTextOpening(const RichTextStyle& style) {
  std::string open = "<font";
  if (!style.face.empty()) open += " face='" + style.face + "'";
  if (style.size > 0) open += to_string(" size='%f'", static_cast<double>(style.size));
  if (!style.color.empty()) open += " color='" + style.color + "'";
  return open + ">";
}

engine::ui::RichText* makeRichText(engine::Node* parent, const std::string& text, const std::string& face,
                                   float size, const std::string& color) {
  const engine::ui::RichTextDefaults defaults = {
      {engine::ui::RichText::kFontSize, to_string("%f", static_cast<double>(size))},
      {engine::ui::RichText::kFontFace, face},
      {engine::ui::RichText::kLinkColor, engine::ui::RichText::kDefaultLinkColor},
  };
  return makeRichText(parent, "<font color='" + color + "'>" + text + "</font>", defaults, RichTextTags{});
}

engine::ui::RichText* makeRichText(engine::Node* parent, const std::string& text, const RichTextStyle& style,
                                   const RichTextTags& tags) {
  engine::ui::RichTextDefaults defaults = {
      {engine::ui::RichText::kLinkColor, engine::ui::RichText::kDefaultLinkColor},
  };
  if (style.size > 0) defaults[engine::ui::RichText::kFontSize] = to_string("%f", static_cast<double>(style.size));
  if (!style.face.empty()) defaults[engine::ui::RichText::kFontFace] = style.face;
  if (!style.color.empty()) defaults[engine::ui::RichText::kFontColor] = style.color;
  return makeRichText(parent, text, defaults, tags);
}

engine::ui::RichText* makeRichText(engine::Node* parent, const std::string& text,
                                   const engine::ui::RichTextDefaults& defaults, const RichTextTags& tags) {
  std::string markup = text;
  for (const auto& [tag, style] : tags) {
    replaceAll(markup, "<" + tag + ">", richTextOpening(style));
    replaceAll(markup, "</" + tag + ">", "</font>");
  }
  engine::ui::RichText* rich = engine::ui::RichText::createWithMarkup(markup, defaults);
  if (!rich) return nullptr;
  rich->setAdaptContentSize(false);
  rich->setWrapMode(engine::ui::WrapMode::PerWord);
  rich->setHorizontalAlignment(engine::TextHAlign::Center);
  if (parent) parent->addChild(rich);
  return rich;
}

}  // namespace zorva
