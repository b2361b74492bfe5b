/*
 * Keeps one maker function in a file-local pointer and calls it on request; installing another
 * replaces it, and installing null makes makeHomeScene answer null.
 */
#include "game/dialogs/home_scene_hook.h"

#include "engine/base/log.h"

namespace {

HomeSceneMaker gMaker = nullptr;

}  // namespace

void setHomeSceneMaker(HomeSceneMaker maker) { gMaker = maker; }

engine::Scene* makeHomeScene() {
  engine::Scene* scene = gMaker ? gMaker() : nullptr;
  if (!scene) engine::log("[Dialog] no home scene to start over at");
  return scene;
}
