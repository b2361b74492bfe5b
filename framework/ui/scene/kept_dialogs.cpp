#include "framework/ui/scene/kept_dialogs.h"

#include <utility>

#include "framework/ui/dialog/dialog_base.h"

namespace zorva {

namespace {
KeptDialogsMover& mover() {
  static KeptDialogsMover m;
  return m;
}
}  // namespace

void setKeptDialogsMover(KeptDialogsMover m) { mover() = std::move(m); }

void moveKeptDialogsTo(engine::Scene* newScene) {
  if (!newScene) return;
  if (mover())
    mover()(newScene);
  else
    DialogBase::transit2NewSceneIfAny(newScene);
}

}  // namespace zorva
