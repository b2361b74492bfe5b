#pragma once
// The item fly-in: a reward's icon leaves its dialog and flies to the matching tool button of the
// running level scene. The items are credited when the fly-in starts; the flight only shows them,
// so a kill or a scene change in flight loses nothing and pays nothing twice. GL thread only.
#include "game/progression/virtual_item.h"

namespace engine {
class Node;
}
class BaseGameScene;

// Credits n of `type` with `way` at once, then moves the icon into the running level scene
// (keeping where it is on screen) and flies it to the scene's tool button for that type, where
// it disappears after 0.7 s. Without a level scene the icon is left where it is.
void showCollectAnimation(engine::Node* icon, VirtualItemType type, int n, EventWay way);

// The scene's button of a tool, found by its layout id; null for another kind or none.
engine::Node* findToolButton(BaseGameScene* scene, VirtualItemType type);
