#pragma once
// The node of a layout row: in a right-to-left language it mirrors its children horizontally,
// so a child whose left edge was at distance L from the row's left side ends with its right
// edge at distance L from the row's right side.
//
// Mirroring is lazy: an added child marks the row dirty and the next visit mirrors. Each run
// starts from the children's unmirrored positions (remembered from the run before), so a row
// that gains a child later mirrors every child exactly once, however often it runs.
#include <string>
#include <unordered_map>

#include "engine/math/geometry.h"
#include "engine/scene/node.h"

namespace zorva {

class LayoutRow : public engine::Node {
 public:
  ~LayoutRow() override;
  using engine::Node::init;
  // Whether the row may mirror at all.
  bool init(bool enableRTL);
  std::string typeName() const override { return "LayoutRow"; }

  using engine::Node::addChild;
  void addChild(engine::Node* child, int localZ, int tag) override;
  void addChild(engine::Node* child, int localZ, const std::string& name) override;
  void removeChild(engine::Node* child, bool cleanup = true) override;
  void visit(engine::Renderer* renderer, const engine::Affine& parentTransform, uint32_t parentFlags) override;

  void requestLayout() { dirty_ = true; }
  // Dirty, mirroring allowed and the current language written right to left.
  bool isLayoutDirty() const;
  // Mirrors the children now (nothing unless mirroring is allowed and the language is right to
  // left).
  void doLayout();

  bool isRTLEnabled() const { return enableRTL_; }

 private:
  // A child's placement before mirroring and what the last run made of it.
  struct Placement {
    float x = 0;
    engine::Vec2 anchor;
    float mirroredX = 0;
    engine::Vec2 mirroredAnchor;
  };

  bool dirty_ = false;
  bool enableRTL_ = true;
  // Children are removed through removeChild only, which forgets them here.
  std::unordered_map<const engine::Node*, Placement> unmirrored_;
};

}  // namespace zorva
