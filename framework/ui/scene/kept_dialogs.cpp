#include "framework/ui/scene/kept_dialogs.h"

#include <utility>

namespace zorva {

namespace {
KeptDialogsMover& mover() {
  static KeptDialogsMover m;
  return m;
}
}  // namespace

void setKeptDialogsMover(KeptDialogsMover m) { mover() = std::move(m); }

void moveKeptDialogsTo(engine::Scene* newScene) {
  if (mover() && newScene) mover()(newScene);
}

}  // namespace zorva
