#pragma once
// The memory flip scene's placeholders beyond the board's: the skeleton of its combo words, one
// bar that grows and fades under each word's name ("good", "great", "excellent",
// "unbelievable").
#include "tools/common/kept_files.h"

// Writes the files, or with kept.check compares them; false when one differs or cannot be
// written.
bool keepFlipArt(const tools::GeneratorArgs& kept);
