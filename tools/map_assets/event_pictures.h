// The mini event's pictures that the game itself holds, because they show without an event or
// frame what the event package brings: the chapter map's event button, the progress display's
// reward disc and the promotion dialog's picture.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace map_assets {

// The chapter map's event button, a frame of the map's sheet "res/jigsawscene".
std::vector<std::pair<std::string, tools::Picture>> eventSheetPngs();
// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> eventPngs();

}  // namespace map_assets
