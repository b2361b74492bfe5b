#include "game/dialogs/game_play_flow.h"

#include "engine/base/log.h"
#include "framework/ui/dialog/factories.h"
#include "game/dialogs/count_down_dialog.h"
#include "game/dialogs/daily_first_win_dialog.h"
#include "game/dialogs/level_complete.h"
#include "game/dialogs/menu_dialog.h"
#include "game/play/game_scene.h"
#include "game/progression/jigsaw_scene.h"

GamePlayFlow* GamePlayFlow::shared() {
  static GamePlayFlow flow;
  return &flow;
}

bool GamePlayFlow::showLevelComplete(GameScene* scene, int stars) {
  // The day's first win comes first; the level-complete dialog follows when its box leaves,
  // even when the scene went with it, since making that dialog pays the level's rewards.
  engine::RefPtr<GameScene> keep(scene);
  if (scene && showDailyFirstWinBefore([keep, stars] { openLevelComplete(keep.get(), stars); }))
    return true;
  return openLevelComplete(scene, stars);
}

bool GamePlayFlow::showCountDown(GameScene*, int failMode) {
  if (zorva::show<CountDownDialog>(failMode)) return true;
  engine::log("[Dialogs] the revive countdown could not be opened");
  return false;
}

engine::Node* GamePlayFlow::showPauseMenu(GameScene* scene) {
  if (!scene) return nullptr;
  MenuDialog* menu = zorva::create<MenuDialog>();
  if (!menu) {
    engine::log("[Dialogs] the pause menu could not be opened");
    return nullptr;
  }
  scene->addChild(menu, zorva::kPopupLocalZ);
  return menu;
}

bool GamePlayFlow::openChapterMap(const std::string& transition) {
  // Only called with an empty scene stack, so the map is built fresh on the current world.
  return zorva::goBackTo<JigsawScene>(transition) != nullptr;
}
