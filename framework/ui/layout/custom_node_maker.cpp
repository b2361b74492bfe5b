#include "framework/ui/layout/custom_node_maker.h"

#include "engine/base/log.h"
#include "framework/ui/layout/values.h"
#include "framework/ui/widgets/external_calls.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "game/skins/background_nodes.h"

namespace zorva {

namespace {

using Builder = engine::Node* (*)(const json& element);

engine::Node* buildProgressBar(const json& e) { return ext::makeNode<ProgressBar>(nullptr, getFloat(e, "width", 0)); }

engine::Node* buildGameBg(const json&) { return GameBg::create(); }

engine::Node* buildDefaultBg(const json&) { return DefaultBg::create(); }

struct GameType {
  const char* name;
  // Null: the game class this type makes is not part of the build yet.
  Builder build;
};

// Tested in this order. Each entry gets its builder together with the class it makes.
constexpr GameType kGameTypes[] = {
    {"CoinHud", nullptr},  {"GameToolButton", nullptr}, {"ProgressBar", buildProgressBar},
    {"GameBg", buildGameBg},   {"DefaultBg", buildDefaultBg},      {"Switcher", nullptr},
    {"Timer", nullptr},    {"BaseDialogNode", nullptr},
};

}  // namespace

engine::Node* CustomNodeMaker::makeNode(engine::Node* parent, const json& element) {
  return NodeMaker::makeNode(parent, element);
}

engine::Node* CustomNodeMaker::makeCustomNode(const json& element) {
  const std::string type = getString(element, "type");
  for (const GameType& t : kGameTypes) {
    if (type != t.name) continue;
    if (!t.build) {
      engine::log("[Layout] element type \"%s\" is not available in this build", t.name);
      return nullptr;
    }
    return t.build(element);
  }
  return nullptr;
}

}  // namespace zorva
