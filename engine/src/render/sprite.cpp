#include "engine/render/sprite.h"

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/describer.h"
#include "engine/scene/director.h"
#include "draw_util.h"

namespace engine {

namespace {

template <class Init>
Sprite* make(Init&& init) {
  auto* s = new Sprite();
  if (!init(s)) {
    s->release();
    return nullptr;
  }
  s->autorelease();
  return s;
}

Rect whole(const Texture2D* t) { return {Vec2{}, t->getContentSize()}; }

}  // namespace

Sprite* Sprite::create() {
  return make([](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
  return make([&](Sprite* s) { return s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  return make([&](Sprite* s) { return s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
  return make([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  return make([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return make([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  return make([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::Sprite() { Node::setAnchorPoint({0.5f, 0.5f}); }
Sprite::~Sprite() = default;

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& file) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  if (!t) return false;
  show(t, whole(t), false, t->getContentSize());
  resourceName_ = file;
  return true;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  if (!t) return false;
  show(t, rect, false, rect.size);
  resourceName_ = file;
  return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
  if (!texture) {
    log("[Sprite] cannot make a sprite without a texture");
    return false;
  }
  return initWithTexture(texture, whole(texture), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!texture) {
    log("[Sprite] cannot make a sprite without a texture");
    return false;
  }
  show(texture, rect, rotated, rect.size);
  resourceName_ = texture->getPath();
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) {
    log("[Sprite] cannot make a sprite without a sprite frame");
    return false;
  }
  Sprite::setSpriteFrame(frame);
  return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (!frame) {
    log("[Sprite] cannot make a sprite: no sprite frame named \"%s\"", name.c_str());
    return false;
  }
  return initWithSpriteFrame(frame);
}

void Sprite::show(Texture2D* texture, const Rect& rect, bool rotated, const Size& untrimmed) {
  texture_ = texture;
  rect_ = rect;
  rotated_ = rotated;
  setContentSize(untrimmed);
}

void Sprite::setTexture(const std::string& file) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  if (!t) return;
  setTexture(t);
  resourceName_ = file;
}

void Sprite::setTexture(Texture2D* texture) {
  bool showedNothing = !texture_ && rect_ == Rect{};
  frame_.reset();
  texture_ = texture;
  resourceName_ = texture ? texture->getPath() : "";
  if (texture && showedNothing) show(texture, whole(texture), false, texture->getContentSize());
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  frame_.reset();
  rect_ = rect;
  rotated_ = rotated;
  setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (!frame) {
    log("[Sprite] no sprite frame named \"%s\"; the sprite is unchanged", name.c_str());
    return;
  }
  setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) {
    log("[Sprite] a null sprite frame is ignored");
    return;
  }
  RefPtr<SpriteFrame> hold(frame);  // the frame may be the one shown
  show(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOriginalSize());
  frame_ = frame;
  resourceName_ = frame->getName().empty() ? frame->getTexture()->getPath() : frame->getName();
}

SpriteFrame* Sprite::getSpriteFrame() const {
  if (!frame_ && texture_) {
    frame_ = SpriteFrame::create(texture_.get(), rect_, rotated_, Vec2{}, getContentSize());
    frame_->name_ = resourceName_;
  }
  return frame_.get();
}

void Sprite::describe(Describer& out) const {
  if (!resourceName_.empty()) out.text("frame", resourceName_);
  if (flippedX_) out.flag("flipX", true);
  if (flippedY_) out.flag("flipY", true);
}

void Sprite::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)flags;
  if (!renderer || !texture_) return;
  renderer->addCommand(detail::commandFor(this, "sprite", transform, resourceName_));
}

}  // namespace engine
