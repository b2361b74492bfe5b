#include "framework/ui/picture/picture_names.h"

#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "framework/services/util/nodes.h"

namespace zorva::picture {

engine::SpriteFrame* frameNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

engine::Sprite* makeSprite(const std::string& name) {
  return name.empty() ? nullptr : makeSpriteFromImage(name);
}

engine::SpriteFrame* frameOrFile(const std::string& name) {
  if (name.empty()) return nullptr;
  if (engine::SpriteFrame* frame = frameNamed(name)) return frame;
  engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(name);
  if (!texture) return nullptr;
  return engine::SpriteFrame::create(texture, engine::Rect{engine::Vec2{}, texture->getContentSize()});
}

bool show(engine::Sprite* sprite, const std::string& name) {
  if (name.empty()) return false;
  if (engine::SpriteFrame* frame = frameNamed(name)) {
    sprite->setSpriteFrame(frame);
    return true;
  }
  engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(name);
  if (!texture) return false;
  sprite->setTexture(name);  // the file form keeps the name as the sprite's resource
  sprite->setTextureRect(engine::Rect{engine::Vec2{}, texture->getContentSize()});
  return true;
}

void releaseIfUnshared(engine::Texture2D* texture, unsigned holders) {
  engine::Director* director = engine::Director::peekInstance();
  if (!texture || !director || texture->refCount() > holders) return;
  director->getTextureCache()->removeTexture(texture);
}

}  // namespace zorva::picture
