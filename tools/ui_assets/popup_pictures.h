// The game's popup panel and coin counter pictures: the panel frame and its body stencil, the
// body picture, the close button's two looks, and the counter's label and coin.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> popupPngs();
// Kept as lossless WebP.
std::vector<std::pair<std::string, tools::Picture>> popupWebps();

}  // namespace ui_assets
