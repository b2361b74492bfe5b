#pragma once
// Shows part of a sprite by percentage: a radial sweep around the midpoint, or a bar growing from
// the midpoint at the bar change rate (x and y: how much each axis takes part). The sprite is not
// a child: the timer draws it. Its content size is the sprite's; anchor (0.5, 0.5). Nothing is
// clipped here: the timer keeps the state a renderer would use. Defaults: radial, midpoint
// (0.5, 0.5), bar change rate (1, 1), 0 %, clockwise.
#include "engine/actions/action_targets.h"
#include "engine/render/sprite.h"
#include "engine/scene/node.h"

namespace engine {

// Driven by the ProgressTo and ProgressFromTo actions.
class ProgressTimer : public Node, public PercentageTarget {
 public:
  enum class Type { Radial, Bar };

  // Null (with a log line) without a sprite.
  static ProgressTimer* create(Sprite* sprite);

  ProgressTimer();
  ~ProgressTimer() override;
  virtual bool initWithSprite(Sprite* sprite);
  Sprite* getSprite() const { return sprite_.get(); }

  std::string typeName() const override { return "ProgressTimer"; }
  void describe(Describer& out) const override;
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;

  void setType(Type type) { type_ = type; }
  Type getType() const { return type_; }
  // Each component clamped to [0, 1].
  void setMidpoint(const Vec2& midpoint);
  Vec2 getMidpoint() const { return midpoint_; }
  void setBarChangeRate(const Vec2& rate) { barChangeRate_ = rate; }
  Vec2 getBarChangeRate() const { return barChangeRate_; }
  // Clamped to [0, 100]; NaN counts as 0.
  void setPercentage(float percentage) override;
  float getPercentage() const override { return percentage_; }
  // Counter-clockwise sweep (radial) or shrinking from the full picture (bar).
  void setReverseDirection(bool reverse) { reverse_ = reverse; }
  bool isReverseDirection() const { return reverse_; }

  // The sprite is what is drawn: it takes the timer's own opacity and colour, and on a cascade
  // it takes the parent's displayed opacity first, then the timer updates itself.
  void setOpacity(uint8_t opacity) override;
  void setColor(const Color3B& color) override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;

 private:
  RefPtr<Sprite> sprite_;
  Type type_ = Type::Radial;
  Vec2 midpoint_ = {0.5f, 0.5f};
  Vec2 barChangeRate_ = {1, 1};
  float percentage_ = 0;
  bool reverse_ = false;
};

}  // namespace engine
