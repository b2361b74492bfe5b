/*
 * Small stateless helpers that look up the running scene, format values for layouts and texts, and
 * attach handlers to layout buttons; the lookups run anew on each call, so nothing here holds on
 * to a scene or button.
 */
#include "game/dialogs/play_dialog_parts.h"

#include <utility>

#include "app/base_game_scene.h"
#include "engine/base/log.h"
#include "engine/scene/node.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "game/play/game_scene.h"

namespace play_dialogs {

BaseGameScene* runningLevel() { return BaseGameScene::getCurrent(); }

std::string gameType() {
  // With no level running the answer is also "classic"; "flip" needs a level and no current
  // GameScene.
  BaseGameScene* level = runningLevel();
  return level && !GameScene::getCurrent() ? "flip" : "classic";
}

std::string progressText(int percent) {
  return zorva::L_FORMAT("GAME_PROGRESS", {std::to_string(percent) + "%"});
}

// 750 becomes the string "750.000000", not a JSON number.
nlohmann::json heightParams(float height) { return {{"height", std::to_string(height)}}; }

zorva::FlatButton* wire(engine::Node* content, const std::string& id, std::function<void()> handler) {
  auto* button = zorva::findChildById<zorva::FlatButton>(content, id);
  if (!button) {
    engine::log("[Dialogs] the layout has no button \"%s\"", id.c_str());
    return nullptr;
  }
  button->setCallBack(std::move(handler));
  return button;
}

void raise(engine::Node* node, float dy) {
  if (node) node->setPositionY(node->getPositionY() + dy);
}

}  // namespace play_dialogs
