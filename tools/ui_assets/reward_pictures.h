// The pictures of the reward dialogs and the theme gallery: the item icons of the collect and
// buy-tool dialogs, the buy-tool dialog's two buttons, and the gallery's card frames and lock;
// and the sounds those dialogs and the change tool play.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> rewardPngs();
// The sound files (paths under the assets folder), each a short silence.
std::vector<std::string> rewardSounds();

}  // namespace ui_assets
