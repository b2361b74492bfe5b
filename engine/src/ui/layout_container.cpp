#include "engine/ui/layout_container.h"

#include "../render/node_text.h"
#include "engine/render/renderer.h"
#include "engine/scene/describer.h"
#include "placement.h"

namespace engine::ui {

namespace {

const char* typeText(LayoutContainer::Type t) {
  switch (t) {
    case LayoutContainer::Type::Vertical:
      return "vertical";
    case LayoutContainer::Type::Horizontal:
      return "horizontal";
    case LayoutContainer::Type::Relative:
      return "relative";
    case LayoutContainer::Type::Absolute:
      break;
  }
  return "absolute";
}

Margin marginOf(const Widget* w) {
  const LayoutParameter* p = w->getLayoutParameter();
  return p ? p->getMargin() : Margin{};
}

}  // namespace

LayoutContainer* LayoutContainer::create() {
  auto* l = new LayoutContainer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool LayoutContainer::init() {
  if (!Widget::init()) return false;
  setAnchorPoint({0, 0});
  return true;
}

void LayoutContainer::describe(Describer& out) const {
  Widget::describe(out);
  out.raw("layout", typeText(type_));
  out.flag("clipping", clipping_);
  if (hasBackground_) out.raw("bg", node_text::rgba(bgColor_, bgOpacity_));
}

void LayoutContainer::setLayoutType(Type type) {
  if (type == type_) return;
  type_ = type;
  requestDoLayout();
}

bool LayoutContainer::clipContains(const Vec2& worldPoint) const {
  if (!clipping_) return true;
  const Size& s = getContentSize();
  return Rect(0, 0, s.width, s.height).containsPoint(convertToNodeSpace(worldPoint));
}

void LayoutContainer::setBackGroundColor(const Color3B& color) {
  bgColor_ = color;
  hasBackground_ = true;
}

// ---------------------------------------------------------------- children and size

void LayoutContainer::addChild(Node* child, int localZ, int tag) {
  Widget::addChild(child, localZ, tag);
  requestDoLayout();
}

void LayoutContainer::addChild(Node* child, int localZ, const std::string& name) {
  Widget::addChild(child, localZ, name);
  requestDoLayout();
}

void LayoutContainer::removeChild(Node* child, bool cleanup) {
  Widget::removeChild(child, cleanup);
  requestDoLayout();
}

void LayoutContainer::setContentSize(const Size& size) {
  if (size == Node::getContentSize()) return;
  Widget::setContentSize(size);
  requestDoLayout();
}

// ---------------------------------------------------------------- layout

void LayoutContainer::layoutIfDirty() const {
  if (!layoutDirty_ || inLayout_) return;
  auto* self = const_cast<LayoutContainer*>(this);
  inLayout_ = true;
  layoutDirty_ = false;
  self->doLayout();
  inLayout_ = false;
}

void LayoutContainer::doLayout() {
  layoutDirty_ = false;
  switch (type_) {
    case Type::Vertical:
      layoutLinear(true);
      break;
    case Type::Horizontal:
      layoutLinear(false);
      break;
    case Type::Relative:
      layoutRelative();
      break;
    case Type::Absolute:
      break;
  }
}

// Vertical: from the top down, each child after its top margin and before its bottom margin,
// across by its gravity (left by default). Horizontal: from the left, across from the top by
// default. Children that are not widgets are left where they are.
void LayoutContainer::layoutLinear(bool vertical) {
  using Gravity = LinearLayoutParameter::Gravity;
  const Size& box = getContentSize();
  float cursor = vertical ? box.height : 0;
  std::vector<Node*> children = getChildren();
  RefVector<Node> hold;
  for (Node* c : children) hold.pushBack(c);
  for (Node* c : children) {
    auto* w = dynamic_cast<Widget*>(c);
    if (!w) continue;
    Margin m = marginOf(w);
    Gravity g = Gravity::None;
    if (auto* p = dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter())) g = p->getGravity();
    Size e = placement::extent(w);
    Vec2 corner;
    if (vertical) {
      float top = cursor - m.top;
      corner.y = top - e.height;
      if (g == Gravity::Right)
        corner.x = box.width - m.right - e.width;
      else if (g == Gravity::CenterHorizontal)
        corner.x = (box.width - e.width) / 2 + (m.left - m.right) / 2;
      else
        corner.x = m.left;
      cursor = corner.y - m.bottom;
    } else {
      corner.x = cursor + m.left;
      if (g == Gravity::Bottom)
        corner.y = m.bottom;
      else if (g == Gravity::CenterVertical)
        corner.y = (box.height - e.height) / 2 + (m.bottom - m.top) / 2;
      else
        corner.y = box.height - m.top - e.height;
      cursor = corner.x + e.width + m.right;
    }
    placement::placeCorner(w, corner);
  }
}

// Each widget with a relative parameter goes to its alignment, kept off the edges it touches
// by its margins; a widget without one keeps its position.
void LayoutContainer::layoutRelative() {
  using Align = RelativeLayoutParameter::Align;
  const Size& box = getContentSize();
  std::vector<Node*> children = getChildren();
  RefVector<Node> hold;
  for (Node* c : children) hold.pushBack(c);
  for (Node* c : children) {
    auto* w = dynamic_cast<Widget*>(c);
    auto* p = w ? dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter()) : nullptr;
    if (!p || p->getAlign() == Align::None) continue;
    const Margin& m = p->getMargin();
    Size e = placement::extent(w);
    float left = m.left, right = box.width - m.right - e.width, midX = (box.width - e.width) / 2;
    float bottom = m.bottom, top = box.height - m.top - e.height, midY = (box.height - e.height) / 2;
    Vec2 corner;
    switch (p->getAlign()) {
      case Align::ParentTopLeft:
        corner = {left, top};
        break;
      case Align::ParentTopCenterHorizontal:
        corner = {midX, top};
        break;
      case Align::ParentTopRight:
        corner = {right, top};
        break;
      case Align::ParentLeftCenterVertical:
        corner = {left, midY};
        break;
      case Align::CenterInParent:
        corner = {midX, midY};
        break;
      case Align::ParentRightCenterVertical:
        corner = {right, midY};
        break;
      case Align::ParentLeftBottom:
        corner = {left, bottom};
        break;
      case Align::ParentBottomCenterHorizontal:
        corner = {midX, bottom};
        break;
      case Align::ParentRightBottom:
        corner = {right, bottom};
        break;
      case Align::None:
        break;
    }
    placement::placeCorner(w, corner);
  }
}

// ---------------------------------------------------------------- drawing

void LayoutContainer::visit(Renderer* renderer, const Affine& parentTransform, uint32_t parentFlags) {
  if (!isVisible()) return;
  layoutIfDirty();
  Widget::visit(renderer, parentTransform, parentFlags);
}

void LayoutContainer::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)flags;
  if (!renderer || !hasBackground_) return;
  DrawCommand c;
  c.node = this;
  c.kind = "layer";
  c.transform = transform;
  c.opacity = static_cast<uint8_t>(bgOpacity_ * getDisplayedOpacity() / 255);
  c.color = bgColor_;
  c.globalZ = getGlobalZOrder();
  renderer->addCommand(c);
}

}  // namespace engine::ui
