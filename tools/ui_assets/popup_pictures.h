// The game's popup panel and coin counter pictures: the panel frame and its body stencil, the
// body picture, the close button's two looks, and the counter's label and coin.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// A w x h box with corners rounded by r; with a border above 0 only the ring of that width.
tools::Picture roundedBox(int w, int h, int r, tools::Rgba colour, int border = 0);
// A filled circle touching the edges of a side x side picture.
tools::Picture disc(int side, tools::Rgba colour);

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> popupPngs();
// Kept as lossless WebP.
std::vector<std::pair<std::string, tools::Picture>> popupWebps();

}  // namespace ui_assets
