#include "engine/text/bitmap_font.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "missing_fonts.h"

namespace engine {

namespace {

// One record: its tag and its key=value pairs, in order.
struct Record {
  std::string_view tag;
  std::vector<std::pair<std::string_view, std::string_view>> values;

  std::string_view get(std::string_view key) const {
    for (const auto& [k, v] : values)
      if (k == key) return v;
    return {};
  }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

Record readRecord(std::string_view line) {
  Record r;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && isSpace(line[i])) ++i;
  size_t t = i;
  while (i < n && !isSpace(line[i])) ++i;
  r.tag = line.substr(t, i - t);
  while (i < n) {
    while (i < n && isSpace(line[i])) ++i;
    if (i >= n) break;
    size_t k = i;
    while (i < n && line[i] != '=' && !isSpace(line[i])) ++i;
    std::string_view key = line.substr(k, i - k);
    if (i >= n || line[i] != '=') continue;  // a bare word: skipped
    ++i;
    std::string_view value;
    if (i < n && line[i] == '"') {
      size_t v = ++i;
      while (i < n && line[i] != '"') ++i;
      value = line.substr(v, i - v);
      if (i < n) ++i;
    } else {
      size_t v = i;
      while (i < n && !isSpace(line[i])) ++i;
      value = line.substr(v, i - v);
    }
    if (!key.empty()) r.values.emplace_back(key, value);
  }
  return r;
}

bool readInt(std::string_view text, long& out) {
  if (text.empty()) return false;
  const char* b = text.data();
  const char* e = b + text.size();
  if (*b == '+') ++b;
  auto res = std::from_chars(b, e, out);
  return res.ec == std::errc() && res.ptr == e;
}

struct Cache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const BitmapFont>> fonts;
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

std::shared_ptr<const BitmapFont> BitmapFont::parse(std::string_view text) {
  auto font = std::make_shared<BitmapFont>();
  bool haveCommon = false;
  double sum = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    Record r = readRecord(text.substr(pos, eol - pos));
    pos = eol + 1;
    long v = 0;
    if (r.tag == "info") {
      font->face_ = std::string(r.get("face"));
      if (readInt(r.get("size"), v) && v > -100000 && v < 100000) font->size_ = static_cast<int>(std::labs(v));
    } else if (r.tag == "common") {
      if (readInt(r.get("lineHeight"), v) && v > 0 && v < 100000) {
        font->lineHeight_ = static_cast<float>(v);
        haveCommon = true;
      }
      if (readInt(r.get("base"), v) && v >= 0 && v < 100000) font->base_ = static_cast<float>(v);
    } else if (r.tag == "page") {
      std::string_view file = r.get("file");
      if (!file.empty() && font->pages_.size() < 256) font->pages_.emplace_back(file);
    } else if (r.tag == "char") {
      long id = 0, adv = 0;
      if (!readInt(r.get("id"), id) || id < 0 || id > 0x10FFFF) continue;
      if (!readInt(r.get("xadvance"), adv) || adv < -100000 || adv > 100000) continue;
      const auto cp = static_cast<char32_t>(id);
      const auto a = static_cast<float>(adv);
      auto [it, inserted] = font->advances_.emplace(cp, a);
      if (!inserted) {  // a repeated id: the last record counts
        sum -= it->second;
        it->second = a;
      }
      sum += a;
    }
  }
  if (!haveCommon) return nullptr;
  if (!font->advances_.empty()) font->average_ = static_cast<float>(sum / static_cast<double>(font->advances_.size()));
  return font;
}

float BitmapFont::advance(char32_t cp) const {
  auto it = advances_.find(cp);
  return it != advances_.end() ? it->second : average_;
}

std::shared_ptr<const BitmapFont> BitmapFont::load(const std::string& file) {
  if (file.empty()) return nullptr;
  Cache& c = cache();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.fonts.find(file);
    if (it != c.fonts.end()) return it->second;
  }
  FileSystem* fs = FileSystem::getInstance();
  if (!fs->fileExists(file)) {
    if (detail::firstReportOfMissingFont(file))
      log("[Label] bitmap font not found: %s (sizes are estimated)", file.c_str());
    return nullptr;
  }
  std::shared_ptr<const BitmapFont> font = parse(fs->readText(file));
  if (!font) {
    if (detail::firstReportOfMissingFont(file))
      log("[Label] not a usable bitmap font: %s (sizes are estimated)", file.c_str());
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(c.mutex);
  c.fonts[file] = font;
  return font;
}

void BitmapFont::purgeCache() {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.fonts.clear();
}

}  // namespace engine
