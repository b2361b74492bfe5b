#include "engine/text/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "../platform/xml_events.h"
#include "engine/base/log.h"
#include "engine/scene/describer.h"
#include "engine/text/font_metrics.h"

namespace engine::ui {

namespace {

// Encloses the markup so that text around and between elements forms one document.
constexpr const char* kRoot = "rich-text";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rgb" or "#rrggbb", alpha 255.
bool parseColor(std::string_view text, Color4B& out) {
  if (text.size() != 4 && text.size() != 7) return false;
  if (text[0] != '#') return false;
  int d[6];
  const size_t n = text.size() - 1;
  for (size_t i = 0; i < n; ++i)
    if ((d[i] = hexDigit(text[i + 1])) < 0) return false;
  if (n == 3)
    out = Color4B(uint8_t(d[0] * 17), uint8_t(d[1] * 17), uint8_t(d[2] * 17), 255);
  else
    out = Color4B(uint8_t(d[0] * 16 + d[1]), uint8_t(d[2] * 16 + d[3]), uint8_t(d[4] * 16 + d[5]), 255);
  return true;
}

// A finite size above 0.
bool parseSize(std::string_view text, float& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  float v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || v <= 0) return false;
  out = v;
  return true;
}

std::string lookup(const RichTextDefaults& defaults, const char* key) {
  auto it = defaults.find(key);
  return it == defaults.end() ? std::string() : it->second;
}

struct Style {
  std::string face;
  float size = 12;
  Color4B color = Color4B::WHITE;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string href;
};

struct BaseStyles {
  Style text;
  Color4B linkColor;
};

BaseStyles baseStyles(const RichTextDefaults& defaults) {
  BaseStyles b;
  b.text.face = lookup(defaults, RichText::kFontFace);
  float size = 0;
  if (parseSize(lookup(defaults, RichText::kFontSize), size)) b.text.size = size;
  Color4B color;
  if (parseColor(lookup(defaults, RichText::kFontColor), color)) b.text.color = color;
  b.linkColor = Color4B(0x43, 0x7a, 0xee, 255);
  if (parseColor(lookup(defaults, RichText::kLinkColor), color)) b.linkColor = color;
  return b;
}

bool sameStyle(const RichElement& e, const Style& s) {
  return e.face == s.face && e.size == s.size && e.color == s.color && e.bold == s.bold && e.italic == s.italic &&
         e.underline == s.underline && e.href == s.href;
}

// Appends text in a style: adjacent text of one style joins, '\n' becomes a line break and
// '\r' is dropped.
void appendText(std::vector<RichElement>& out, std::string_view text, const Style& s) {
  size_t i = 0;
  while (i <= text.size()) {
    size_t nl = text.find('\n', i);
    if (nl == std::string_view::npos) nl = text.size();
    std::string part;
    for (char c : text.substr(i, nl - i))
      if (c != '\r') part += c;
    if (!part.empty()) {
      if (!out.empty() && out.back().kind == RichElement::Kind::Text && sameStyle(out.back(), s)) {
        out.back().text += part;
      } else {
        RichElement e;
        e.text = std::move(part);
        e.face = s.face;
        e.size = s.size;
        e.color = s.color;
        e.bold = s.bold;
        e.italic = s.italic;
        e.underline = s.underline;
        e.href = s.href;
        out.push_back(std::move(e));
      }
    }
    if (nl == text.size()) break;
    RichElement br;
    br.kind = RichElement::Kind::LineBreak;
    br.face = s.face;
    br.size = s.size;
    br.color = s.color;
    out.push_back(std::move(br));
    i = nl + 1;
  }
}

void appendBreak(std::vector<RichElement>& out, const Style& s) { appendText(out, "\n", s); }

const char* attribute(const char** atts, const char* name) {
  for (size_t i = 0; atts && atts[i] && atts[i + 1]; i += 2)
    if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
  return nullptr;
}

class MarkupReader : public SaxDelegate {
 public:
  explicit MarkupReader(const BaseStyles& base) : base_(base) {}

