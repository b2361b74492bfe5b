// The memory flip mode's pictures: the tile body, its two covers (not yet seen, seen), the home
// play button's flip look and the sixty tile faces, each face a disc of its own colour with its
// number in bars; and its sounds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/common/picture.h"

namespace ui_assets {

// The frames of the sheet "res/flip": the body, the covers and the faces.
std::vector<std::pair<std::string, tools::Picture>> flipSheetPngs();
// Kept as a PNG file of its own: the home play button's flip look.
std::vector<std::pair<std::string, tools::Picture>> flipPngs();
// The flip mode's sound files (a card's turn, the offer's entry), each a short silence.
std::vector<std::string> flipSounds();

}  // namespace ui_assets
