/*
 * Draws the lucky-spin pictures in memory and returns them as pairs of path and picture. One list
 * gathers the wheel's frames, including the two keys drawn by the reward skeleton code; the other
 * holds icons kept apart from that sheet.
 */
#include "tools/ui_assets/spin_pictures.h"

#include <utility>

#include "tools/ui_assets/popup_pictures.h"
#include "tools/ui_assets/reward_skeletons.h"

namespace ui_assets {

using tools::Picture;
using tools::Rgba;

namespace {

// The sector highlight: a quarter disc whose corner is the wheel's centre, as wide as the disc's
// radius (it is turned onto its sector by the wheel).
Picture sectorHighlight() {
  constexpr int kSide = 300;
  Picture pic(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Distances run from the bottom-right pixel, so that corner is the centre: (0, 299) gives
      // 299 * 299 = 89401, within 90000, and is painted, while (0, 0) gives 178802 and is left
      // unset.
      const int dx = kSide - 1 - x, dy = kSide - 1 - y;
      if (dx * dx + dy * dy <= kSide * kSide) pic.set(x, y, Rgba{255, 250, 170, 120});
    }
  return pic;
}

}  // namespace

std::vector<std::pair<std::string, Picture>> spinSheetPngs() {
  // A corner radius of 360, half the side of 720, rounds the first box into a circle.
  std::vector<std::pair<std::string, Picture>> out = {
      {"turntable/img_spin_bg.png", roundedBox(720, 720, 360, Rgba{170, 60, 40, 255}, 40)},
      {"turntable/img_spin_board.png", disc(600, Rgba{250, 220, 160, 255})},
      {"turntable/img_center_face.png", disc(180, Rgba{220, 120, 60, 255})},
      {"turntable/img_light_off.png", disc(20, Rgba{120, 90, 70, 255})},
      {"turntable/img_light_on.png", disc(20, Rgba{255, 250, 200, 255})},
      {"turntable/luckyspin_select.png", sectorHighlight()},
      {"turntable/btn_info.png", disc(72, Rgba{70, 140, 230, 255})},
  };
  // The loop keeps the returned temporary list alive, so its pictures can be moved out.
  for (auto& entry : wheelKeyPngs()) out.push_back(std::move(entry));
  return out;
}

std::vector<std::pair<std::string, Picture>> spinPngs() {
  return {
      {"common/img_coins.png", disc(110, Rgba{250, 196, 40, 255})},
      {"common/img_video.png", roundedBox(70, 50, 10, Rgba{255, 255, 255, 255})},
  };
}

}  // namespace ui_assets
