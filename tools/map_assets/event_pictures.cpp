#include "tools/map_assets/event_pictures.h"

namespace map_assets {
namespace {

using tools::Picture;
using tools::Rgba;

// A w x h box with corners rounded by r.
Picture rounded(int w, int h, int r, Rgba colour) {
  Picture pic(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int cx = x < r ? r : (x >= w - r ? w - r - 1 : x);
      const int cy = y < r ? r : (y >= h - r ? h - r - 1 : y);
      const int dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy <= r * r) pic.set(x, y, colour);
    }
  return pic;
}

Picture disc(int side, Rgba colour) { return rounded(side, side, side / 2, colour); }

}  // namespace

std::vector<std::pair<std::string, Picture>> eventPngs() {
  return {
      {"mini_event/bg_chapter_event.png", rounded(480, 140, 40, Rgba{120, 40, 90, 230})},
      {"mini_event/img_event_reward_bg.png", disc(100, Rgba{250, 214, 120, 255})},
      {"mini_event/img_event_ad.png", rounded(560, 640, 48, Rgba{176, 60, 110, 255})},
  };
}

}  // namespace map_assets
