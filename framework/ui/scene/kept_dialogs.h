#pragma once
// The one place where scene transitions hand the dialogs marked to survive a scene switch over
// to the incoming scene: the dialog base moves them, unless a test installs a mover of its own.
#include <functional>

#include "engine/scene/scene.h"

namespace zorva {

using KeptDialogsMover = std::function<void(engine::Scene* newScene)>;

// Null restores the dialog base's own move.
void setKeptDialogsMover(KeptDialogsMover mover);
// Moves the kept dialogs into newScene.
void moveKeptDialogsTo(engine::Scene* newScene);

}  // namespace zorva
