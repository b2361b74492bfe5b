#include "engine/text/font_metrics.h"

#include <cctype>
#include <cmath>
#include <mutex>
#include <set>

#include "engine/text/bitmap_font.h"
#include "engine/text/utf8.h"
#include "missing_fonts.h"

namespace engine {

namespace {

constexpr float kTolerance = 1e-3f;

std::mutex& stateMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<FontMetrics>& installed() {
  static std::unique_ptr<FontMetrics> metrics;
  return metrics;
}

const EstimateMetrics& estimate() {
  static const EstimateMetrics e;
  return e;
}

std::set<std::string>& reportedFonts() {
  static std::set<std::string> files;
  return files;
}

float usableSize(float size) { return std::isfinite(size) && size > 0 ? size : 0.f; }

}  // namespace

FontMetrics::~FontMetrics() = default;

float EstimateMetrics::advance(char32_t cp, const FontKey& font) const {
  const float s = usableSize(font.size);
  float factor;
  if (cp == U' ')
    factor = kSpace;
  else if (cp >= 0x21 && cp <= 0x7E)
    factor = kAscii;
  else if (isWideCodePoint(cp))
    factor = kWide;
  else
    factor = kOther;
  return s * factor * (font.bold ? kBold : 1.f);
}

float EstimateMetrics::lineHeight(const FontKey& font) const { return usableSize(font.size) * kLineHeight; }

const FontMetrics& fontMetrics() {
  std::lock_guard<std::mutex> lock(stateMutex());
  if (installed()) return *installed();
  return estimate();
}

void setFontMetrics(std::unique_ptr<FontMetrics> metrics) {
  std::lock_guard<std::mutex> lock(stateMutex());
  installed() = std::move(metrics);
}

void resetFontState() {
  setFontMetrics(nullptr);
  detail::forgetMissingFonts();
  BitmapFont::purgeCache();
}

namespace detail {

bool firstReportOfMissingFont(const std::string& file) {
  std::lock_guard<std::mutex> lock(stateMutex());
  return reportedFonts().insert(file).second;
}

void forgetMissingFonts() {
  std::lock_guard<std::mutex> lock(stateMutex());
  reportedFonts().clear();
}

}  // namespace detail

bool isWideCodePoint(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

bool isBoldFontName(std::string_view name) {
  std::string lower;
  lower.reserve(name.size());
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("bold") != std::string::npos || lower.find("medium") != std::string::npos;
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      out += static_cast<char32_t>(c);
      ++i;
      continue;
    }
    size_t len;
    char32_t cp;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    if (k < len) {  // truncated: the bytes read so far are one bad sequence
      out += U'\uFFFD';
      i += k;
      continue;
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = U'\uFFFD';
    out += cp;
    i += len;
  }
  return out;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) appendUtf8(out, cp);
  return out;
}

namespace {

// Greedy filling of one paragraph (no '\n' inside) into lines of at most maxWidth.
class ParagraphFiller {
 public:
  ParagraphFiller(const std::vector<Glyph>& g, float maxWidth, BreakMode mode, std::vector<LineRange>& out)
      : g_(g), max_(maxWidth), mode_(mode), out_(out) {}

  void fill(size_t begin, size_t end) {
    const size_t before = out_.size();
    size_t p = begin;
    while (p < end) {
      if (g_[p].cp == U' ') {
        size_t q = p;
        float w = 0;
        while (q < end && g_[q].cp == U' ') w += g_[q++].advance;
        glueStart_ = p;
        glueWidth_ = w;
        hasGlue_ = true;
        p = q;
        continue;
      }
      size_t q = p + 1;
      if (mode_ == BreakMode::PerWord && !isWideCodePoint(g_[p].cp))
        while (q < end && g_[q].cp != U' ' && g_[q].cp != U'\n' && !isWideCodePoint(g_[q].cp)) ++q;
      place(p, q);
      p = q;
    }
    if (hasContent_) {
      emit(lineStart_, lineEnd_, lineWidth_);
    } else if (out_.size() == before) {
      emit(begin, begin, 0);  // an empty paragraph, or one of spaces only
    }
  }

 private:
  bool fits(float w) const { return w <= max_ + kTolerance; }

  float width(size_t b, size_t e) const {
    float w = 0;
    for (size_t i = b; i < e; ++i) w += g_[i].advance;
    return w;
  }

  void emit(size_t b, size_t e, float w) { out_.push_back({b, e, w}); }

  void place(size_t b, size_t e) {
    const float w = width(b, e);
    if (hasContent_) {
      const float glue = hasGlue_ ? glueWidth_ : 0.f;
      if (fits(lineWidth_ + glue + w)) {
        lineWidth_ += glue + w;
        lineEnd_ = e;
        hasGlue_ = false;
        return;
      }
      emit(lineStart_, lineEnd_, lineWidth_);  // the spaces at the break are dropped
      hasContent_ = false;
      afterWrap_ = true;
      hasGlue_ = false;
    }
    // Spaces that open the paragraph count when the first word fits after them.
    if (hasGlue_ && !afterWrap_ && fits(glueWidth_ + w)) {
      start(glueStart_, e, glueWidth_ + w);
    } else if (fits(w)) {
      start(b, e, w);
    } else {
      cut(b, e);
    }
    hasGlue_ = false;
  }

  void start(size_t b, size_t e, float w) {
    lineStart_ = b;
    lineEnd_ = e;
    lineWidth_ = w;
    hasContent_ = true;
  }

  // A word wider than the line, cut per code point; the rest stays on the current line.
  void cut(size_t b, size_t e) {
    size_t from = b;
    float w = 0;
    for (size_t k = b; k < e; ++k) {
      if (k > from && !fits(w + g_[k].advance)) {
        emit(from, k, w);
        afterWrap_ = true;
        from = k;
        w = 0;
      }
      w += g_[k].advance;
    }
    start(from, e, w);
  }

  const std::vector<Glyph>& g_;
  float max_;
  BreakMode mode_;
  std::vector<LineRange>& out_;
  bool hasContent_ = false;
  size_t lineStart_ = 0, lineEnd_ = 0;
  float lineWidth_ = 0;
  bool hasGlue_ = false;
  size_t glueStart_ = 0;
  float glueWidth_ = 0;
  bool afterWrap_ = false;
};

}  // namespace

std::vector<LineRange> wrapLines(const std::vector<Glyph>& glyphs, float maxWidth, BreakMode mode) {
  std::vector<LineRange> out;
  const size_t n = glyphs.size();
  if (n == 0) return out;
  const bool wrap = std::isfinite(maxWidth) && maxWidth > 0;
  size_t i = 0;
  while (true) {
    size_t e = i;
    while (e < n && glyphs[e].cp != U'\n') ++e;
    if (wrap) {
      ParagraphFiller(glyphs, maxWidth, mode, out).fill(i, e);
    } else {
      float w = 0;
      for (size_t k = i; k < e; ++k) w += glyphs[k].advance;
      out.push_back({i, e, w});
    }
    if (e == n) break;
    i = e + 1;
    if (i == n) {
      out.push_back({n, n, 0});
      break;
    }
  }
  return out;
}

}  // namespace engine
