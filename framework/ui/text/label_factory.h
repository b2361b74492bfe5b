#pragma once
// Every visible text is made here, so the choice between the bundled TrueType fonts and the
// platform's system font is made in one place, by language (default_fonts.h).
//
// Every factory takes the parent first (null for none), adds the new node to it when there is
// one, and answers the node (autoreleased), or null when it cannot be made.
#include <map>
#include <string>

#include "engine/math/color.h"
#include "engine/text/label.h"
#include "engine/text/rich_text.h"

namespace zorva {

// A system-font label in defaultSystemFont(), left and top aligned, no fixed dimensions; its
// text colour is always set.
engine::Label* makeSystemLabel(engine::Node* parent, const std::string& text, float size,
                               const engine::Color4B& color);
engine::Label* makeBoldSystemLabel(engine::Node* parent, const std::string& text, float size,
                                   const engine::Color4B& color);
// A TrueType label from "fonts/<font>.ttf", or from `font` itself when it ends in ".ttf"; the
// text colour is set only when it is not white.
engine::Label* makeTTF(engine::Node* parent, const std::string& text, const std::string& font, float size,
                       const engine::Color4B& color);
// The regular, bold and light fonts of the current language: TrueType where the game uses its
// files, otherwise the system fonts.
engine::Label* makeLabel(engine::Node* parent, const std::string& text, float size, const engine::Color4B& color);
engine::Label* makeBoldLabel(engine::Node* parent, const std::string& text, float size,
                             const engine::Color4B& color);
engine::Label* makeLightLabel(engine::Node* parent, const std::string& text, float size,
                              const engine::Color4B& color);

// The size of a TrueType or system-font label; other kinds are left alone (and answer 0).
void setFontSize(engine::Label* label, float size);
float getFontSize(const engine::Label* label);
// The bold (light) or regular font of the label's kind.
void setBold(engine::Label* label, bool bold);
void setLight(engine::Label* label, bool light);

// A bitmap-font label, left aligned, no maximum line width, image offset (0, 0).
engine::Label* makeBMFontLabel(engine::Node* parent, const std::string& text, const std::string& fontFile);

// The look of one tag of rich text: each field left empty (or 0) keeps the default.
struct RichTextStyle {
  std::string face;
  float size = 0;
  std::string color;  // "#rrggbb"
};
using RichTextTags = std::map<std::string, RichTextStyle>;

// Rich text that keeps the size its caller gives it, wraps per word and centres its lines.
// Simple form: the whole text in one font element of the colour; links in "#437aee".
engine::ui::RichText* makeRichText(engine::Node* parent, const std::string& text, const std::string& face,
                                   float size, const std::string& color);
// Styled form: the style as the defaults, then the general form.
engine::ui::RichText* makeRichText(engine::Node* parent, const std::string& text, const RichTextStyle& style,
                                   const RichTextTags& tags);
// General form: every <tag>…</tag> of the map (in the map's key order) becomes a font element
// with that tag's face, size and colour.
engine::ui::RichText* makeRichText(engine::Node* parent, const std::string& text,
                                   const engine::ui::RichTextDefaults& defaults, const RichTextTags& tags);

// The font element that opens a tag of that style: "<font face='…' size='…' color='…'>", each
// attribute only when set.
std::string richTextOpening(const RichTextStyle& style);

}  // namespace zorva
