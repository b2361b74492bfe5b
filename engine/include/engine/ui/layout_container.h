#pragma once
// A widget that holds and places other widgets: left alone (absolute), stacked from the top
// (vertical) or from the left (horizontal) with each child's linear parameter, or aligned to
// one of nine places of the container (relative). Layout is lazy: adding or removing a child,
// resizing or changing the type marks it due, and it runs at the next visit or doLayout().
//
// With clipping on, the container shows its children only inside its own box and, through the
// ClippingRegion hook, widgets below it claim touches only there. An optional background
// colour is drawn as one "layer" command under the children.
#include <cstdint>
#include <string>

#include "engine/math/color.h"
#include "engine/scene/clipping_region.h"
#include "engine/ui/layout_parameter.h"
#include "engine/ui/widget.h"

namespace engine::ui {

class LayoutContainer : public Widget, public ClippingRegion {
 public:
  enum class Type { Absolute, Vertical, Horizontal, Relative };

  static LayoutContainer* create();
  // Anchor (0, 0), absolute layout, clipping off, no background.
  bool init() override;
  std::string typeName() const override { return "LayoutContainer"; }
  // layout=<type> clipping=<flag>, and bg=#rrggbbaa when a background colour is set
  void describe(Describer& out) const override;

  void setLayoutType(Type type);
  Type getLayoutType() const { return type_; }

  void setClippingEnabled(bool enabled) { clipping_ = enabled; }
  bool isClippingEnabled() const { return clipping_; }
  // Inside the container's own box (edges included), or anywhere while clipping is off.
  bool clipContains(const Vec2& worldPoint) const override;

  // Setting a colour turns the background on; the opacity applies on top of the node's own.
  void setBackGroundColor(const Color3B& color);
  const Color3B& getBackGroundColor() const { return bgColor_; }
  void setBackGroundColorOpacity(uint8_t opacity) { bgOpacity_ = opacity; }
  uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }
  bool hasBackGroundColor() const { return hasBackground_; }

  // Marks the layout due; it runs at the next visit (or doLayout()).
  void requestDoLayout() { layoutDirty_ = true; }
  bool isLayoutDirty() const { return layoutDirty_; }
  // Lays the children out now by the layout type.
  virtual void doLayout();

  void addChild(Node* child, int localZ, int tag) override;
  void addChild(Node* child, int localZ, const std::string& name) override;
  using Node::addChild;
  void removeChild(Node* child, bool cleanup = true) override;
  void setContentSize(const Size& size) override;

  void visit(Renderer* renderer, const Affine& parentTransform, uint32_t parentFlags) override;
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;

 protected:
  // Runs doLayout() when the layout is due (not again while one runs). Const so lazy getters
  // can lay out before they answer.
  void layoutIfDirty() const;
  // For doLayout overrides that do not call the base: the layout is no longer due.
  void markLayoutDone() { layoutDirty_ = false; }

 private:
  void layoutLinear(bool vertical);
  void layoutRelative();

  Type type_ = Type::Absolute;
  bool clipping_ = false;
  bool hasBackground_ = false;
  Color3B bgColor_ = Color3B::WHITE;
  uint8_t bgOpacity_ = 255;
  mutable bool layoutDirty_ = false;
  mutable bool inLayout_ = false;
};

}  // namespace engine::ui
