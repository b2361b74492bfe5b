#pragma once
// Text nodes in a TrueType font file, a system font or a bitmap font.
//
// Every piece of state is exact (kind, string, font, size, text colour, effects, dimensions,
// alignment, line height); pixels are never produced. The content size is laid out from the
// metrics of font_metrics.h whenever it is read after a change:
//   - the font: a TTF label measures with its file and size, a system label with its font name
//     and size, a bitmap-font label with the ".fnt" file's advances and line height (a file
//     that cannot be read measures as the estimate at size 30);
//   - line height: setLineHeight's value when above 0, else the bitmap font's line height or
//     the metrics' line height for the font;
//   - lines: wrapLines at the wrap width, which is the dimensions' width when above 0, else the
//     maximum line width when above 0, else none;
//   - content width = the dimensions' width when above 0, else the widest line;
//     content height = the dimensions' height when above 0, else lines × line height;
//     an outline adds 2 × its size to both (the outline effect's size, or a TTF
//     configuration's outline size, whichever is larger).
//   An empty string has no lines.
// Missing font files are not an error: the label is made and measured by the estimate, and
// the first use of each missing file is logged once.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/scene/node.h"
#include "engine/text/font_metrics.h"

namespace engine {

class BitmapFont;

enum class LabelKind { TTF, System, BMFont, CharMap };
enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };
// Shadow and underline combine with an outline; getLabelEffectType answers the outline first.
enum class LabelEffect { Normal, Outline, Shadow, Underline };

struct TrueTypeConfig {
  std::string fontFilePath;
  float fontSize = 12;
  int outlineSize = 0;
  bool operator==(const TrueTypeConfig& o) const = default;
};

class Label : public Node {
 public:
  // A system font label; dimensions of 0 leave that side unbounded.
  static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                     const Size& dimensions = {}, TextHAlign hAlign = TextHAlign::Left,
                                     TextVAlign vAlign = TextVAlign::Top);
  // Null when the configuration names no font file.
  static Label* createWithTTF(const TrueTypeConfig& config, const std::string& text,
                              TextHAlign hAlign = TextHAlign::Left, int maxLineWidth = 0);
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                              const Size& dimensions = {}, TextHAlign hAlign = TextHAlign::Left,
                              TextVAlign vAlign = TextVAlign::Top);
  // Null when no font file is named.
  static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                 TextHAlign hAlign = TextHAlign::Left, int maxLineWidth = 0,
                                 const Vec2& imageOffset = {});

  Label();
  ~Label() override;
  // An empty system-font label of size 12, anchored at its centre.
  bool init() override;
  std::string typeName() const override { return "Label"; }
  // text="…" font=… color=#rrggbbaa (the text colour).
  void describe(Describer& out) const override;

  LabelKind getLabelKind() const { return kind_; }

  // ---- text
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  int getStringNumLines() const;
  // The laid-out lines as UTF-8.
  std::vector<std::string> getLines() const;

  // ---- fonts. Each setter makes the label of that kind.
  // False (nothing changes) when the configuration names no font file.
  bool setTrueTypeConfig(const TrueTypeConfig& config);
  const TrueTypeConfig& getTrueTypeConfig() const { return ttf_; }
  void setSystemFontName(const std::string& name);
  const std::string& getSystemFontName() const { return systemFont_; }
  // Stored for system-font labels; a label of another kind keeps it for when it becomes one.
  void setSystemFontSize(float size);
  float getSystemFontSize() const { return systemSize_; }
  // False (nothing changes) for an empty name.
  bool setBitmapFontFile(const std::string& file, const Vec2& imageOffset = {});
  const std::string& getBitmapFontFile() const { return bmFile_; }
  const Vec2& getBitmapImageOffset() const { return bmOffset_; }
  // The ".fnt" size when the file was read, else 30 (the size of the estimate).
  float getBMFontSize() const;
  // "ttf:<file>@<size>", "sys:<name>@<size>" or "bmf:<file>".
  std::string fontDescription() const;
  // The font key the metrics see (the bitmap-font fallback included).
  FontKey fontKey() const;

  // ---- colour and effects (stored; nothing is drawn)
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return textColor_; }
  // A size above 0 sets the outline's size; 0 or less keeps the current one (0 at first).
  void enableOutline(const Color4B& color, int size = -1);
  void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = {2, -2}, int blurRadius = 0);
  void enableUnderline();
  // All effects off.
  void disableEffect();
  void disableEffect(LabelEffect effect);
  // Outline when on, else shadow when on, else Normal.
  LabelEffect getLabelEffectType() const;
  // The colour of the effect getLabelEffectType answers; transparent black for Normal.
  Color4B getEffectColor() const;
  bool isOutlineEnabled() const { return outline_; }
  // The outline's size while it is on, else 0.
  int getOutlineSize() const { return outline_ ? outlineSize_ : 0; }
  const Color4B& getOutlineColor() const { return outlineColor_; }
  bool isShadowEnabled() const { return shadow_; }
  const Color4B& getShadowColor() const { return shadowColor_; }
  Size getShadowOffset() const { return shadowOffset_; }
  int getShadowBlurRadius() const { return shadowBlur_; }
  bool isUnderlined() const { return underline_; }

  // ---- box and alignment. Negative or NaN lengths count as 0.
  void setDimensions(float width, float height);
  Size getDimensions() const { return dimensions_; }
  void setWidth(float width) { setDimensions(width, dimensions_.height); }
  float getWidth() const { return dimensions_.width; }
  // Wraps at this width when the dimensions have no width.
  void setMaxLineWidth(float width);
  float getMaxLineWidth() const { return maxLineWidth_; }
  void setAlignment(TextHAlign hAlign) { hAlign_ = hAlign; }
  void setAlignment(TextHAlign hAlign, TextVAlign vAlign) { hAlign_ = hAlign; vAlign_ = vAlign; }
  void setHorizontalAlignment(TextHAlign hAlign) { hAlign_ = hAlign; }
  void setVerticalAlignment(TextVAlign vAlign) { vAlign_ = vAlign; }
  TextHAlign getHorizontalAlignment() const { return hAlign_; }
  TextVAlign getVerticalAlignment() const { return vAlign_; }
  // 0 or less returns to the font's own line height.
  void setLineHeight(float height);
  // The line height layouts use.
  float getLineHeight() const;

  // Lays the text out first when it changed. setContentSize does not size a label.
  const Size& getContentSize() const override;

  // One "label" command, the font name as the resource.
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;

 private:
  void changed() { dirty_ = true; }
  void layout() const;
  float outlineExtent() const;
  float glyphAdvance(char32_t cp) const;

  LabelKind kind_ = LabelKind::System;
  std::string text_;
  TrueTypeConfig ttf_;
  std::string systemFont_;
  float systemSize_ = 12;
  std::string bmFile_;
  Vec2 bmOffset_;
  std::shared_ptr<const BitmapFont> bmFont_;

  Color4B textColor_ = Color4B::WHITE;
  bool outline_ = false;
  Color4B outlineColor_;
  int outlineSize_ = 0;
  bool shadow_ = false;
  Color4B shadowColor_ = Color4B::BLACK;
  Size shadowOffset_ = {2, -2};
  int shadowBlur_ = 0;
  bool underline_ = false;

  Size dimensions_;
  float maxLineWidth_ = 0;
  TextHAlign hAlign_ = TextHAlign::Left;
  TextVAlign vAlign_ = TextVAlign::Top;
  float lineHeight_ = 0;

  mutable bool dirty_ = true;
  mutable Size laidOut_;
  mutable std::u32string codePoints_;
  mutable std::vector<LineRange> lines_;
};

}  // namespace engine
