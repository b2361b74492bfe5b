/*
 * Ties a scene's sheets and touches to its life: init requests the sheets, onEnter starts
 * listening, and onExit stops listening and gives the sheets back.
 */
#include "app/base_scene.h"

#include "app/resource_manager.h"
#include "engine/events/event_dispatcher.h"
#include "framework/ui/dialog/factories.h"

BaseScene::~BaseScene() = default;

bool BaseScene::init(zorva::SceneState* state) {
  if (!zorva::StatefulScene::init(state)) return false;
  // Kept in the member so that onExit releases this same list, without asking getResources()
  // again.
  resources = getResources();
  ResourceManager::shared()->requestResources(resources);
  holdsResources_ = true;
  return true;
}

bool BaseScene::onTouchBegan(engine::Touch*, engine::Event*) { return false; }
void BaseScene::onTouchMoved(engine::Touch*, engine::Event*) {}
void BaseScene::onTouchEnded(engine::Touch*, engine::Event*) {}
void BaseScene::onTouchCancelled(engine::Touch*, engine::Event*) {}

void BaseScene::onEnter() {
  zorva::StatefulScene::onEnter();
  zorva::registerTouchEvents(this);
}

void BaseScene::onExit() {
  getEventDispatcher()->removeListenersFor(this, false);
  zorva::StatefulScene::onExit();
  if (holdsResources_) {
    // Cleared before the release, so a second exit releases nothing.
    holdsResources_ = false;
    ResourceManager::shared()->releaseResources(resources);
  }
}
