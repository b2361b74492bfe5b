#pragma once
// Text metrics and line breaking shared by labels and rich text.
//
// Nothing is rasterised, so sizes come from a deterministic estimate that gives the same
// layout on every machine (EstimateMetrics). For a font of size s (negative or NaN sizes
// count as 0):
//
//   advance(cp) = s × 0.30   for a space (U+0020)
//                 s × 0.55   for other printable ASCII (U+0021–U+007E)
//                 s × 1.00   for East Asian wide code points: U+1100–115F, 2E80–A4CF,
//                            AC00–D7A3, F900–FAFF, FE30–FE4F, FF00–FF60, FFE0–FFE6,
//                            20000–3FFFD
//                 s × 0.60   for every other code point (invalid UTF-8 reads as U+FFFD)
//                 all × 1.05 when the font is bold: a font file or system font name that
//                 contains "bold" or "medium" in any case ("fonts/Roboto-Bold.ttf",
//                 "sans-serif-medium")
//   lineHeight  = s × 1.25
//
// Line breaking (wrapLines): lines break at '\n'. With a width above 0, lines wrap greedily
// per word: a break may fall at a run of spaces (the spaces are dropped) and before or after
// an East Asian wide code point; a word wider than the width is cut per code point (at least
// one code point per line). In per-character mode a break may fall between any two code
// points. With a width, a line's width leaves out its trailing spaces; without one, every
// code point of the line counts. Widths are compared with a tolerance of 1e-3.
//
// The metrics object is replaceable, so a font-backed implementation can be plugged in
// without touching callers.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FontKey {
  std::string name;  // TTF file, system font name ("" = the platform default) or .fnt file
  float size = 0;
  bool bold = false;
};

class FontMetrics {
 public:
  virtual ~FontMetrics();
  virtual float advance(char32_t codePoint, const FontKey& font) const = 0;
  virtual float lineHeight(const FontKey& font) const = 0;
};

// The formula above.
class EstimateMetrics final : public FontMetrics {
 public:
  static constexpr float kSpace = 0.30f;
  static constexpr float kAscii = 0.55f;
  static constexpr float kWide = 1.0f;
  static constexpr float kOther = 0.60f;
  static constexpr float kBold = 1.05f;
  static constexpr float kLineHeight = 1.25f;

  float advance(char32_t codePoint, const FontKey& font) const override;
  float lineHeight(const FontKey& font) const override;
};

// The metrics every label measures with; the estimate unless replaced.
const FontMetrics& fontMetrics();
// Null restores the estimate.
void setFontMetrics(std::unique_ptr<FontMetrics> metrics);

// Restores the estimate, forgets the cached bitmap fonts and which missing fonts were
// already logged (test reset).
void resetFontState();

// ---- helpers

bool isWideCodePoint(char32_t cp);
// "bold" or "medium" anywhere in the name, in any case.
bool isBoldFontName(std::string_view name);
// Invalid or truncated sequences, overlong forms, surrogates and values above U+10FFFF each
// read as one U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

struct Glyph {
  char32_t cp = 0;
  float advance = 0;
};

// A laid-out line: glyphs [begin, end) of the input, and their summed advance.
struct LineRange {
  size_t begin = 0;
  size_t end = 0;
  float width = 0;
};

enum class BreakMode { PerWord, PerChar };

// Breaks glyphs into lines as described above; '\n' glyphs end lines and belong to none.
// An empty input gives no line; a trailing '\n' gives a last empty line.
std::vector<LineRange> wrapLines(const std::vector<Glyph>& glyphs, float maxWidth,
                                 BreakMode mode = BreakMode::PerWord);

}  // namespace engine