  void startElement(void*, const char* name, const char** atts) override {
    if (stack_.empty()) {  // the synthetic root
      stack_.push_back(base_.text);
      return;
    }
    Style s = stack_.back();
    const std::string_view tag = name ? name : "";
    if (tag == "font") {
      if (const char* face = attribute(atts, "face")) s.face = face;
      float size = 0;
      if (const char* v = attribute(atts, "size"); v && parseSize(v, size)) s.size = size;
      Color4B color;
      if (const char* v = attribute(atts, "color"); v && parseColor(v, color)) s.color = color;
    } else if (tag == "b") {
      s.bold = true;
    } else if (tag == "i") {
      s.italic = true;
    } else if (tag == "u") {
      s.underline = true;
    } else if (tag == "a") {
      const char* href = attribute(atts, "href");
      s.href = href ? href : "";
      s.color = base_.linkColor;
      s.underline = true;
    } else if (tag == "br") {
      appendBreak(out, s);
    }
    stack_.push_back(std::move(s));
  }

  void endElement(void*, const char*) override {
    if (!stack_.empty()) stack_.pop_back();
  }

  void textHandler(void*, const char* text, size_t len) override {
    if (!stack_.empty()) appendText(out, std::string_view(text, len), stack_.back());
  }

  std::vector<RichElement> out;

