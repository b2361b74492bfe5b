#pragma once
// A 9-slice background that wraps its first child with padding: the box is the child's size
// plus the padding, capped at a maximum size and grown to a minimum size (the extra space is
// shared equally by both sides), and a child that does not fit is scaled down uniformly. The
// child sits with its lower-left corner at the padding.
//
// Layout is lazy: setters and added children mark the box dirty, and the next visit or size
// query lays it out; a visit also lays out when the first child's size changed (a label given a
// new text).
#include <string>

#include "engine/math/geometry.h"
#include "engine/render/nine_slice_sprite.h"

namespace zorva {

class Padding : public engine::NineSliceSprite {
 public:
  ~Padding() override;
  // Without a background picture.
  bool init() override;
  // With the sprite frame as background; false when the frame is not loaded.
  bool init(const std::string& frameName, const engine::Rect& capInsets);
  std::string typeName() const override { return "Padding"; }

  // Lays out first when a layout is due.
  const engine::Size& getContentSize() const override;
  using engine::NineSliceSprite::addChild;
  void addChild(engine::Node* child, int localZ, int tag) override;
  void addChild(engine::Node* child, int localZ, const std::string& name) override;
  void visit(engine::Renderer* renderer, const engine::Affine& parentTransform, uint32_t parentFlags) override;

  // A new background frame with its cap insets; an unknown frame is logged and changes nothing.
  void setBackground(const std::string& frameName, const engine::Rect& capInsets);
  // Left in x, bottom in y, right in width, top in height.
  void setPadding(const engine::Rect& padding);
  const engine::Rect& getPadding() const { return padding_; }
  // Zero: no minimum.
  void setMinSize(const engine::Size& size);
  const engine::Size& getMinSize() const { return minSize_; }
  // A zero component: no limit in that direction.
  void setMaxSize(const engine::Size& size);
  const engine::Size& getMaxSize() const { return maxSize_; }

  void requestLayout() { dirty_ = true; }
  // The first child's content size; zero without children.
  engine::Size getChildContentSize() const;
  // Dirty, or the first child's size differs from the one last laid out.
  bool isLayoutDirty() const;
  void doLayout();

 private:
  engine::Rect padding_;
  engine::Size minSize_;
  engine::Size maxSize_;
  engine::Size lastChildSize_;
  // Layout runs from const size queries too.
  mutable bool inLayout_ = false;
  mutable bool dirty_ = false;
};

}  // namespace zorva
