#pragma once
// The popup panel as a plain node, for layouts (the element "BaseDialogNode" with its "size"):
// the 9-slice frame over a picture body clipped to a stencil 50 smaller in each direction. A
// resize through setContentSize keeps the frame and the body centred.
#include <string>

#include "engine/math/geometry.h"
#include "engine/scene/node.h"

namespace engine {
class ClippingNode;
class NineSliceSprite;
}  // namespace engine

class BaseDialogNode : public engine::Node {
 public:
  using engine::Node::init;
  bool init(engine::Size size);
  std::string typeName() const override { return "BaseDialogNode"; }

  void doLayout();
  void setContentSize(const engine::Size& size) override;

  engine::NineSliceSprite* getMask() const { return mask; }
  engine::NineSliceSprite* getFrame() const { return frame; }
  engine::ClippingNode* getClip() const { return clip; }

 private:
  engine::NineSliceSprite* mask = nullptr;
  engine::NineSliceSprite* frame = nullptr;
  engine::ClippingNode* clip = nullptr;
  engine::Size size;
};
