#pragma once
// The board generators' sprite sheets: named flat frames packed into one picture and described by
// a format 2 plist beside it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tools/board_assets/board_art.h"
#include "tools/common/kept_files.h"
#include "tools/common/picture.h"

namespace board_art {

using tools::Picture;
using tools::Rgba;

struct Frame {
  std::string name;
  int w, h;
  Shape shape;
  Rgba colour;
  int x = 0, y = 0;  // place in the sheet, filled by the packer
};

inline constexpr int kMaxSheetWidth = 1024;
inline constexpr int kMaxSheetHeight = 2048;

struct Sheet {
  int width = 0, height = 0;
};

// Skyline packing, widest frames first: each frame goes where it sits lowest (leftmost on a
// tie) on the outline of what is already placed. Answers the sheet's height for that width, or
// 0 when a frame is wider than the sheet.
inline int skyline(std::vector<Frame>& f, const std::vector<size_t>& order, int width) {
  std::vector<int> sky(static_cast<size_t>(width), 0);
  int height = 0;
  for (size_t i : order) {
    Frame& fr = f[i];
    if (fr.w > width) return 0;
    int bestX = 0, bestY = -1;
    for (int x = 0; x + fr.w <= width; ++x) {
      const int y = *std::max_element(sky.begin() + x, sky.begin() + x + fr.w);
      if (bestY < 0 || y < bestY) {
        bestX = x;
        bestY = y;
      }
    }
    fr.x = bestX;
    fr.y = bestY;
    std::fill(sky.begin() + bestX, sky.begin() + bestX + fr.w, bestY + fr.h);
    height = std::max(height, bestY + fr.h);
  }
  return height;
}

// Tries the sheet widths from the widest frame up and keeps the one of the fewest pixels: the
// scene's cold start decodes the whole sheet, so every spare pixel costs time there. A sheet no
// taller than kMaxSheetHeight wins over a smaller taller one: many phones' GPUs take no larger
// texture.
inline Sheet pack(std::vector<Frame>& f) {
  std::vector<size_t> order(f.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return f[a].w != f[b].w ? f[a].w > f[b].w : f[a].h > f[b].h; });
  int widest = 0;
  for (const Frame& fr : f) widest = std::max(widest, fr.w);
  Sheet best;
  for (int w = widest; w <= kMaxSheetWidth; w += 4) {
    const int h = skyline(f, order, w);
    if (h <= 0) continue;
    const bool fits = h <= kMaxSheetHeight, bestFits = best.height <= kMaxSheetHeight;
    if (best.width == 0 || (fits && !bestFits) || (fits == bestFits && w * h < best.width * best.height)) best = {w, h};
  }
  skyline(f, order, best.width);
  return best;
}

inline Picture draw(const std::vector<Frame>& f, Sheet sheet) {
  Picture pic(sheet.width, sheet.height);
  for (const Frame& fr : f)
    for (int y = 0; y < fr.h; ++y)
      for (int x = 0; x < fr.w; ++x)
        if (inside(fr.shape, fr.w, fr.h, x, y)) pic.set(fr.x + x, fr.y + y, fr.colour);
  return pic;
}

inline std::string rect(int x, int y, int w, int h) {
  return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) + "}}";
}

inline std::string plist(const std::vector<Frame>& f, Sheet sheet, const std::string& texture) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
  for (const Frame& fr : f) {
    s += "<key>" + fr.name + "</key>\n<dict>";
    s += "<key>frame</key><string>" + rect(fr.x, fr.y, fr.w, fr.h) + "</string>";
    s += "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>";
    s += "<key>sourceColorRect</key><string>" + rect(0, 0, fr.w, fr.h) + "</string>";
    s += "<key>sourceSize</key><string>{" + std::to_string(fr.w) + "," + std::to_string(fr.h) + "}</string></dict>\n";
  }
  s += "</dict>\n<key>metadata</key>\n<dict><key>format</key><integer>2</integer>";
  s += "<key>size</key><string>{" + std::to_string(sheet.width) + "," + std::to_string(sheet.height) + "}</string>";
  s += "<key>textureFileName</key><string>" + texture + "</string></dict>\n</dict>\n</plist>\n";
  return s;
}

// Writes (or checks) the plist and the picture of one packed sheet: root + name + ".plist" and ".png".
inline bool keepPacked(const tools::GeneratorArgs& kept, const std::string& name, const std::vector<Frame>& f,
                       Sheet packed, const Picture& pic) {
  const std::string base = name.substr(name.find_last_of('/') + 1);
  const std::string text = plist(f, packed, base + ".png");
  const std::string sheet = kept.root + name;
  return kept.check ? tools::sameText(sheet + ".plist", text) && tools::samePng(sheet + ".png", pic)
                    : tools::writeText(sheet + ".plist", text) && tools::writePng(sheet + ".png", pic);
}

inline bool keepSheet(const tools::GeneratorArgs& kept, const std::string& name, std::vector<Frame> f) {
  const Sheet packed = pack(f);
  return keepPacked(kept, name, f, packed, draw(f, packed));
}

// A sheet of finished pictures, each frame named by its picture's name and copied in whole.
inline bool keepPictureSheet(const tools::GeneratorArgs& kept, const std::string& name,
                             const std::vector<std::pair<std::string, Picture>>& pictures) {
  std::vector<Frame> f;
  for (const auto& [frame, art] : pictures) f.push_back({frame, art.width, art.height, Shape::Box, Rgba{}});
  const Sheet packed = pack(f);
  Picture pic(packed.width, packed.height);
  for (size_t i = 0; i < f.size(); ++i) {
    const Picture& art = pictures[i].second;
    const size_t row = static_cast<size_t>(art.width) * 4;
    for (int y = 0; y < art.height; ++y)
      std::copy_n(&art.pixels[static_cast<size_t>(y) * row], row,
                  &pic.pixels[(static_cast<size_t>(f[i].y + y) * packed.width + f[i].x) * 4]);
  }
  return keepPacked(kept, name, f, packed, pic);
}

}  // namespace board_art
