#pragma once
// The game's node maker: the framework's element types plus the game's own ones.
#include "framework/ui/layout/node_maker.h"

namespace zorva {

class CustomNodeMaker : public NodeMaker {
 public:
  engine::Node* makeNode(engine::Node* parent, const json& element) override;
  // A node of one of the game's element types ("CoinHud", "GameToolButton", "ProgressBar",
  // "GameBg", "DefaultBg", "Switcher", "Timer", "BaseDialogNode"), or null. The builders of the
  // game's classes are registered in element_registry.h; a known type that has none logs that it
  // is not available.
  engine::Node* makeCustomNode(const json& element) override;
};

}  // namespace zorva
