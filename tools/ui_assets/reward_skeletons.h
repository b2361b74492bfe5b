// The reward boxes' and the lucky spin's skeletons with their pages, and what the boxes and the
// wheel show beside them: the box that every reward box plays (the widget's appear, jump and
// open, the box dialog's three box kinds, the daily first win's gift, each opening firing
// "sound_show", "loop_show" and "label_show"), the first win's title flag, the wheel's pointer,
// the wheel's two key frames, the box widget's small buttons and the stars of an opened box.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// Kept as PNG.
std::vector<std::pair<std::string, tools::Picture>> rewardSkeletonPngs();
// The wheel's two key frames, packed into the wheel's sheet.
std::vector<std::pair<std::string, tools::Picture>> wheelKeyPngs();
// Kept text files: the skeletons' data and atlases, and the stars' particle description.
std::vector<std::pair<std::string, std::string>> rewardSkeletonTexts();

}  // namespace ui_assets
