#include "framework/ui/layout/custom_node_maker.h"

#include "engine/base/log.h"
#include "framework/ui/layout/values.h"
#include "framework/ui/layout/element_registry.h"
#include "framework/ui/widgets/external_calls.h"
#include "framework/ui/widgets/progress_widgets.h"

namespace zorva {

namespace {

using Builder = ElementBuilder;

engine::Node* buildProgressBar(const json& e) { return ext::makeNode<ProgressBar>(nullptr, getFloat(e, "width", 0)); }

struct GameType {
  const char* name;
  // The framework's own class for the type; the game's classes come from the element registry.
  Builder builtIn;
};

// Tested in this order.
constexpr GameType kGameTypes[] = {
    {"CoinHud", nullptr}, {"GameToolButton", nullptr}, {"ProgressBar", buildProgressBar},
    {"GameBg", nullptr},  {"DefaultBg", nullptr},      {"Switcher", nullptr},
    {"Timer", nullptr},   {"BaseDialogNode", nullptr},
};

}  // namespace

engine::Node* CustomNodeMaker::makeNode(engine::Node* parent, const json& element) {
  return NodeMaker::makeNode(parent, element);
}

engine::Node* CustomNodeMaker::makeCustomNode(const json& element) {
  const std::string type = getString(element, "type");
  for (const GameType& t : kGameTypes) {
    if (type != t.name) continue;
    Builder build = findElementType(t.name);
    if (!build) build = t.builtIn;
    if (!build) {
      engine::log("[Layout] element type \"%s\" is not available in this build", t.name);
      return nullptr;
    }
    return build(element);
  }
  return nullptr;
}

}  // namespace zorva
