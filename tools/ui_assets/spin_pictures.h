// The pictures of the lucky-spin wheel and the daily first win's gift box: the wheel's rim,
// disc, hub, lights, sector highlight and buttons; the coin and video icons; the box and its
// title.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> spinPngs();

}  // namespace ui_assets
