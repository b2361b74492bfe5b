/*
 * Draws the mini event's flat placeholder shapes in memory and pairs each with its asset path,
 * leaving packing and writing to the caller.
 */
#include "tools/map_assets/event_pictures.h"

#include "tools/common/shapes.h"

namespace map_assets {
namespace {

using tools::Picture;
using tools::Rgba;
using tools::rounded;

// Corner radius is half the side, so 100 gives 50 and no straight edge remains.
Picture disc(int side, Rgba colour) { return rounded(side, side, side / 2, colour); }

}  // namespace

// The path becomes the frame's name in the sheet; writing the sheet deletes a loose file there.
std::vector<std::pair<std::string, Picture>> eventSheetPngs() {
  return {{"mini_event/bg_chapter_event.png", rounded(480, 140, 40, Rgba{120, 40, 90, 230})}};
}

std::vector<std::pair<std::string, Picture>> eventPngs() {
  return {
      {"mini_event/img_event_reward_bg.png", disc(100, Rgba{250, 214, 120, 255})},
      {"mini_event/img_event_ad.png", rounded(560, 640, 48, Rgba{176, 60, 110, 255})},
  };
}

}  // namespace map_assets
