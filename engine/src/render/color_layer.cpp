#include "engine/render/color_layer.h"

#include "engine/render/renderer.h"
#include "engine/scene/describer.h"
#include "engine/scene/director.h"
#include "node_text.h"

namespace engine {

namespace {

template <class T>
T* made(T* layer, bool ok) {
  if (!ok) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

}  // namespace

// ---------------------------------------------------------------- ColorLayer

ColorLayer* ColorLayer::create() {
  auto* l = new ColorLayer();
  return made(l, l->init());
}

ColorLayer* ColorLayer::create(const Color4B& color) {
  auto* l = new ColorLayer();
  return made(l, l->initWithColor(color));
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
  auto* l = new ColorLayer();
  return made(l, l->initWithColor(color, width, height));
}

bool ColorLayer::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool ColorLayer::initWithColor(const Color4B& color) {
  Size visible = Director::getInstance()->getVisibleSize();
  return initWithColor(color, visible.width, visible.height);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
  if (!Node::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  setIgnoreAnchorForPosition(true);
  setColor(Color3B(color));
  setOpacity(color.a);
  setContentSize({width, height});
  return true;
}

void ColorLayer::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)flags;
  if (!renderer) return;
  DrawCommand c;
  c.node = this;
  c.kind = commandKind();
  c.transform = transform;
  c.opacity = getDisplayedOpacity();
  c.color = getDisplayedColor();
  c.globalZ = getGlobalZOrder();
  renderer->addCommand(c);
}

// ---------------------------------------------------------------- GradientLayer

GradientLayer* GradientLayer::create() {
  auto* l = new GradientLayer();
  return made(l, l->init());
}

GradientLayer* GradientLayer::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
  auto* l = new GradientLayer();
  return made(l, l->initWithColor(start, end, vector));
}

bool GradientLayer::init() { return initWithColor(Color4B::BLACK, Color4B::BLACK, {0, -1}); }

bool GradientLayer::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
  // The node opacity stays full: each end carries its own.
  if (!ColorLayer::initWithColor(Color4B(Color3B(start), 255))) return false;
  endColor_ = Color3B(end);
  startOpacity_ = start.a;
  endOpacity_ = end.a;
  vector_ = vector;
  return true;
}

void GradientLayer::describe(Describer& out) const {
  ColorLayer::describe(out);
  out.raw("start", node_text::rgba(getStartColor(), startOpacity_));
  out.raw("end", node_text::rgba(endColor_, endOpacity_));
  out.raw("vec", node_text::point(vector_));
}

}  // namespace engine
