#pragma once
// The board's tool pictures, kept as image files of their own beside the board sheet: the tile
// tools (bomb, ring, warning light, rocket, cover), the tool buttons with their badge, plus, mask
// and lock icons, the hint and wand lights, the tip bubble, the wand's trails, the explosion and
// hammer skeletons, and the tools' sounds.
#include "tools/common/kept_files.h"

// Writes the files, or with kept.check compares them; false when one differs or cannot be
// written.
bool keepToolArt(const tools::GeneratorArgs& kept);
