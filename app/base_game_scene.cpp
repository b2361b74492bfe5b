/*
 * Casts the running scene to a level scene and counts level entries.
 */
#include "app/base_game_scene.h"

#include "app/settings.h"
#include "engine/scene/director.h"
#include "platform/stats.h"

BaseGameScene* BaseGameScene::getCurrent() {
  return dynamic_cast<BaseGameScene*>(engine::Director::getInstance()->getRunningScene());
}

void BaseGameScene::updateGameEnterCount() {
  // A missing count reads as 0, so the first level entered stores and reports 1.
  const int n = Settings::getInt(Settings::kTotalEnterGameCount, 0) + 1;
  Settings::set(Settings::kTotalEnterGameCount, n);
  Stats::setUserProperty("it_lv_count", n);
}