 private:
  const BaseStyles& base_;
  std::vector<Style> stack_;
};

bool endsWithTtf(const std::string& face) {
  if (face.size() < 4) return false;
  std::string ext = face.substr(face.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ttf";
}

FontKey keyOf(const RichElement& e) { return {e.face, e.size, isBoldFontName(e.face)}; }

}  // namespace

bool parseRichMarkup(std::string_view markup, const RichTextDefaults& defaults, std::vector<RichElement>& out) {
  out.clear();
  const BaseStyles base = baseStyles(defaults);
  std::string document;
  document.reserve(markup.size() + 32);
  document += '<';
  document += kRoot;
  document += '>';
  document += markup;
  document += "</";
  document += kRoot;
  document += '>';
  MarkupReader reader(base);
  detail::XmlEventOptions options;
  options.keepWhitespaceText = true;  // the spaces between two elements are text here
  options.source = "rich text";
  if (detail::parseXml(document.data(), document.size(), &reader, nullptr, options)) {
    out = std::move(reader.out);
    return true;
  }
  log("[RichText] markup is not well-formed, shown as plain text");
  appendText(out, markup, base.text);
  return false;
}

RichText::RichText() = default;
RichText::~RichText() = default;

RichText* RichText::create() {
  auto* r = new RichText();
  if (!r->init()) {
    r->release();
    return nullptr;
  }
  r->autorelease();
  return r;
}

RichText* RichText::createWithMarkup(const std::string& markup, const RichTextDefaults& defaults) {
  auto* r = new RichText();
  if (!r->initWithMarkup(markup, defaults)) {
    r->release();
    return nullptr;
  }
  r->autorelease();
  return r;
}

bool RichText::init() { return Widget::init(); }

bool RichText::initWithMarkup(const std::string& markup, const RichTextDefaults& defaults) {
  if (!init()) return false;
  defaults_ = defaults;
  markupValid_ = parseRichMarkup(markup, defaults, elements_);
  changed();
  return true;
}

void RichText::describe(Describer& out) const { out.text("text", plainText()); }

std::string RichText::plainText() const {
  std::string s;
  for (const RichElement& e : elements_) s += e.kind == RichElement::Kind::LineBreak ? std::string("\n") : e.text;
  return s;
}

void RichText::setAdaptContentSize(bool adapt) {
  adapt_ = adapt;
  changed();
}

void RichText::setWrapMode(WrapMode mode) {
  wrapMode_ = mode;
  changed();
}

void RichText::setHorizontalAlignment(TextHAlign align) {
  hAlign_ = align;
  changed();
}

void RichText::setContentSize(const Size& size) {
  requested_ = {std::isfinite(size.width) && size.width > 0 ? size.width : 0.f,
                std::isfinite(size.height) && size.height > 0 ? size.height : 0.f};
  Widget::setContentSize(requested_);
  changed();
}

const Size& RichText::getContentSize() const {
  ensureLayout();
  return Widget::getContentSize();
}

const std::vector<Node*>& RichText::getChildren() const {
  ensureLayout();
  return Widget::getChildren();
}

void RichText::layoutText() {
  dirty_ = false;
  rebuild();
}

int RichText::getLineCount() const {
  ensureLayout();
  return lineCount_;
}

const std::vector<Node*>& RichText::getProtectedChildren() const { return getChildren(); }

Node* RichText::getProtectedChildByTag(int tag) const {
  ensureLayout();
  for (const RichPiece& p : pieces_)
    if (p.label->getTag() == tag) return p.label;
  return nullptr;
}

const std::vector<RichPiece>& RichText::pieces() const {
  ensureLayout();
  return pieces_;
}

std::vector<Label*> RichText::linkLabels(const std::string& href) const {
  ensureLayout();
  std::vector<Label*> out;
  for (const RichPiece& p : pieces_)
    if (elements_[p.element].href == href && !href.empty()) out.push_back(p.label);
  return out;
}

void RichText::visit(Renderer* renderer, const Affine& parentTransform, uint32_t parentFlags) {
  ensureLayout();
  Widget::visit(renderer, parentTransform, parentFlags);
}

void RichText::ensureLayout() const {
  if (!dirty_) return;
  // Laying out only replaces this node's own internal labels; the node itself is never const.
  auto* self = const_cast<RichText*>(this);
  self->dirty_ = false;
  self->rebuild();
}

void RichText::clearPieces() {
  pieces_.clear();
  removeAllChildren(true);
}

void RichText::rebuild() {
  clearPieces();
  const FontMetrics& metrics = fontMetrics();

  std::vector<Glyph> glyphs;
  std::vector<size_t> owner;
  for (size_t i = 0; i < elements_.size(); ++i) {
    const RichElement& e = elements_[i];
    if (e.kind == RichElement::Kind::LineBreak) {
      glyphs.push_back({U'\n', 0});
      owner.push_back(i);
      continue;
    }
    const FontKey key = keyOf(e);
    for (char32_t cp : decodeUtf8(e.text)) {
      const float a = metrics.advance(cp, key);
      glyphs.push_back({cp, std::isfinite(a) ? a : 0.f});
      owner.push_back(i);
    }
  }

  const float wrapWidth = adapt_ ? 0.f : requested_.width;
  const std::vector<LineRange> lines =
      wrapLines(glyphs, wrapWidth, wrapMode_ == WrapMode::PerChar ? BreakMode::PerChar : BreakMode::PerWord);
  lineCount_ = static_cast<int>(lines.size());

  struct Span {
    size_t element;
    size_t begin, end;
    float width;
  };
  struct Line {
    std::vector<Span> spans;
    float width = 0;
    float height = 0;
  };
  std::vector<Line> laid;
  laid.reserve(lines.size());
  float textWidth = 0;
  float textHeight = 0;
  for (const LineRange& r : lines) {
    Line line;
    line.width = r.width;
    for (size_t g = r.begin; g < r.end;) {
      const size_t el = owner[g];
      Span s{el, g, g, 0};
      while (g < r.end && owner[g] == el) s.width += glyphs[g++].advance;
      s.end = g;
      line.height = std::max(line.height, metrics.lineHeight(keyOf(elements_[el])));
      line.spans.push_back(s);
    }
    if (line.spans.empty()) {
      // An empty line is as high as the font in force where it is.
      const size_t at = r.end < glyphs.size() ? r.end : (r.begin > 0 ? r.begin - 1 : glyphs.size());
      line.height = at < owner.size() ? metrics.lineHeight(keyOf(elements_[owner[at]])) : 0.f;
    }
    textWidth = std::max(textWidth, line.width);
    textHeight += line.height;
    laid.push_back(std::move(line));
  }

  const float width = adapt_ || requested_.width <= 0 ? textWidth : requested_.width;
  const float height = adapt_ || requested_.height <= 0 ? textHeight : requested_.height;
  Widget::setContentSize({width, height});

  std::u32string codePoints;
  codePoints.reserve(glyphs.size());
  for (const Glyph& g : glyphs) codePoints += g.cp;

  float top = height;
  for (size_t li = 0; li < laid.size(); ++li) {
    const Line& line = laid[li];
    top -= line.height;
    float x = 0;
    if (hAlign_ == TextHAlign::Center)
      x = (width - line.width) / 2;
    else if (hAlign_ == TextHAlign::Right)
      x = width - line.width;
    for (const Span& s : line.spans) {
      const RichElement& e = elements_[s.element];
      const std::string text = encodeUtf8(std::u32string_view(codePoints).substr(s.begin, s.end - s.begin));
      Label* label = endsWithTtf(e.face) ? Label::createWithTTF(text, e.face, e.size)
                                         : Label::createWithSystemFont(text, e.face, e.size);
      if (!label) continue;
      label->setTextColor(e.color);
      if (e.underline) label->enableUnderline();
      label->setAnchorPoint({0, 0});
      label->setPosition(x, top);
      if (!e.href.empty()) label->setTag(linkTag(e.href));
      addChild(label, 0, label->getTag());
      pieces_.push_back({label, s.element, static_cast<int>(li)});
      x += s.width;
    }
  }
}

}  // namespace engine::ui
