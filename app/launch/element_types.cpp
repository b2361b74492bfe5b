// The game's layout element types, in one place. A type the framework's maker knows by name but
// that has no builder here (the coin counter, the tool button, the countdown timer,
// the popup panel) makes no node and logs that it is not available.
#include "app/launch/game_hooks.h"
#include "framework/ui/layout/element_registry.h"
#include "game/dialogs/switcher.h"
#include "game/skins/background_nodes.h"

namespace {

engine::Node* buildGameBg(const nlohmann::json&) { return GameBg::create(); }

engine::Node* buildDefaultBg(const nlohmann::json&) { return DefaultBg::create(); }

// The switch has no attributes of its own; the maker applies the common keys afterwards.
engine::Node* buildSwitcher(const nlohmann::json&) { return Switcher::create(); }

}  // namespace

void registerGameElementTypes() {
  zorva::registerElementType("GameBg", buildGameBg);
  zorva::registerElementType("DefaultBg", buildDefaultBg);
  zorva::registerElementType("Switcher", buildSwitcher);
}
