#pragma once
// A node that shows a rectangle of a texture: a whole image file, a part of one, or a sprite
// frame. Its content size is the untrimmed size of what it shows. Anchor (0.5, 0.5).
#include <string>

#include "engine/actions/action_targets.h"
#include "engine/base/ref.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace engine {

// Mirrored by the FlipX and FlipY actions.
class Sprite : public Node, public FlipTarget {
 public:
  // Every create answers null when the image, texture or frame cannot be had; the failing
  // lookup logs one line.
  static Sprite* create();  // shows nothing
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithSpriteFrameName(const std::string& name);

  Sprite();
  ~Sprite() override;
  bool init() override;
  virtual bool initWithFile(const std::string& file);
  bool initWithFile(const std::string& file, const Rect& rect);
  bool initWithTexture(Texture2D* texture);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);
  bool initWithSpriteFrameName(const std::string& name);

  std::string typeName() const override { return "Sprite"; }
  void describe(Describer& out) const override;
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;

  // A new texture keeps the rectangle, except on a sprite that showed nothing, which then shows
  // the whole texture. The file form leaves the sprite as it was when the file cannot be loaded.
  void setTexture(const std::string& file);
  virtual void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return texture_.get(); }
  // The rectangle of the texture shown; the content size becomes its size (or the untrimmed
  // size given).
  void setTextureRect(const Rect& rect);
  void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rotated_; }

  // Shows the frame: its texture, rectangle and rotation; the content size becomes its untrimmed
  // size. An unknown name logs and changes nothing. Frame animations step through this.
  virtual void setSpriteFrame(const std::string& name);
  virtual void setSpriteFrame(SpriteFrame* frame);
  // The frame shown; for a sprite showing a texture directly, a frame of that texture and
  // rectangle (so it can be shown again later). Null when the sprite shows nothing.
  SpriteFrame* getSpriteFrame() const;
  bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == frame_.get(); }

  void setFlippedX(bool flipped) override { flippedX_ = flipped; }
  void setFlippedY(bool flipped) override { flippedY_ = flipped; }
  bool isFlippedX() const { return flippedX_; }
  bool isFlippedY() const { return flippedY_; }

  // What is shown, for tests and dumps: the frame name, or the file (as asked) or texture key.
  const std::string& getResourceName() const { return resourceName_; }

 private:
  void show(Texture2D* texture, const Rect& rect, bool rotated, const Size& untrimmed);

  RefPtr<Texture2D> texture_;
  mutable RefPtr<SpriteFrame> frame_;  // made on demand for a texture shown directly
  Rect rect_;
  bool rotated_ = false;
  bool flippedX_ = false;
  bool flippedY_ = false;
  std::string resourceName_;
};

}  // namespace engine
