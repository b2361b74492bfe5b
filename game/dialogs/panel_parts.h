#pragma once
// The pieces both popup panels are made of (PopupBase and BaseDialogNode): the 9-slice frame and
// the picture body clipped to a 9-slice stencil 50 smaller than the panel in each direction.
#include "engine/math/geometry.h"

namespace engine {
class ClippingNode;
class NineSliceSprite;
class Node;
}  // namespace engine

namespace panel {

// The frame of that size; an empty 9-slice (logged) when its picture is missing, so a popup
// still opens.
engine::NineSliceSprite* makeFrame(const engine::Size& size);
// The body: a clipping node over the stencil (alpha threshold 0.5, not inverted) holding the
// body picture when it loads. The stencil is handed back through `mask`.
engine::ClippingNode* makeBody(const engine::Size& size, engine::NineSliceSprite*& mask);
// Sizes the body for a panel of that size and centres the stencil and the picture in it.
void layoutBody(engine::ClippingNode* clip, engine::NineSliceSprite* mask, const engine::Size& size);
// Centres the node in its parent (in the visible area when the parent has no size).
void centre(engine::Node* node);

}  // namespace panel
