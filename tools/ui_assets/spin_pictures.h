// The pictures of the lucky-spin wheel: its rim, disc, hub, lights, sector highlight and
// buttons; and the coin and video icons.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> spinPngs();

}  // namespace ui_assets
