#pragma once
// The offer of a tool the player has none of: a dialog that sells three for coins or one for a
// rewarded video. The dialog lives above the play library, so the game installs its opener here
// at launch (installGameHooks); without an installation an offer opens nothing and logs one line.
#include "game/progression/virtual_item.h"

namespace engine {
class Node;
}

namespace tooloffer {
// Opens the offer of that tool on the running scene and answers the dialog, or null.
using Opener = engine::Node* (*)(VirtualItemType type);
// Null removes the installation.
void install(Opener opener);
// The offer on the running scene, or null (none installed, or it could not open).
engine::Node* show(VirtualItemType type);
}  // namespace tooloffer
