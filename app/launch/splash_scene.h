#pragma once
// The home scene: every launch runs it first and the other scenes come back to it. It builds its
// background and gives the account store a place to report changes; the loading of the shared
// sheets, the consent and the home content come with the screens they show. GL thread only.
#include <string>
#include <vector>

#include "app/base_scene.h"
#include "engine/events/key_code.h"
#include "game/social/account_store.h"

class SplashScene : public BaseScene, public AccountListener {
 public:
  using BaseScene::init;
  ~SplashScene() override;

  // Once the three shared sheets are in, for the rest of the process.
  static bool isResourceLoaded();

  // The base's init, then the background layout "splash_bg"; false when the base fails.
  bool init(zorva::SceneState* state) override;
  zorva::SceneState* getState() override;
  std::vector<std::string> getResources() override;

  void onEnter() override;
  void onExit() override;

  virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
  virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);
  void onAccountChanged() override;
};
