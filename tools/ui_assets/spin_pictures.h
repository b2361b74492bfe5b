// The pictures of the lucky-spin wheel: its rim, disc, hub, lights, sector highlight, key and
// info button, which the wheel finds in its sheet "res/turntable"; and the coin and video icons.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// The frames of the sheet "res/turntable".
std::vector<std::pair<std::string, tools::Picture>> spinSheetPngs();
// Kept as PNG files of their own: the icons other dialogs show too.
std::vector<std::pair<std::string, tools::Picture>> spinPngs();

}  // namespace ui_assets
