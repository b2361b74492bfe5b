#pragma once
// The base of the two level scenes (the board and the flip mode): what dialogs and rewards ask of
// whichever level is being played. Both play on the "res/game" sheet.
#include <string>
#include <vector>

#include "app/base_scene.h"
#include "game/progression/virtual_item.h"

class GameToolButton;
class Puzzle;

class BaseGameScene : public BaseScene {
 public:
  std::vector<std::string> getResources() override { return {"res/game"}; }

  // The level being played.
  virtual Puzzle* getPuzzle() = 0;
  virtual void restart() = 0;
  virtual void giveUp() = 0;
  virtual void revive() = 0;
  // The tool button of that item type, or null.
  virtual GameToolButton* getToolButton(VirtualItemType type) = 0;
  virtual void playNext() = 0;
  virtual void bombRevive() = 0;
  // The share (0 to 100) of the level's tiles already cleared.
  virtual int getFinishProgress() = 0;
  virtual void saveFailed() = 0;
  virtual void reportFailEvent(std::string reason) = 0;

  // The running scene when it is a level scene; null when there is none, while a transition runs
  // (the running scene is then the transition) and for any other scene.
  static BaseGameScene* getCurrent();

 protected:
  // One more level entered: the lifetime count in the settings and its analytics user property.
  static void updateGameEnterCount();
};
