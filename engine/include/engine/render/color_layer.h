#pragma once
// Layers filled with one colour or with a two-colour gradient. Like a scene they sit with their
// lower-left corner at their position (anchor (0.5, 0.5), ignored for the position) and cover
// the visible size unless given a size. The fill colour is the node colour and the node opacity,
// so it cascades like any node's.
#include "engine/scene/node.h"

namespace engine {

class ColorLayer : public Node {
 public:
  // Transparent black.
  static ColorLayer* create();
  static ColorLayer* create(const Color4B& color);
  static ColorLayer* create(const Color4B& color, float width, float height);

  bool init() override;
  // The visible size.
  virtual bool initWithColor(const Color4B& color);
  virtual bool initWithColor(const Color4B& color, float width, float height);

  void changeWidthAndHeight(float width, float height) { setContentSize({width, height}); }
  void changeWidth(float width) { setContentSize({width, getContentSize().height}); }
  void changeHeight(float height) { setContentSize({getContentSize().width, height}); }

  std::string typeName() const override { return "ColorLayer"; }
  // One "layer" command.
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;

 protected:
  // The command kind this layer draws as.
  virtual const char* commandKind() const { return "layer"; }
};

// The start colour is the node colour; each end has its own opacity, and the node opacity
// scales both. The vector points from the start colour to the end colour.
class GradientLayer : public ColorLayer {
 public:
  // Opaque black to opaque black, downwards.
  static GradientLayer* create();
  static GradientLayer* create(const Color4B& start, const Color4B& end, const Vec2& vector = {0, -1});

  using ColorLayer::initWithColor;
  bool init() override;
  virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

  void setStartColor(const Color3B& color) { setColor(color); }
  const Color3B& getStartColor() const { return getColor(); }
  void setEndColor(const Color3B& color) { endColor_ = color; }
  const Color3B& getEndColor() const { return endColor_; }
  void setStartOpacity(uint8_t opacity) { startOpacity_ = opacity; }
  uint8_t getStartOpacity() const { return startOpacity_; }
  void setEndOpacity(uint8_t opacity) { endOpacity_ = opacity; }
  uint8_t getEndOpacity() const { return endOpacity_; }
  void setVector(const Vec2& vector) { vector_ = vector; }
  const Vec2& getVector() const { return vector_; }

  std::string typeName() const override { return "GradientLayer"; }
  // start=#rrggbbaa end=#rrggbbaa vec=(x,y)
  void describe(Describer& out) const override;

 protected:
  const char* commandKind() const override { return "gradient"; }

 private:
  Color3B endColor_ = Color3B::BLACK;
  uint8_t startOpacity_ = 255;
  uint8_t endOpacity_ = 255;
  Vec2 vector_{0, -1};
};

}  // namespace engine
