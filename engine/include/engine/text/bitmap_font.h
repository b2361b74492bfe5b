#pragma once
// Bitmap fonts described by a ".fnt" file in the text format: one record per line, a tag
// followed by key=value pairs (values may be quoted), for example
//
//   info face="Digits" size=32 bold=0
//   common lineHeight=40 base=31 scaleW=256 scaleH=256 pages=1
//   page id=0 file="digits.png"
//   char id=48 x=0 y=0 width=18 height=30 xoffset=1 yoffset=4 xadvance=20 page=0 chnl=15
//
// Only what sizes text is kept: the face and size, the line height and base, the page files,
// and each character's advance. Kerning and glyph rectangles only matter for pixels.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BitmapFont {
 public:
  // Null when the text is not a usable font: no "common" record with a line height above 0.
  // Malformed records and values are skipped.
  static std::shared_ptr<const BitmapFont> parse(std::string_view text);

  // Through the file utilities, cached per name. Null, with one log line per file, when the
  // file is missing or not a usable font.
  static std::shared_ptr<const BitmapFont> load(const std::string& file);
  // Forgets the cache and which files were already logged.
  static void purgeCache();

  const std::string& face() const { return face_; }
  int size() const { return size_; }  // the "info size" (its magnitude; 0 when absent)
  float lineHeight() const { return lineHeight_; }
  float base() const { return base_; }
  const std::vector<std::string>& pages() const { return pages_; }
  size_t glyphCount() const { return advances_.size(); }
  bool hasGlyph(char32_t cp) const { return advances_.count(cp) != 0; }
  // The character's xadvance; characters the font lacks take the average advance.
  float advance(char32_t cp) const;
  float averageAdvance() const { return average_; }

 private:
  std::string face_;
  int size_ = 0;
  float lineHeight_ = 0;
  float base_ = 0;
  std::vector<std::string> pages_;
  std::map<char32_t, float> advances_;
  float average_ = 0;
};

}  // namespace engine
