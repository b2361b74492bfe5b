#include "app/base_game_scene.h"

#include "engine/scene/director.h"

BaseGameScene* BaseGameScene::getCurrent() {
  return dynamic_cast<BaseGameScene*>(engine::Director::getInstance()->getRunningScene());
}
