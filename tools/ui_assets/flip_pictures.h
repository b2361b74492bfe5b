// The memory flip mode's pictures: the tile body, its two covers (not yet seen, seen) and the
// sixty tile faces, each face a disc of its own colour with its number in bars.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> flipPngs();

}  // namespace ui_assets
