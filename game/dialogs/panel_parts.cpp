/*
 * Assembles a popup panel's background from three images and keeps its layers aligned. makeBody
 * creates the stencil, clips the picture with it and leaves the sizing to layoutBody, which can be
 * called again for a new size because it finds the picture by name and takes the stencil from the
 * caller. A missing frame or stencil image gives way to an empty 9-slice, and a missing picture is
 * left out.
 */
#include "game/dialogs/panel_parts.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/layout/placement.h"

namespace panel {
namespace {

constexpr const char* kFrame = "popup/bg_frame.png";
constexpr const char* kMask = "popup/bg_mask.png";
constexpr const char* kPicture = "res/bg_popup.webp";
const engine::Rect kFrameInsets(43, 43, 2, 2);
const engine::Rect kMaskInsets(30, 30, 2, 2);
constexpr float kBodyMargin = 50;
constexpr const char* kPictureName = "body_picture";

// A 622 by 425 panel gets a 572 by 375 stencil, 25 in from each edge once centred; a side shorter
// than the margin gives 0 instead of a negative size.
engine::Size maskSize(const engine::Size& size) {
  return {std::max(0.f, size.width - kBodyMargin), std::max(0.f, size.height - kBodyMargin)};
}

engine::NineSliceSprite* nineSlice(const char* image, const engine::Rect& insets) {
  if (auto* sprite = zorva::makeNineSliceFromImage(image, insets)) return sprite;
  engine::log("[Popup] the panel picture \"%s\" is missing; drawn empty", image);
  return engine::NineSliceSprite::create();
}

}  // namespace

engine::NineSliceSprite* makeFrame(const engine::Size& size) {
  engine::NineSliceSprite* frame = nineSlice(kFrame, kFrameInsets);
  if (frame) frame->setContentSize(size);
  return frame;
}

engine::ClippingNode* makeBody(const engine::Size& size, engine::NineSliceSprite*& mask) {
  mask = nineSlice(kMask, kMaskInsets);
  engine::ClippingNode* clip = engine::ClippingNode::create(mask);
  if (!clip) return nullptr;
  clip->setAlphaThreshold(0.5f);
  clip->setInverted(false);
  clip->setAnchorPoint({0.5f, 0.5f});
  if (engine::Sprite* picture = zorva::makeSpriteFromImage(kPicture)) {
    picture->setName(kPictureName);
    clip->addChild(picture);
  }
  layoutBody(clip, mask, size);
  return clip;
}

void layoutBody(engine::ClippingNode* clip, engine::NineSliceSprite* mask, const engine::Size& size) {
  if (!clip) return;
  clip->setContentSize(size);
  const engine::Vec2 middle(size.width / 2, size.height / 2);
  if (mask) {
    mask->setContentSize(maskSize(size));
    mask->setPosition(middle);
  }
  // The picture is only moved, not resized; the stencil decides how much of it shows.
  if (engine::Node* picture = clip->getChildByName(kPictureName)) picture->setPosition(middle);
}

void centre(engine::Node* node) { zorva::Align(node).centerX(0).centerY(0); }

}  // namespace panel
