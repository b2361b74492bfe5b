#pragma once
// Rich text: a paragraph of styled runs written as markup, laid out in lines of labels.
//
// Markup is text with these elements, read with the engine's SAX reader (entities decoded)
// inside a synthetic root element:
//   <font face='…' size='…' color='#rrggbb'>  face: a ".ttf" file or a system font name;
//                                               size above 0; colour "#rgb" or "#rrggbb"
//   <b>, <i>, <u>                              bold, italic (recorded), underline
//   <a href='…'>                               a link: link colour, underlined, tagged
//   <br/>                                      a line break ('\n' in text breaks too)
// Attributes that are absent or unreadable keep the enclosing style; unknown elements keep
// it too and only their text shows. Markup that is not well-formed XML (a stray '&' in a
// translation) is shown as one plain run of the raw text, and logged.
//
// Defaults come from a map of texts: kFontSize ("12"), kFontFace (""), kFontColor
// ("#ffffff") and kLinkColor ("#437aee").
//
// Layout: the runs flow into lines (font_metrics.h wrapLines over all runs' glyphs, each
// measured in its own font). Without content-size adaptation the text wraps at the node's
// width (none when it is 0); with it the text never wraps and the node takes the text's size.
// A line is as high as its highest run (an empty line as high as the font in force there);
// lines stack from the top, aligned left, centred or right within the width. Each run's
// part of a line becomes one label child, anchored at its lower-left corner on the line's
// bottom. Without adaptation a width or height of 0 becomes the text's width or height, so
// a paragraph given (500, 0) wraps at 500 and grows as needed.
//
// A link's labels carry the tag linkTag(href); a link that wraps is split into one label per
// line, all with that tag, the first line's found first.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/text/label.h"
#include "engine/ui/widget.h"

namespace engine::ui {

using RichTextDefaults = std::map<std::string, std::string>;
enum class WrapMode { PerWord, PerChar };

// One styled run of the parsed markup, or a line break.
struct RichElement {
  enum class Kind { Text, LineBreak };
  Kind kind = Kind::Text;
  std::string text;  // UTF-8; empty for a line break
  std::string face;
  float size = 12;
  Color4B color = Color4B::WHITE;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string href;  // the link address; empty outside links
  bool operator==(const RichElement& o) const = default;
};

// Parses markup into runs (adjacent text of one style joins into one run). False, with a log
// line, when the markup is not well-formed; `out` then holds one plain run of the raw text in
// the default style.
bool parseRichMarkup(std::string_view markup, const RichTextDefaults& defaults, std::vector<RichElement>& out);

// A child label of a laid-out rich text, with what made it.
struct RichPiece {
  Label* label = nullptr;
  size_t element = 0;  // index into elements()
  int line = 0;
};

class RichText : public Widget {
 public:
  static constexpr const char* kFontSize = "fontSize";
  static constexpr const char* kFontFace = "fontFace";
  static constexpr const char* kFontColor = "fontColor";
  static constexpr const char* kLinkColor = "linkColor";
  static constexpr const char* kDefaultLinkColor = "#437aee";

  // The tag of a link's labels: the standard string hash of the address, truncated to int.
  static int linkTag(const std::string& href) { return static_cast<int>(std::hash<std::string>{}(href)); }

  static RichText* create();
  static RichText* createWithMarkup(const std::string& markup, const RichTextDefaults& defaults = {});
  RichText();
  ~RichText() override;
  // A widget (touch off until asked for), anchored at its centre, adapting its content size,
  // per-word wrapping, left-aligned.
  bool init() override;
  bool initWithMarkup(const std::string& markup, const RichTextDefaults& defaults);
  std::string typeName() const override { return "RichText"; }
  // text="…" (the plain text of the runs)
  void describe(Describer& out) const override;

  const std::vector<RichElement>& elements() const { return elements_; }
  const RichTextDefaults& defaults() const { return defaults_; }
  // False when the markup was shown as plain text.
  bool isMarkupValid() const { return markupValid_; }
  std::string plainText() const;

  void setAdaptContentSize(bool adapt);
  bool isAdaptContentSize() const { return adapt_; }
  void setWrapMode(WrapMode mode);
  WrapMode getWrapMode() const { return wrapMode_; }
  void setHorizontalAlignment(TextHAlign align);
  TextHAlign getHorizontalAlignment() const { return hAlign_; }

  // The size asked for; the laid-out size follows the rules above.
  void setContentSize(const Size& size) override;
  // Both lay out first when something changed.
  const Size& getContentSize() const override;
  const std::vector<Node*>& getChildren() const override;
  // Lays out now.
  void layoutText();
  int getLineCount() const;

  // The internal labels, in layout order (line by line, left to right).
  const std::vector<Node*>& getProtectedChildren() const;
  // The first internal label with the tag, or null.
  Node* getProtectedChildByTag(int tag) const;
  const std::vector<RichPiece>& pieces() const;
  // The labels of the link with that address, first line first.
  std::vector<Label*> linkLabels(const std::string& href) const;

  void visit(Renderer* renderer, const Affine& parentTransform, uint32_t parentFlags) override;

 private:
  void changed() { dirty_ = true; }
  void ensureLayout() const;
  void rebuild();
  void clearPieces();

  std::vector<RichElement> elements_;
  RichTextDefaults defaults_;
  bool markupValid_ = true;
  bool adapt_ = true;
  WrapMode wrapMode_ = WrapMode::PerWord;
  TextHAlign hAlign_ = TextHAlign::Left;
  Size requested_;
  bool dirty_ = true;
  int lineCount_ = 0;
  std::vector<RichPiece> pieces_;
};

}  // namespace engine::ui
