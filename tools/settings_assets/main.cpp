// Writes the flat placeholder pictures of the settings side's dialogs kept under assets/: the
// toggle switch's tracks and knob, the language rows' marks and divider, the update offer's two
// button families, and the finished worlds' pictures (".webp", one per sample world). Each has
// the size its 9-slice insets or its place on screen need.
//
//   settings_assets <assets folder>           writes the files (they are kept in the repository)
//   settings_assets --check <assets folder>   answers 1 when a kept picture differs from what it would write
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/kept_files.h"
#include "tools/common/picture.h"
#include "tools/common/shapes.h"
#include "tools/common/webp_picture.h"

namespace {

using tools::Picture;
using tools::Rgba;
using tools::rounded;

// A disc, or a ring of the given thickness, filling a square.
Picture disc(int side, Rgba colour, double thickness = 0) {
  Picture pic(side, side);
  const double r = side / 2.0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - r, dy = y + 0.5 - r, d2 = dx * dx + dy * dy;
      const bool inside = d2 <= r * r && (thickness <= 0 || d2 >= (r - thickness) * (r - thickness));
      if (inside) pic.set(x, y, colour);
    }
  return pic;
}

Picture flat(int w, int h, Rgba colour) { return rounded(w, h, 0, colour); }

// The switch's track: 9-slice insets (40, 30, 2, 2), so a little more than 82 x 62.
constexpr int kTrackW = 84, kTrackH = 64;
// The update offer's buttons: insets (82, 62, 5, 8).
constexpr int kButtonW = 172, kButtonH = 132;
// The sample worlds' count; the finished-world dialog shows world n's picture "worlds/n.webp".
constexpr int kWorlds = 7;
constexpr int kWorldSide = 280;
constexpr int kThumbSide = 140;

struct Png {
  std::string path;
  Picture pic;
};

std::vector<Png> pngs() {
  const Rgba green{92, 186, 70, 255}, yellow{246, 190, 56, 255};
  return {
      {"setting/toggle_bg_off.png", rounded(kTrackW, kTrackH, 30, Rgba{196, 170, 150, 255})},
      {"setting/toggle_bg_on.png", rounded(kTrackW, kTrackH, 30, green)},
      {"setting/toggle_circle.png", disc(56, Rgba{255, 255, 255, 255})},
      {"setting/select_nor.png", disc(44, Rgba{170, 120, 90, 255}, 4)},
      {"setting/select.png", disc(28, Rgba{232, 110, 40, 255})},
      {"common/divider.png", flat(5, 5, Rgba{226, 196, 168, 255})},
      {"common/btn_green_nor.png", rounded(kButtonW, kButtonH, 40, green)},
      {"common/btn_green_click.png", rounded(kButtonW, kButtonH, 40, Rgba{70, 150, 52, 255})},
      {"common/btn_green_disable.png", rounded(kButtonW, kButtonH, 40, Rgba{150, 150, 150, 255})},
      {"common/btn_yellow_nor.png", rounded(kButtonW, kButtonH, 40, yellow)},
      {"common/btn_yellow_click.png", rounded(kButtonW, kButtonH, 40, Rgba{210, 156, 36, 255})},
      {"common/btn_yellow_disable.png", rounded(kButtonW, kButtonH, 40, Rgba{150, 150, 150, 255})},
  };
}

// World n: a tile of its own colour with a lighter frame, `side` pixels square.
Picture world(int n, int side) {
  const Rgba colours[kWorlds] = {{232, 120, 96, 255},  {120, 180, 232, 255}, {150, 210, 120, 255}, {236, 196, 90, 255},
                                 {190, 140, 220, 255}, {96, 200, 190, 255},  {230, 150, 190, 255}};
  const int border = side * 16 / kWorldSide;
  Picture pic = rounded(side, side, side * 24 / kWorldSide, Rgba{250, 240, 226, 255});
  const Rgba c = colours[(n - 1) % kWorlds];
  for (int y = border; y < side - border; ++y)
    for (int x = border; x < side - border; ++x) pic.set(x, y, c);
  return pic;
}

bool makeFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  tools::GeneratorArgs args;
  if (!tools::parseGeneratorArgs(argc, argv, args)) return 2;
  bool ok = true;
  for (const Png& p : pngs()) {
    const std::string path = args.root + p.path;
    if (!args.check) makeFolder(path);
    ok = (args.check ? tools::samePng(path, p.pic) : tools::writePng(path, p.pic)) && ok;
  }
  // Each world's picture, and the small copy the home scene's stage card shows.
  for (int n = 1; n <= kWorlds; ++n) {
    const std::pair<std::string, int> files[] = {{"worlds/" + std::to_string(n) + ".webp", kWorldSide},
                                                 {"worlds/thumb/" + std::to_string(n) + "_s.webp", kThumbSide}};
    for (const auto& [name, side] : files) {
      const std::string path = args.root + name;
      const Picture pic = world(n, side);
      if (!args.check) makeFolder(path);
      ok = (args.check ? tools::sameWebp(path, pic) : tools::writeWebp(path, pic)) && ok;
    }
  }
  return ok ? 0 : 1;
}
