#pragma once
// The dialogs the board scene opens at the turns of a level: the level-complete dialog after a
// win, the revive countdown after a failure and the pause menu; and the chapter map a level
// leaves for when no earlier scene waits on the scene stack. They live above the play
// library, so the game installs them here at launch (installGameHooks); without an installation
// the scene opens nothing and logs one line, and the level stays where it ended.
#include <string>

class GameScene;
namespace engine {
class Node;
}

class PlayFlow {
 public:
  virtual ~PlayFlow() = default;
  // Each answers whether a dialog opened.
  virtual bool showLevelComplete(GameScene* scene, int stars) = 0;
  virtual bool showCountDown(GameScene* scene, int failMode) = 0;
  // The pause menu added to the scene, or null; the scene stands still until it leaves the stage.
  virtual engine::Node* showPauseMenu(GameScene* scene) = 0;
  // A fresh chapter map replaces the running scene, through the transition file when one is
  // named, else sliding in; false when it could not be built.
  virtual bool openChapterMap(const std::string& transition) = 0;
};

namespace playflow {
// Not owned; null removes the installation.
void install(PlayFlow* flow);
PlayFlow* installed();
}  // namespace playflow
