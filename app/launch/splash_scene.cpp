#include "app/launch/splash_scene.h"

#include "framework/ui/dialog/factories.h"
#include "game/social/ad_manager.h"

namespace {

bool gResourceLoaded = false;

}  // namespace

SplashScene::~SplashScene() = default;

bool SplashScene::isResourceLoaded() { return gResourceLoaded; }

bool SplashScene::init(zorva::SceneState* state) {
  if (!BaseScene::init(state)) return false;
  setContent("splash_bg");
  AdManager::shared()->hideBanner();
  return true;
}

zorva::SceneState* SplashScene::getState() { return zorva::makeState<SplashScene>(); }

std::vector<std::string> SplashScene::getResources() { return {"res/splash"}; }

void SplashScene::onEnter() {
  BaseScene::onEnter();
  zorva::registerKeyboardEvents(this);
  AccountStore::shared()->addListener(this);
}

void SplashScene::onExit() {
  // BaseScene::onExit drops the scene's own listeners before it exits.
  AccountStore::shared()->removeListener(this);
  BaseScene::onExit();
}

void SplashScene::onKeyPressed(engine::KeyCode, engine::Event*) {}

// The back key asks whether to leave only on the home content, which the exit confirmation
// comes with; until the sheets are in, the key does nothing.
void SplashScene::onKeyReleased(engine::KeyCode, engine::Event*) {}

// The home content shows the account; before it is built there is nothing to refresh.
void SplashScene::onAccountChanged() {}
