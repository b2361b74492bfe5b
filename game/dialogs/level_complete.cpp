/*
 * Chooses the result dialog by the type of the scene's puzzle, makes it and adds it to the popup
 * target. The target is asked for only after the dialog is made, so false can also mean that a
 * dialog was made but had nowhere to go. A null scene answers false and does not move the player
 * on.
 */
#include "game/dialogs/level_complete.h"

#include "engine/base/log.h"
#include "framework/ui/dialog/factories.h"
#include "game/dialogs/done_dialog.h"
#include "game/dialogs/gift_puzzle_done_dialog.h"
#include "game/play/game_scene.h"
#include "game/play/gift_puzzle.h"

bool openLevelComplete(GameScene* scene, int stars) {
  if (!scene) return false;
  const bool hidden = dynamic_cast<GiftPuzzle*>(scene->getPuzzle()) != nullptr;
  // Made even without a scene to show it on: making it pays the level's rewards.
  DoneDialog* dialog = hidden ? zorva::create<GiftPuzzleDoneDialog>(stars, scene->gameState())
                              : zorva::create<DoneDialog>(stars, scene->gameState());
  engine::Scene* target = zorva::popupTargetScene();
  if (dialog && target) {
    target->addChild(dialog, zorva::kPopupLocalZ);
    return true;
  }
  engine::log("[DoneDialog] no level-complete dialog; going on to the next level");
  DoneDialog::playNextAfterResult();
  return false;
}
