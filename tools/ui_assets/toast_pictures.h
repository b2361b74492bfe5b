// The toast's background: a dark, slightly see-through rounded box the toast stretches around
// its text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> toastPngs();

}  // namespace ui_assets
