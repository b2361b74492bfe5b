#include "engine/render/sprite_frame.h"

#include "engine/base/log.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
  return create(texture, rect, false, Vec2{}, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
  auto* f = new SpriteFrame();
  if (!f->initWithTexture(texture, rect, rotated, offset, originalSize)) {
    f->release();
    return nullptr;
  }
  f->autorelease();
  return f;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
  if (!texture) {
    log("[SpriteFrame] cannot make a sprite frame without a texture");
    return false;
  }
  texture_ = texture;
  rect_ = rect;
  rotated_ = rotated;
  offset_ = offset;
  originalSize_ = originalSize;
  return true;
}

}  // namespace engine
