/*
 * Opens other modules' screens for the home scene, handing back the created object or null so the
 * caller can choose another way on. Popups go through show, scenes through a replacement or the
 * flip scene's own start; the update dialog is only made here. Result callbacks are attached after
 * the dialog exists, so a null answer means the callback will not be called.
 */
#include "app/launch/home_callees.h"

#include "engine/base/log.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/update/base_update_dialog.h"
#include "game/dialogs/message_dialogs.h"
#include "game/dialogs/privacy_dialog.h"
#include "game/dialogs/setting_dialog.h"
#include "game/dialogs/update_dialogs.h"
#include "game/modes/flip_enter_dialog.h"
#include "game/modes/flip_game_scene.h"
#include "game/modes/tutorial_scene.h"
#include "game/play/puzzle.h"
#include "game/progression/jigsaw_scene.h"
#include "game/progression/mini_event_dialogs.h"

namespace home {

zorva::DialogBase* showPrivacyDialog(const std::function<void(int)>& onResult) {
  PrivacyDialog* dialog = zorva::show<PrivacyDialog>();
  if (!dialog) {
    engine::log("[Home] the privacy dialog could not be shown; the start goes on without consent");
    return nullptr;
  }
  // Reached only with a dialog. On the null path above, onResult is dropped, so the caller must
  // continue by itself, as SplashScene does by calling its own handler with 0.
  dialog->setCallback(onResult);
  return dialog;
}

zorva::BaseUpdateDialog* makeUpdateDialog(const std::function<void(int)>& onResult) {
  // The leading :: is needed: inside this namespace the bare name finds the one-argument function
  // being defined, which hides the game's global maker.
  zorva::BaseUpdateDialog* dialog = ::makeUpdateDialog();
  if (dialog) dialog->setCallback(onResult);
  return dialog;
}

zorva::DialogBase* showBackConfirm() { return zorva::show<BackConfirmDialog>(); }

zorva::DialogBase* showSettings() { return zorva::show<SettingDialog>(); }

engine::Scene* enterTutorial(Puzzle* level) {
  return zorva::replaceSceneWithAnim<TutorialScene>("trans/splash_to_game", level, false,
                                                    static_cast<GameState*>(nullptr));
}

engine::Scene* enterChapterMap() { return zorva::replaceScene<JigsawScene>(); }

zorva::DialogBase* showFlipOffer() { return zorva::show<FlipEnterDialog>(); }

// The flip scene comes in only once its level has loaded; null when it did not.
engine::Scene* enterFlipGame(Puzzle* level) { return FlipGameScene::start(level); }

zorva::DialogBase* showMiniEventWelcome() {
  // Called without the fromButton argument that the chapter map's hook passes, so the dialog's
  // default applies.
  MiniEventOpenDialog* dialog = zorva::show<MiniEventOpenDialog>();
  if (!dialog) engine::log("[Home] the mini event's welcome could not be shown");
  return dialog;
}

}  // namespace home
