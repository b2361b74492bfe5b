#pragma once
// A rectangle of a texture shown as one picture: the packed rectangle (its size is the picture
// as shown, also when the sheet stored it turned by 90°), the rotation flag, the offset of the
// trimmed picture's centre from the centre of the untrimmed one, and the untrimmed size.
#include <string>

#include "engine/base/ref.h"
#include "engine/math/geometry.h"
#include "engine/render/texture.h"

namespace engine {

class SpriteFrame : public Ref {
 public:
  // The rectangle untrimmed and not turned; null (with a log line) without a texture.
  static SpriteFrame* create(Texture2D* texture, const Rect& rect);
  static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                             const Size& originalSize);
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize);

  Texture2D* getTexture() const { return texture_.get(); }
  const Rect& getRect() const { return rect_; }
  bool isRotated() const { return rotated_; }
  const Vec2& getOffset() const { return offset_; }
  const Size& getOriginalSize() const { return originalSize_; }
  // The name the sprite-frame cache first knew it by, or for the frame of a sprite made from a
  // file, that file; empty for a frame made by hand.
  const std::string& getName() const { return name_; }

 private:
  friend class SpriteFrameCache;
  friend class Sprite;

  RefPtr<Texture2D> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
  std::string name_;
};

}  // namespace engine
