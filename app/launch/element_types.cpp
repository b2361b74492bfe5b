// The game's layout element types, in one place: every type the framework's maker knows by name
// and leaves to the game has its builder here.
#include <string>

#include "app/launch/game_hooks.h"
#include "engine/base/log.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/element_registry.h"
#include "framework/services/util/colors.h"
#include "framework/ui/layout/values.h"
#include "game/play/game_tool_button.h"
#include "game/dialogs/base_dialog_node.h"
#include "game/dialogs/small_widgets.h"
#include "game/dialogs/switcher.h"
#include "game/progression/coin_hud.h"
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

// "textSize" (22), "textColor" (white, as every layout colour) and "bold" (false). A size that is
// not a positive whole number in a text would give an unreadable label, so it falls back to 22.
engine::Node* buildTimer(const nlohmann::json& e) {
  constexpr int kTextSize = 22;
  int size = kTextSize;
  if (zorva::hasKey(e, "textSize")) {
    const int read = e["textSize"].is_string() ? zorva::getInt(e, "textSize", kTextSize) : 0;
    if (read > 0)
      size = read;
    else
      engine::log("[Layout] Timer: \"textSize\" is not a positive number; the text is %d", kTextSize);
  }
  auto* timer = zorva::create<CountDownTimer>(size, zorva::getColor(e, "textColor"), zorva::getBool(e, "bold", false));
  // "endTime" (Unix seconds, a typed parameter) starts the count at once.
  if (timer && zorva::hasKey(e, "endTime") && e["endTime"].is_number()) timer->reset(e["endTime"].get<int64_t>());
  return timer;
}

}  // namespace

void registerGameElementTypes() {
  zorva::registerElementType("GameBg", buildGameBg);
  zorva::registerElementType("DefaultBg", buildDefaultBg);
  zorva::registerElementType("GameToolButton", buildGameToolButton);
  zorva::registerElementType("CoinHud", buildCoinHud);
  zorva::registerElementType("BaseDialogNode", buildBaseDialogNode);
  zorva::registerElementType("Switcher", buildSwitcher);
  zorva::registerElementType("Timer", buildTimer);
}
