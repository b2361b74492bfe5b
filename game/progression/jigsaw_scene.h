#pragma once
// The chapter map: the current world's page of the world picture, where a piece earned by the
// sixth finish of a group is placed. This build shows the page's frame and places the pending
// piece; the picture's pages and the road from the map into the next level come with the map's
// own screen.
#include <string>
#include <vector>

#include "app/base_scene.h"

class JigsawScene : public BaseScene {
 public:
  using BaseScene::init;
  std::string typeName() const override { return "JigsawScene"; }
  // Without a saved state: the current world's page.
  bool init(zorva::SceneState* state) override;
  zorva::SceneState* getState() override;
  std::vector<std::string> getResources() override { return {}; }

  // The running scene when it is the chapter map; null otherwise and during a transition.
  static JigsawScene* getCurrent();

  // After the delay the pending piece flies into the page and the pending count is cleared.
  void showJigsawAnim(float delay);
  // Pieces placed on this map so far.
  int placedPieces() const { return placed_; }

 private:
  int placed_ = 0;
};
