#pragma once
// The one place where scene transitions hand the dialogs marked to survive a scene switch over
// to the incoming scene. The dialog base installs the mover; without one nothing moves.
#include <functional>

#include "engine/scene/scene.h"

namespace zorva {

using KeptDialogsMover = std::function<void(engine::Scene* newScene)>;

// Null removes the mover.
void setKeptDialogsMover(KeptDialogsMover mover);
// Moves the kept dialogs into newScene through the installed mover, if any.
void moveKeptDialogsTo(engine::Scene* newScene);

}  // namespace zorva
