#include "sprite_sheet.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine::detail {

namespace {

using nlohmann::json;

bool number(const json& dict, const char* key, float& out) {
  auto it = dict.find(key);
  if (it == dict.end() || !it->is_number()) return false;
  double v = it->get<double>();
  if (!std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}

bool flag(const json& dict, const char* key) {
  auto it = dict.find(key);
  return it != dict.end() && it->is_boolean() && it->get<bool>();
}

bool numbers(const json& dict, const char* key, size_t count, float* out) {
  auto it = dict.find(key);
  return it != dict.end() && it->is_string() && parseNumbers(it->get_ref<const std::string&>(), count, out);
}

int detectFormat(const json& f) {
  if (f.contains("textureRect")) return 3;
  if (f.contains("frame")) return 2;
  if (f.contains("x")) return 0;
  return -1;
}

bool readFrame(const json& f, int format, SheetFrame& out) {
  float r[4], p[2], s[2];
  switch (format) {
    case 0: {
      float ow = 0, oh = 0;
      if (!number(f, "x", r[0]) || !number(f, "y", r[1]) || !number(f, "width", r[2]) || !number(f, "height", r[3]))
        return false;
      p[0] = p[1] = 0;
      number(f, "offsetX", p[0]);
      number(f, "offsetY", p[1]);
      // Some writers store the untrimmed size negated.
      bool haveWidth = number(f, "originalWidth", ow);
      bool haveOriginal = number(f, "originalHeight", oh) && haveWidth;
      s[0] = haveOriginal ? std::fabs(ow) : r[2];
      s[1] = haveOriginal ? std::fabs(oh) : r[3];
      break;
    }
    case 1:
    case 2:
      if (!numbers(f, "frame", 4, r)) return false;
      if (!numbers(f, "offset", 2, p)) p[0] = p[1] = 0;
      if (!numbers(f, "sourceSize", 2, s)) s[0] = r[2], s[1] = r[3];
      out.rotated = format == 2 && flag(f, "rotated");
      break;
    case 3:
      if (!numbers(f, "textureRect", 4, r)) return false;
      if (!numbers(f, "spriteOffset", 2, p)) p[0] = p[1] = 0;
      if (!numbers(f, "spriteSourceSize", 2, s)) s[0] = r[2], s[1] = r[3];
      out.rotated = flag(f, "textureRotated");
      if (auto it = f.find("aliases"); it != f.end() && it->is_array())
        for (const auto& a : *it)
          if (a.is_string() && !a.get_ref<const std::string&>().empty()) out.aliases.push_back(a.get<std::string>());
      break;
    default: return false;
  }
  if (r[2] < 0 || r[3] < 0 || s[0] < 0 || s[1] < 0) return false;
  out.rect = Rect(r[0], r[1], r[2], r[3]);
  out.offset = Vec2(p[0], p[1]);
  out.originalSize = Size(s[0], s[1]);
  return true;
}

}  // namespace

bool parseNumbers(const std::string& text, size_t count, float* out) {
  size_t found = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char c = *p;
    if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++p;
      continue;
    }
    if (c == '+') ++p;
    double v = 0;
    auto r = std::from_chars(p, end, v);
    // Finite as a double is not enough: the number must fit the float it is kept as.
    if (r.ec != std::errc() || !(std::fabs(v) <= std::numeric_limits<float>::max()) || found == count)
      return false;
    out[found++] = static_cast<float>(v);
    p = r.ptr;
  }
  return found == count;
}

bool parseSpriteSheet(const nlohmann::json& root, SheetData& out) {
  if (!root.is_object()) {
    out.error = "the document is not a dictionary";
    return false;
  }
  auto frames = root.find("frames");
  if (frames == root.end() || !frames->is_object()) {
    out.error = "it has no \"frames\" dictionary";
    return false;
  }
  if (auto meta = root.find("metadata"); meta != root.end() && meta->is_object()) {
    if (auto f = meta->find("format"); f != meta->end() && f->is_number_integer()) {
      int64_t v = f->get<int64_t>();
      if (v < 0 || v > 3) {
        out.error = "its format " + std::to_string(v) + " is not one of 0 to 3";
        return false;
      }
      out.format = static_cast<int>(v);
    }
    for (const char* key : {"textureFileName", "realTextureFileName"}) {
      auto t = meta->find(key);
      if (t != meta->end() && t->is_string() && !t->get_ref<const std::string&>().empty()) {
        out.textureFileName = t->get<std::string>();
        break;
      }
    }
  }
  for (auto it = frames->begin(); it != frames->end(); ++it) {
    SheetFrame frame;
    frame.name = it.key();
    const json& f = it.value();
    bool ok = !frame.name.empty() && f.is_object() &&
              readFrame(f, out.format >= 0 ? out.format : detectFormat(f), frame);
    if (ok)
      out.frames.push_back(std::move(frame));
    else
      out.skipped.push_back(it.key());
  }
  return true;
}

}  // namespace engine::detail
