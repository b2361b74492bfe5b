// The game's layout element types, in one place. A type the framework's maker knows by name but
// that has no builder here (the coin counter, the switch, the countdown timer, the popup panel)
// makes no node and logs that it is not available.
#include <string>

#include "app/launch/game_hooks.h"
#include "engine/base/log.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/element_registry.h"
#include "framework/ui/layout/values.h"
#include "game/play/game_tool_button.h"
#include "game/skins/background_nodes.h"

namespace {

// "t" names the tool; "bomb" is the wand.
engine::Node* buildGameToolButton(const nlohmann::json& e) {
  static constexpr std::pair<const char*, VirtualItemType> kTools[] = {
      {"change", kChange}, {"hints", kHints}, {"refresh", kRefresh}, {"bomb", kWand}};
  const std::string t = zorva::getString(e, "t");
  for (const auto& [name, type] : kTools)
    if (t == name) return zorva::create<GameToolButton>(type);
  engine::log("[Layout] GameToolButton: \"t\" names no tool (\"%s\"); no button is made", t.c_str());
  return nullptr;
}

engine::Node* buildGameBg(const nlohmann::json&) { return GameBg::create(); }

engine::Node* buildDefaultBg(const nlohmann::json&) { return DefaultBg::create(); }

}  // namespace

void registerGameElementTypes() {
  zorva::registerElementType("GameBg", buildGameBg);
  zorva::registerElementType("DefaultBg", buildDefaultBg);
  zorva::registerElementType("GameToolButton", buildGameToolButton);
}
