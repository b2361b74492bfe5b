#include "tools/ui_assets/flip_pictures.h"

#include <cstdint>

#include "app/sounds.h"
#include "tools/ui_assets/popup_pictures.h"

namespace ui_assets {
namespace {

using tools::Picture;
using tools::Rgba;

// The art is drawn for a 173-unit tile; faces sit inside its border.
constexpr int kTileSide = 173;
constexpr int kFaceSide = 140;

// A face: a disc whose hue follows the number, with tens and units as tall and short bars.
Picture face(int n) {
  const auto c = static_cast<uint8_t>(60 + (n * 37) % 180);
  const auto d = static_cast<uint8_t>(60 + (n * 91) % 180);
  Picture pic = disc(kFaceSide, Rgba{c, d, static_cast<uint8_t>(255 - c / 2), 255});
  const Rgba ink{255, 255, 255, 255};
  int x = 30;
  for (int k = 0; k < n / 10; ++k, x += 10)
    for (int y = 40; y < 100; ++y)
      for (int t = 0; t < 6; ++t) pic.set(x + t, y, ink);
  for (int k = 0; k < n % 10; ++k, x += 8)
    for (int y = 60; y < 90; ++y)
      for (int t = 0; t < 4; ++t) pic.set(x + t, y, ink);
  return pic;
}

}  // namespace

std::vector<std::pair<std::string, Picture>> flipSheetPngs() {
  std::vector<std::pair<std::string, Picture>> out = {
      {"flip/bg.png", roundedBox(kTileSide, kTileSide, 24, Rgba{250, 240, 220, 255})},
      {"flip/cube_flip_unknown.png", roundedBox(kTileSide, kTileSide, 24, Rgba{70, 110, 190, 255})},
      {"flip/cube_flip_know.png", roundedBox(kTileSide, kTileSide, 24, Rgba{120, 90, 170, 255})},
  };
  for (int n = 1; n <= 60; ++n) out.emplace_back("flip_tile/img_" + std::to_string(n) + ".png", face(n));
  return out;
}

std::vector<std::pair<std::string, Picture>> flipPngs() {
  // The home play button's look while the flip game is due, stretched from its middle; the home
  // and map scenes show it without the flip sheet.
  return {{"flip/btn_filp_home.png", roundedBox(445, 127, 40, Rgba{120, 90, 200, 255})}};
}

std::vector<std::string> flipSounds() {
  return {Sounds::kEffectFiles[Sounds::kTileFlip], Sounds::kEffectFiles[Sounds::kFlipModeBoard]};
}

}  // namespace ui_assets
