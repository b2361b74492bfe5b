// Writes the placeholder skin art: for every tile skin of the catalogue a sprite sheet (a format 2
// property list and its PNG) holding the tile background frame "game/bg.png" and the faces
// "tile/img_1.png" .. "tile/img_32.png", and for the game backgrounds the pictures
// "skin/0/bg.png" and "skin/1/bg.png". The art is small and flat but real: every sheet loads and
// every frame has its true size.
//
//   skin_assets <assets folder>           writes the files (they are kept in the repository)
//   skin_assets --check <assets folder>   answers 1 when a kept file differs from what it would
//                                         write (property lists byte for byte, pictures by pixels)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/skins/skin.h"
#include "tools/common/kept_files.h"
#include "tools/common/picture.h"

namespace {

using tools::Picture;
using tools::Rgba;
using tools::samePng;
using tools::writePng;

constexpr int kCell = 16;        // side of every frame in a tile sheet
constexpr int kColumns = 8;      // frames per texture row
constexpr int kBgWidth = 75;     // the game background pictures, one tenth of the design size
constexpr int kBgHeight = 133;

// A saturated colour for each skin, spread around the hue circle.
Rgba skinColor(int index, int count) {
  const double h = 6.0 * index / count;
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double v = 0.85, s = 0.65;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
  }
  auto byte = [](double x) { return static_cast<uint8_t>(std::lround(x * 255)); };
  return {byte(r), byte(g), byte(b), 255};
}

// Frame k of a sheet: 0 is the tile background, 1..32 the faces.
void drawFrame(Picture& pic, int k, Rgba skin) {
  const int ox = (k % kColumns) * kCell, oy = (k / kColumns) * kCell;
  const Rgba cream{246, 238, 220, 255}, dark{40, 40, 48, 255}, light{255, 255, 255, 255};
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const bool edge = x == 0 || y == 0 || x == kCell - 1 || y == kCell - 1;
      Rgba c = k == 0 ? (edge ? skin : cream) : (edge ? dark : skin);
      // A face shows its number as five bars, lit for a set bit (top bar = lowest bit).
      if (k > 0 && x >= 3 && x <= 12 && y >= 3 && y <= 12 && (y - 3) % 2 == 0) {
        const int bit = (y - 3) / 2;
        c = (k >> bit) & 1 ? light : dark;
      }
      pic.set(ox + x, oy + y, c);
    }
}

std::string frameName(int k) { return k == 0 ? "game/bg.png" : "tile/img_" + std::to_string(k) + ".png"; }

std::string rect(int x, int y, int w, int h) {
  return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) + "}}";
}

std::string sheetPlist(const std::string& textureName, int frames, int width, int height) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
  const std::string size = "{" + std::to_string(kCell) + "," + std::to_string(kCell) + "}";
  for (int k = 0; k < frames; ++k) {
    s += "<key>" + frameName(k) + "</key>\n<dict>";
    s += "<key>frame</key><string>" + rect((k % kColumns) * kCell, (k / kColumns) * kCell, kCell, kCell) + "</string>";
    s += "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>";
    s += "<key>sourceColorRect</key><string>" + rect(0, 0, kCell, kCell) + "</string>";
    s += "<key>sourceSize</key><string>" + size + "</string></dict>\n";
  }
  s += "</dict>\n<key>metadata</key>\n<dict><key>format</key><integer>2</integer>";
  s += "<key>size</key><string>{" + std::to_string(width) + "," + std::to_string(height) + "}</string>";
  s += "<key>textureFileName</key><string>" + textureName + "</string></dict>\n</dict>\n</plist>\n";
  return s;
}

Picture tileSheet(int index, int count, int faces) {
  const int frames = faces + 1;
  Picture pic(kColumns * kCell, ((frames + kColumns - 1) / kColumns) * kCell);
  for (int k = 0; k < frames; ++k) drawFrame(pic, k, skinColor(index, count));
  return pic;
}

Picture background(int folder) {
  Picture pic(kBgWidth, kBgHeight);
  for (int y = 0; y < kBgHeight; ++y)
    for (int x = 0; x < kBgWidth; ++x) {
      const auto shade = static_cast<uint8_t>(90 + 120 * y / kBgHeight);
      pic.set(x, y, folder == 0 ? Rgba{40, shade, 120, 255} : Rgba{shade, 70, 140, 255});
    }
  return pic;
}

}  // namespace

int main(int argc, char** argv) {
  tools::GeneratorArgs args;
  if (!tools::parseGeneratorArgs(argc, argv, args)) return 2;
  const bool check = args.check;
  const std::string& root = args.root;
  bool ok = true;
  auto emitPng = [&](const std::string& rel, const Picture& pic) {
    std::error_code ec;
    if (!check) std::filesystem::create_directories(std::filesystem::path(root + rel).parent_path(), ec);
    ok = (check ? samePng(root + rel, pic) : writePng(root + rel, pic)) && ok;
  };
  auto emitText = [&](const std::string& rel, const std::string& text) {
    ok = (check ? tools::sameText(root + rel, text) : tools::writeText(root + rel, text)) && ok;
  };

  const std::vector<TileSkin> skins = makeTileSkinCatalogue();
  const int count = static_cast<int>(skins.size());
  for (int i = 0; i < count; ++i) {
    const TileSkin& skin = skins[static_cast<size_t>(i)];
    const Picture pic = tileSheet(i, count, skin.getTileCount());
    emitPng(skin.texture(), pic);
    const std::string base = std::filesystem::path(skin.texture()).filename().string();
    emitText(skin.sheet(), sheetPlist(base, skin.getTileCount() + 1, pic.width, pic.height));
  }
  for (int folder = 0; folder < 2; ++folder) emitPng("skin/" + std::to_string(folder) + "/bg.png", background(folder));
  return ok ? 0 : 1;
}
