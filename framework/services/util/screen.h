#pragma once
// The screen's safe area and scene-graph helpers that need neither actions nor labels.
#include "engine/math/geometry.h"

namespace engine {
class Node;
}

namespace zorva {

// The visible rectangle less the display cutout, in design units, computed on first use and
// cached for the process. Each cutout inset above 0 narrows it: the bottom one raises the origin
// and lowers the height, the left one moves the origin right and lowers the width, the right one
// lowers the width, the top one lowers the height.
engine::Rect getSafeAreaRect();
// Forgets the cached rectangle; the next getSafeAreaRect computes it again.
void resetSafeAreaRect();

// Sets the global z-order on the node, then on its children recursively, depth first in child
// order.
void setGlobalZOrderRecursively(engine::Node* node, int z);

}  // namespace zorva
