// The game's popup panel and coin counter pictures: the panel frame and its body stencil, the
// body picture, the close button's two looks, the counter's label and coin; and what the
// dialogs around play show: the revive ring, the video tag, the countdown's digit font, the
// speech bubble, and the rewarded coin button's pictures with its particle.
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
// A w x h triangle pointing down, its base along the top row.
tools::Picture downTriangle(int w, int h, tools::Rgba colour);

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> popupPngs();
// Kept as lossless WebP.
std::vector<std::pair<std::string, tools::Picture>> popupWebps();
// Kept text files (the digit font's description).
std::vector<std::pair<std::string, std::string>> popupTexts();

}  // namespace ui_assets
