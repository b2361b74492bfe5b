// The game's layout element types, in one place. A type the framework's maker knows by name but
// that has no builder here (the tool button, the countdown timer) makes no node and logs that it
// is not available.
#include "app/launch/game_hooks.h"
#include "engine/base/log.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/element_registry.h"
#include "framework/ui/layout/values.h"
#include "game/dialogs/base_dialog_node.h"
#include "game/dialogs/switcher.h"
#include "game/progression/coin_hud.h"
#include "game/skins/background_nodes.h"

namespace {

engine::Node* buildGameBg(const nlohmann::json&) { return GameBg::create(); }

engine::Node* buildDefaultBg(const nlohmann::json&) { return DefaultBg::create(); }

engine::Node* buildCoinHud(const nlohmann::json&) { return CoinHud::create(); }

// "size" is a layout size, 0 x 0 when absent; a value that is not a text gives the empty panel
// too. The node maker applies the same key to the panel afterwards, negative lengths included.
engine::Node* buildBaseDialogNode(const nlohmann::json& element) {
  if (zorva::hasKey(element, "size") && !element["size"].is_string())
    engine::log("[Layout] BaseDialogNode: \"size\" is not a text; the panel is 0 x 0");
  return zorva::make<BaseDialogNode>(nullptr, zorva::getSize(element, "size"));
}

// The switch has no attributes of its own; the maker applies the common keys afterwards.
engine::Node* buildSwitcher(const nlohmann::json&) { return Switcher::create(); }

}  // namespace

void registerGameElementTypes() {
  zorva::registerElementType("GameBg", buildGameBg);
  zorva::registerElementType("DefaultBg", buildDefaultBg);
  zorva::registerElementType("CoinHud", buildCoinHud);
  zorva::registerElementType("BaseDialogNode", buildBaseDialogNode);
  zorva::registerElementType("Switcher", buildSwitcher);
}
