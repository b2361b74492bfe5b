#include "app/launch/home_callees.h"

#include "engine/base/log.h"
#include "framework/ui/scene/scene_state.h"
#include "game/play/game_scene.h"
#include "game/play/puzzle.h"

namespace home {

// The popups below are made by the game's dialog module; until it provides them the home scene
// takes its documented way past a popup that cannot be placed.
zorva::DialogBase* showPrivacyDialog(const std::function<void(int)>&) {
  engine::log("[Home] no privacy dialog in this build; the start goes on without consent");
  return nullptr;
}

zorva::BaseUpdateDialog* makeUpdateDialog(const std::function<void(int)>&) {
  engine::log("[Home] no update dialog in this build");
  return nullptr;
}

zorva::DialogBase* showBackConfirm() {
  engine::log("[Home] no exit confirmation in this build");
  return nullptr;
}

zorva::DialogBase* showSettings() {
  engine::log("[Home] no settings dialog in this build");
  return nullptr;
}

// Without the lesson scene the level is played on the plain board, which the lesson derives from.
engine::Scene* enterTutorial(Puzzle* level) {
  return zorva::replaceSceneWithAnim<GameScene>("trans/splash_to_game", level, false,
                                                static_cast<GameState*>(nullptr));
}

// The chapter map and the flip mode come with the progression and side-mode screens; without them
// the play route takes the board.
engine::Scene* enterChapterMap() {
  engine::log("[Home] no chapter map in this build");
  return nullptr;
}

zorva::DialogBase* showFlipOffer() {
  engine::log("[Home] no memory-flip offer in this build");
  return nullptr;
}

engine::Scene* enterFlipGame(Puzzle*) {
  engine::log("[Home] no memory-flip mode in this build");
  return nullptr;
}

}  // namespace home
