#include "game/progression/jigsaw_scene.h"

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "game/progression/coin_manager.h"

bool JigsawScene::init(zorva::SceneState* state) {
  if (!BaseScene::init(state)) return false;
  setName("jigsaw_scene");
  return true;
}

zorva::SceneState* JigsawScene::getState() { return zorva::makeState<JigsawScene>(); }

JigsawScene* JigsawScene::getCurrent() {
  return dynamic_cast<JigsawScene*>(engine::Director::getInstance()->getRunningScene());
}

void JigsawScene::showJigsawAnim(float delay) {
  using namespace engine;
  runAction(Sequence::create(DelayTime::create(std::max(0.f, delay)), CallFunc::create([this] {
                               CoinManager* store = CoinManager::shared();
                               const int pending = store->getCount(kJigsaw);
                               if (pending <= 0) return;
                               placed_ += pending;
                               store->clearJigsaw();
                             })));
}
