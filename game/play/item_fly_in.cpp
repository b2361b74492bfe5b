#include "game/play/item_fly_in.h"

#include "app/base_game_scene.h"
#include "app/sounds.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/layout/placement.h"
#include "game/progression/coin_manager.h"

namespace {

// Above everything the scene shows, the board's touch shield included.
constexpr int kFlyingZ = 1000;

const char* toolButtonId(VirtualItemType type) {
  switch (type) {
    case kChange: return "btn_change";
    case kHints: return "btn_hints";
    case kRefresh: return "btn_refresh";
    case kWand: return "btn_wand";
    default: return nullptr;
  }
}

engine::Vec2 worldCentre(engine::Node* node) {
  engine::Size size = node->getContentSize();
  if (size.width == 0 && size.height == 0) size = engine::Director::getInstance()->getVisibleSize();
  return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

}  // namespace

engine::Node* findToolButton(BaseGameScene* scene, VirtualItemType type) {
  const char* id = toolButtonId(type);
  return scene && id ? zorva::findChildById<engine::Node>(scene, id) : nullptr;
}

void showCollectAnimation(engine::Node* icon, VirtualItemType type, int n, EventWay way) {
  using namespace engine;
  CoinManager::shared()->add(type, n, way);
  BaseGameScene* scene = BaseGameScene::getCurrent();
  if (!icon) return;
  if (!scene) {
    engine::log("[Collect] no level scene to fly item %d to", static_cast<int>(type));
    return;
  }
  icon->setLocalZOrder(kFlyingZ);
  zorva::resetParent(icon, scene);
  Node* button = findToolButton(scene, type);
  const Vec2 target = button ? scene->convertToNodeSpace(worldCentre(button)) : icon->getPosition();
  if (!button) engine::log("[Collect] the level scene has no button for item %d", static_cast<int>(type));
  icon->runAction(Sequence::create(ScaleTo::create(0.2f, 1.4f), CallFunc::create([] { Sounds::playEffect(Sounds::kBuyItemSucc); }),
                                   ScaleTo::create(0.2f, 1.f),
                                   Spawn::create(MoveTo::create(0.3f, target), ScaleTo::create(0.3f, 0.5f)),
                                   RemoveSelf::create(true)));
}
