/*
 * Keeps one process-wide function pointer: install overwrites it, and show passes the item type
 * through it and returns its answer unchanged.
 */
#include "game/play/tool_offer.h"

#include "engine/base/log.h"

namespace {
tooloffer::Opener g_opener = nullptr;
}

namespace tooloffer {

void install(Opener opener) { g_opener = opener; }

engine::Node* show(VirtualItemType type) {
  if (!g_opener) {
    engine::log("[ToolOffer] no tool offer is installed; item %d is not offered", static_cast<int>(type));
    return nullptr;
  }
  return g_opener(type);
}

}  // namespace tooloffer
