#pragma once
// The base of every full-screen scene of the game: it loads the sprite sheets the scene names
// when the scene is made and gives them back when it leaves the stage, and it hands the scene's
// touches to four virtual handlers. GL thread only.
#include <string>
#include <vector>

#include "engine/events/event.h"
#include "engine/events/touch.h"
#include "framework/ui/scene/scene_state.h"

class BaseScene : public zorva::StatefulScene {
 public:
  using zorva::StatefulScene::init;

  ~BaseScene() override;

  // The stateful scene's init; on success the sheets of getResources() are requested.
  bool init(zorva::SceneState* state) override;

  // A scene that answers false here (the default) hears nothing more of that touch.
  virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
  virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
  virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

  // The base names of the sprite sheets the scene needs (".plist" and ".png" of each).
  virtual std::vector<std::string> getResources() = 0;

  // Registers the touch listener (scene-graph priority, not swallowing).
  void onEnter() override;
  // Drops the scene's own listeners (its children keep theirs), exits, then releases the sheets.
  void onExit() override;

 protected:
  std::vector<std::string> resources;

 private:
  // Set while the sheets of `resources` are requested and not yet given back: a scene releases
  // only what it requested, and only once.
  bool holdsResources_ = false;
};
