#pragma once
// The dialogs the board scene opens at the turns of a level, installed into the play layer's
// seam (playflow::install) by installGameHooks: the level-complete dialog after a win, the
// revive countdown after a failure and the pause menu.
#include "game/play/play_flow.h"

class GamePlayFlow final : public PlayFlow {
 public:
  // The one installed object.
  static GamePlayFlow* shared();

  bool showLevelComplete(GameScene* scene, int stars) override;
  // The countdown on the running scene, as every popup is opened.
  bool showCountDown(GameScene* scene, int failMode) override;
  // The menu added to the scene at the popups' z order.
  engine::Node* showPauseMenu(GameScene* scene) override;
  bool openChapterMap(const std::string& transition) override;
};
