#pragma once
// How a layout container places one widget: margins around it plus, for linear layouts, where
// it sits across the stacking direction, or, for relative layouts, which parent edge or centre
// it aligns to. A widget holds at most one; a container without one for a widget uses its
// defaults (no margins, left or top, position left alone in a relative layout).
#include "engine/base/ref.h"
#include "engine/math/geometry.h"

namespace engine::ui {

class LayoutParameter : public Ref {
 public:
  enum class Type { Linear, Relative };

  virtual Type getLayoutType() const = 0;
  void setMargin(const Margin& margin) { margin_ = margin; }
  const Margin& getMargin() const { return margin_; }

 protected:
  LayoutParameter() = default;

 private:
  Margin margin_;
};

class LinearLayoutParameter : public LayoutParameter {
 public:
  enum class Gravity { None, Left, Top, Right, Bottom, CenterVertical, CenterHorizontal };

  static LinearLayoutParameter* create() {
    auto* p = new LinearLayoutParameter();
    p->autorelease();
    return p;
  }
  Type getLayoutType() const override { return Type::Linear; }
  void setGravity(Gravity gravity) { gravity_ = gravity; }
  Gravity getGravity() const { return gravity_; }

 private:
  LinearLayoutParameter() = default;
  Gravity gravity_ = Gravity::None;
};

class RelativeLayoutParameter : public LayoutParameter {
 public:
  enum class Align {
    None,
    ParentTopLeft,
    ParentTopCenterHorizontal,
    ParentTopRight,
    ParentLeftCenterVertical,
    CenterInParent,
    ParentRightCenterVertical,
    ParentLeftBottom,
    ParentBottomCenterHorizontal,
    ParentRightBottom,
  };

  static RelativeLayoutParameter* create() {
    auto* p = new RelativeLayoutParameter();
    p->autorelease();
    return p;
  }
  Type getLayoutType() const override { return Type::Relative; }
  void setAlign(Align align) { align_ = align; }
  Align getAlign() const { return align_; }

 private:
  RelativeLayoutParameter() = default;
  Align align_ = Align::None;
};

}  // namespace engine::ui
