#include "engine/render/nine_slice_sprite.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/describer.h"
#include "engine/scene/director.h"
#include "draw_util.h"

namespace engine {

namespace {

template <class Init>
NineSliceSprite* make(Init&& init) {
  auto* s = new NineSliceSprite();
  if (!init(s)) {
    s->release();
    return nullptr;
  }
  s->autorelease();
  return s;
}

std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

NineSliceSprite* NineSliceSprite::create() {
  return make([](NineSliceSprite* s) { return s->init(); });
}
NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets) {
  return make([&](NineSliceSprite* s) { return s->initWithFile(file, capInsets); });
}
NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  return make([&](NineSliceSprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}
NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  return make([&](NineSliceSprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

NineSliceSprite::NineSliceSprite() { Node::setAnchorPoint({0.5f, 0.5f}); }
NineSliceSprite::~NineSliceSprite() = default;

bool NineSliceSprite::init() { return Node::init(); }

bool NineSliceSprite::initWithFile(const std::string& file, const Rect& capInsets) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  if (!t) return false;
  SpriteFrame* frame = SpriteFrame::create(t, {Vec2{}, t->getContentSize()});
  show(frame, capInsets, file);
  return true;
}

bool NineSliceSprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (!frame) {
    log("[NineSliceSprite] cannot make a 9-slice sprite: no sprite frame named \"%s\"", name.c_str());
    return false;
  }
  show(frame, capInsets, name);
  return true;
}

bool NineSliceSprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame) {
    log("[NineSliceSprite] cannot make a 9-slice sprite without a sprite frame");
    return false;
  }
  show(frame, capInsets, frame->getName().empty() ? frame->getTexture()->getPath() : frame->getName());
  return true;
}

void NineSliceSprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame) {
    log("[NineSliceSprite] a null sprite frame is ignored");
    return;
  }
  show(frame, capInsets, frame->getName().empty() ? frame->getTexture()->getPath() : frame->getName());
}

void NineSliceSprite::show(SpriteFrame* frame, const Rect& capInsets, const std::string& name) {
  frame_ = frame;
  capInsets_ = capInsets;
  resourceName_ = name;
  if (!sizeSet_) Node::setContentSize(frame->getOriginalSize());
}

void NineSliceSprite::setContentSize(const Size& size) {
  sizeSet_ = true;
  Node::setContentSize(size);
}

Size NineSliceSprite::getOriginalSize() const { return frame_ ? frame_->getOriginalSize() : Size{}; }

void NineSliceSprite::describe(Describer& out) const {
  if (!resourceName_.empty()) out.text("frame", resourceName_);
  const Rect& r = capInsets_;
  out.raw("insets", "(" + num(r.origin.x) + "," + num(r.origin.y) + "," + num(r.size.width) + "x" +
                        num(r.size.height) + ")");
}

void NineSliceSprite::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)flags;
  if (!renderer || !frame_) return;
  renderer->addCommand(detail::commandFor(this, "nine-slice", transform, resourceName_));
}

}  // namespace engine
