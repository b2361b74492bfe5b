#include "engine/text/label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/describer.h"
#include "engine/text/bitmap_font.h"
#include "missing_fonts.h"

namespace engine {

namespace {

// The size a bitmap-font label measures with when its file cannot be read.
constexpr float kBitmapFallbackSize = 30;

float length(float v) { return std::isfinite(v) && v > 0 ? v : 0.f; }

// At most two decimals, without trailing zeros: 40, 12.5.
std::string number(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::isfinite(v) ? static_cast<double>(v) : 0.0);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

void checkFontFile(const std::string& file) {
  if (FileSystem::getInstance()->fileExists(file)) return;
  if (detail::firstReportOfMissingFont(file)) log("[Label] font file not found: %s (sizes are estimated)", file.c_str());
}

template <class T>
T* autoreleased(T* node, bool ok) {
  if (!ok) {
    node->release();
    return nullptr;
  }
  node->autorelease();
  return node;
}

}  // namespace

Label::Label() = default;
Label::~Label() = default;

bool Label::init() {
  if (!Node::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  return true;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   const Size& dimensions, TextHAlign hAlign, TextVAlign vAlign) {
  auto* label = new Label();
  bool ok = label->init();
  if (ok) {
    label->setSystemFontName(font);
    label->setSystemFontSize(size);
    label->setString(text);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setAlignment(hAlign, vAlign);
  }
  return autoreleased(label, ok);
}

Label* Label::createWithTTF(const TrueTypeConfig& config, const std::string& text, TextHAlign hAlign,
                            int maxLineWidth) {
  auto* label = new Label();
  bool ok = label->init() && label->setTrueTypeConfig(config);
  if (ok) {
    label->setString(text);
    label->setAlignment(hAlign);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
  }
  return autoreleased(label, ok);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size,
                            const Size& dimensions, TextHAlign hAlign, TextVAlign vAlign) {
  TrueTypeConfig config;
  config.fontFilePath = fontFile;
  config.fontSize = size;
  Label* label = createWithTTF(config, text, hAlign, 0);
  if (label) {
    label->setDimensions(dimensions.width, dimensions.height);
    label->setVerticalAlignment(vAlign);
  }
  return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlign hAlign,
                               int maxLineWidth, const Vec2& imageOffset) {
  auto* label = new Label();
  bool ok = label->init() && label->setBitmapFontFile(fntFile, imageOffset);
  if (ok) {
    label->setString(text);
    label->setAlignment(hAlign);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
  }
  return autoreleased(label, ok);
}

void Label::describe(Describer& out) const {
  out.text("text", text_);
  out.raw("font", fontDescription());
  char color[16];
  std::snprintf(color, sizeof color, "#%02x%02x%02x%02x", textColor_.r, textColor_.g, textColor_.b, textColor_.a);
  out.raw("color", color);
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  changed();
}

int Label::getStringNumLines() const {
  layout();
  return static_cast<int>(lines_.size());
}

std::vector<std::string> Label::getLines() const {
  layout();
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const LineRange& l : lines_)
    out.push_back(encodeUtf8(std::u32string_view(codePoints_).substr(l.begin, l.end - l.begin)));
  return out;
}

bool Label::setTrueTypeConfig(const TrueTypeConfig& config) {
  if (config.fontFilePath.empty()) {
    log("[Label] a TrueType label needs a font file");
    return false;
  }
  ttf_ = config;
  ttf_.fontSize = length(config.fontSize);
  ttf_.outlineSize = std::max(0, config.outlineSize);
  kind_ = LabelKind::TTF;
  checkFontFile(ttf_.fontFilePath);
  changed();
  return true;
}

void Label::setSystemFontName(const std::string& name) {
  systemFont_ = name;
  kind_ = LabelKind::System;
  changed();
}

void Label::setSystemFontSize(float size) {
  systemSize_ = length(size);
  changed();
}

bool Label::setBitmapFontFile(const std::string& file, const Vec2& imageOffset) {
  if (file.empty()) {
    log("[Label] a bitmap-font label needs a font file");
    return false;
  }
  bmFile_ = file;
  bmOffset_ = imageOffset;
  bmFont_ = BitmapFont::load(file);
  kind_ = LabelKind::BMFont;
  changed();
  return true;
}

float Label::getBMFontSize() const {
  return bmFont_ && bmFont_->size() > 0 ? static_cast<float>(bmFont_->size()) : kBitmapFallbackSize;
}

std::string Label::fontDescription() const {
  switch (kind_) {
    case LabelKind::TTF: return "ttf:" + ttf_.fontFilePath + "@" + number(ttf_.fontSize);
    case LabelKind::System: return "sys:" + systemFont_ + "@" + number(systemSize_);
    case LabelKind::BMFont: return "bmf:" + bmFile_;
    case LabelKind::CharMap: break;
  }
  return "charmap";
}

FontKey Label::fontKey() const {
  switch (kind_) {
    case LabelKind::TTF: return {ttf_.fontFilePath, ttf_.fontSize, isBoldFontName(ttf_.fontFilePath)};
    case LabelKind::System: return {systemFont_, systemSize_, isBoldFontName(systemFont_)};
    case LabelKind::BMFont:
    case LabelKind::CharMap: break;
  }
  return {bmFile_, kBitmapFallbackSize, false};
}

void Label::setTextColor(const Color4B& color) { textColor_ = color; }

void Label::enableOutline(const Color4B& color, int size) {
  outline_ = true;
  outlineColor_ = color;
  if (size > 0) outlineSize_ = size;
  changed();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
  shadow_ = true;
  shadowColor_ = color;
  shadowOffset_ = offset;
  shadowBlur_ = std::max(0, blurRadius);
}

void Label::enableUnderline() { underline_ = true; }

void Label::disableEffect() {
  disableEffect(LabelEffect::Outline);
  disableEffect(LabelEffect::Shadow);
  disableEffect(LabelEffect::Underline);
}

void Label::disableEffect(LabelEffect effect) {
  switch (effect) {
    case LabelEffect::Outline:
      if (outline_) changed();
      outline_ = false;
      break;
    case LabelEffect::Shadow: shadow_ = false; break;
    case LabelEffect::Underline: underline_ = false; break;
    case LabelEffect::Normal: break;
  }
}

LabelEffect Label::getLabelEffectType() const {
  if (outline_) return LabelEffect::Outline;
  if (shadow_) return LabelEffect::Shadow;
  return LabelEffect::Normal;
}

Color4B Label::getEffectColor() const {
  if (outline_) return outlineColor_;
  if (shadow_) return shadowColor_;
  return {0, 0, 0, 0};
}

void Label::setDimensions(float width, float height) {
  const Size d{length(width), length(height)};
  if (d == dimensions_) return;
  dimensions_ = d;
  changed();
}

void Label::setMaxLineWidth(float width) {
  maxLineWidth_ = length(width);
  changed();
}

void Label::setLineHeight(float height) {
  lineHeight_ = length(height);
  changed();
}

float Label::getLineHeight() const {
  if (lineHeight_ > 0) return lineHeight_;
  if (kind_ == LabelKind::BMFont && bmFont_) return bmFont_->lineHeight();
  return fontMetrics().lineHeight(fontKey());
}

float Label::outlineExtent() const {
  float size = outline_ ? static_cast<float>(outlineSize_) : 0.f;
  if (kind_ == LabelKind::TTF) size = std::max(size, static_cast<float>(ttf_.outlineSize));
  return 2 * size;
}

const Size& Label::getContentSize() const {
  layout();
  return laidOut_;
}

void Label::layout() const {
  if (!dirty_) return;
  dirty_ = false;
  codePoints_ = decodeUtf8(text_);
  std::vector<Glyph> glyphs;
  glyphs.reserve(codePoints_.size());
  const bool bitmap = kind_ == LabelKind::BMFont && bmFont_;
  const FontKey key = fontKey();
  const FontMetrics& metrics = fontMetrics();
  for (char32_t cp : codePoints_) {
    float a = 0;
    if (cp != U'\n') a = bitmap ? bmFont_->advance(cp) : metrics.advance(cp, key);
    glyphs.push_back({cp, std::isfinite(a) ? a : 0.f});
  }
  const float wrapWidth = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
  lines_ = wrapLines(glyphs, wrapWidth);
  float widest = 0;
  for (const LineRange& l : lines_) widest = std::max(widest, l.width);
  const float extent = outlineExtent();
  laidOut_.width = (dimensions_.width > 0 ? dimensions_.width : widest) + extent;
  laidOut_.height =
      (dimensions_.height > 0 ? dimensions_.height : static_cast<float>(lines_.size()) * getLineHeight()) + extent;
}

void Label::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)flags;
  if (!renderer) return;
  DrawCommand command;
  command.node = this;
  command.kind = "label";
  command.transform = transform;
  command.opacity = getDisplayedOpacity();
  command.color = getDisplayedColor();
  command.globalZ = getGlobalZOrder();
  switch (kind_) {
    case LabelKind::TTF: command.resource = ttf_.fontFilePath; break;
    case LabelKind::System: command.resource = systemFont_; break;
    case LabelKind::BMFont:
    case LabelKind::CharMap: command.resource = bmFile_; break;
  }
  renderer->addCommand(command);
}

}  // namespace engine
