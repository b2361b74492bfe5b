// The game's popup panel and coin counter pictures: the panel frame and its body stencil, the
// body picture, the close button's two looks, the counter's label and coin; and what the
// dialogs around play show: the revive ring, the video tag and the countdown's digit font.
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
// Kept text files (the digit font's description).
std::vector<std::pair<std::string, std::string>> popupTexts();

}  // namespace ui_assets
