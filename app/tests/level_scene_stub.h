#pragma once
// A level scene with no level: every question dialogs and rewards ask of the running level scene
// answers nothing. Tests derive from it to have "a level scene is running" without a board.
#include <string>

#include "app/base_game_scene.h"

class LevelSceneStub : public BaseGameScene {
 public:
  Puzzle* getPuzzle() override { return nullptr; }
  void restart() override {}
  void giveUp() override {}
  void revive() override {}
  GameToolButton* getToolButton(VirtualItemType) override { return nullptr; }
  void playNext() override {}
  void bombRevive() override {}
  int getFinishProgress() override { return 0; }
  void saveFailed() override {}
  void reportFailEvent(std::string) override {}
};
