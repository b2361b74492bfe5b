#pragma once
// What the board's tool buttons need from the shop and skin screens above the play library:
// the offer of a tool whose count is 0 (for coins or a video) and the change tool that
// re-dresses the board in another tile skin. The game installs them at launch
// (installGameHooks); without an installation the board logs one line and carries on as if the
// offer had been closed at once.
#include "game/progression/virtual_item.h"

class GameScene;
namespace engine {
class Node;
}

class ToolOffer {
 public:
  virtual ~ToolOffer() = default;
  // The buy-tool dialog for the item type, added to the scene, or null; the board stands
  // still until it leaves the stage.
  virtual engine::Node* showBuyTool(GameScene* scene, VirtualItemType type) = 0;
  // The change tool on the board in play: spends one change item and switches the tile skin,
  // or opens the offer itself; false when it did neither.
  virtual bool useChangeTool(GameScene* scene) = 0;
};

namespace tooloffer {
// Not owned; null removes the installation.
void install(ToolOffer* offer);
ToolOffer* installed();
}  // namespace tooloffer
