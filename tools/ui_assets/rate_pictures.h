// The rate-us dialog's two star pictures: lit and unlit.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> ratePngs();

}  // namespace ui_assets
