#pragma once
// The home scene's placeholders: its sheets "res/splash" (the stage card, the play button and the
// settings icon), "res/common" (the small reward buttons) and "res/dialog" (the dialogs' board and
// the smiling face), the logo and the loading bar's track as pictures of their own, and, as short
// silent MPEG audio, every sound of the table no other generator writes plus the background track.
#include "tools/common/kept_files.h"

// Writes the files, or with kept.check compares them; false when one differs or cannot be
// written.
bool keepHomeArt(const tools::GeneratorArgs& kept);
