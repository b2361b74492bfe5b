#include "framework/ui/widgets/sprite_nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "framework/ui/layout/values.h"

namespace zorva {

namespace {

engine::TextureCache* textureCache() { return engine::Director::getInstance()->getTextureCache(); }

engine::SpriteFrame* findFrame(const std::string& name) {
  return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

// Bytes per pixel of an uncompressed format; 0 for a format that cannot be cut.
int bytesPerPixel(engine::PixelFormat format) {
  using engine::PixelFormat;
  switch (format) {
    case PixelFormat::RGBA8888: return 4;
    case PixelFormat::RGB888: return 3;
    case PixelFormat::RGB565:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
    case PixelFormat::AI88: return 2;
    case PixelFormat::A8:
    case PixelFormat::I8: return 1;
    case PixelFormat::Compressed: return 0;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- RepeatSprite

bool RepeatSprite::init(const std::string& frameName, const engine::Size& size) {
  engine::SpriteFrame* frame = findFrame(frameName);
  if (!frame) {
    engine::log("[RepeatSprite] frame \"%s\" is not loaded", frameName.c_str());
    return false;
  }
  const float fw = frame->getOriginalSize().width, fh = frame->getOriginalSize().height;
  if (!(fw > 0 && fh > 0) || !std::isfinite(size.width) || !std::isfinite(size.height)) {
    engine::log("[RepeatSprite] frame \"%s\" cannot be tiled", frameName.c_str());
    return false;
  }
  const float width = std::max(size.width, fw), height = std::max(size.height, fh);
  const double cols = std::ceil(static_cast<double>(width) / fw), rows = std::ceil(static_cast<double>(height) / fh);
  if (cols * rows > static_cast<double>(kMaxTiles)) {
    engine::log("[RepeatSprite] %.0f x %.0f tiles of \"%s\" are too many", cols, rows, frameName.c_str());
    return false;
  }
  const int colCount = static_cast<int>(cols), rowCount = static_cast<int>(rows);
  if (!initWithTexture(frame->getTexture(), colCount * rowCount)) return false;
  setContentSize({width, height});
  setAnchorPoint({0.5f, 0.5f});
  for (int i = 0; i < rowCount; ++i) {
    for (int j = 0; j < colCount; ++j) {
      engine::Sprite* tile = engine::Sprite::createWithSpriteFrame(frame);
      if (!tile) return false;
      tile->setPosition((static_cast<float>(j) + 0.5f) * fw, height - (static_cast<float>(i) + 0.5f) * fh);
      addChild(tile);
    }
  }
  return true;
}

// ---------------------------------------------------------------- BgImage, BgSprite

bool BgImage::initWithImageFile(const std::string& path) {
  if (!engine::Image::initWithImageFile(path)) return false;
  if (isCompressed()) return true;
  const engine::Size visible = visibleSize();
  // Without a view there is no visible size to cut to.
  if (!(visible.width > 0 && visible.height > 0)) return true;
  const int dw = static_cast<int>(static_cast<float>(_width) - visible.width);
  const int dh = static_cast<int>(static_cast<float>(_height) - visible.height);
  if ((dw >= 0 && dw <= 10 && dh >= 0 && dh <= 10) || dw < 0 || dh < 0) return true;

  const int bpp = bytesPerPixel(_format);
  if (bpp == 0) {
    engine::log("[BgImage] %s: pixel format %s cannot be cut", path.c_str(), engine::pixelFormatName(_format));
    return false;
  }
  const int width = static_cast<int>(visible.width), height = static_cast<int>(visible.height);
  const int top = dh / 2, left = dw / 2;
  const size_t srcStride = static_cast<size_t>(_width) * bpp, rowBytes = static_cast<size_t>(width) * bpp;
  if (top + height > _height || left + width > _width || getDataLen() < srcStride * _height) {
    engine::log("[BgImage] %s: unexpected pixel layout", path.c_str());
    return false;
  }
  std::vector<uint8_t> cut(rowBytes * height);
  const uint8_t* src = getData();
  for (int row = 0; row < height; ++row)
    std::copy_n(src + (static_cast<size_t>(top + row) * srcStride) + static_cast<size_t>(left) * bpp, rowBytes,
                cut.data() + static_cast<size_t>(row) * rowBytes);
  _data = engine::Data(std::move(cut));
  _width = width;
  _height = height;
  return true;
}

BgSprite* BgSprite::create(const std::string& file) {
  const std::string path = engine::FileSystem::getInstance()->fullPath(file);
  if (path.empty()) return nullptr;
  engine::TextureCache* cache = textureCache();
  engine::Texture2D* texture = cache->getTextureForKey(path);
  if (!texture) {
    auto* image = new BgImage();
    if (image->initWithImageFile(path)) texture = cache->addImage(image, path);
    image->release();
  }
  if (!texture) return nullptr;
  auto* sprite = new BgSprite();
  if (!sprite->initWithTexture(texture)) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

// ---------------------------------------------------------------- Spacer

bool Spacer::init(const engine::Size& size) {
  if (!engine::ui::Widget::init()) return false;
  setContentSize(size);
  return true;
}

// ---------------------------------------------------------------- LiveSpriteBatchNode

bool LiveSpriteBatchNode::init(const std::string& frameOrFile) {
  if (!engine::Node::init()) return false;
  if (engine::SpriteFrame* frame = findFrame(frameOrFile))
    texture_ = frame->getTexture();
  else
    texture_ = textureCache()->addImage(frameOrFile);
  return texture_ != nullptr;
}

void LiveSpriteBatchNode::adopt(engine::Node* child) const {
  if (auto* sprite = dynamic_cast<LiveSprite*>(child)) sprite->setBatchTexture(texture_.get());
}

void LiveSpriteBatchNode::addChild(engine::Node* child, int localZ, int tag) {
  engine::Node::addChild(child, localZ, tag);
  adopt(child);
}

void LiveSpriteBatchNode::addChild(engine::Node* child, int localZ, const std::string& name) {
  engine::Node::addChild(child, localZ, name);
  adopt(child);
}

void LiveSpriteBatchNode::removeChild(engine::Node* child, bool cleanup) {
  engine::RefPtr<engine::Node> hold(child);
  engine::Node::removeChild(child, cleanup);
  if (auto* sprite = dynamic_cast<LiveSprite*>(child); sprite && !sprite->getParent()) sprite->setBatchTexture(nullptr);
}

bool LiveSpriteBatchNode::checkSpriteFrameInBatch(const std::string& name) const {
  engine::SpriteFrame* frame = findFrame(name);
  return frame && texture_ && frame->getTexture() == texture_.get();
}

}  // namespace zorva

// ---------------------------------------------------------------- LiveSprite

namespace {

template <class F>
LiveSprite* makeLiveSprite(F&& initialise) {
  auto* sprite = new LiveSprite();
  if (!initialise(sprite)) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

}  // namespace

LiveSprite* LiveSprite::create(const std::string& file) {
  return makeLiveSprite([&](LiveSprite* s) { return s->initWithFile(file); });
}

LiveSprite* LiveSprite::createWithTexture(engine::Texture2D* texture) {
  return makeLiveSprite([&](LiveSprite* s) { return texture && s->initWithTexture(texture); });
}

LiveSprite* LiveSprite::createWithTexture(engine::Texture2D* texture, const engine::Rect& rect) {
  return makeLiveSprite([&](LiveSprite* s) { return texture && s->initWithTexture(texture, rect, false); });
}

LiveSprite* LiveSprite::createWithSpriteFrame(engine::SpriteFrame* frame) {
  return makeLiveSprite([&](LiveSprite* s) { return frame && s->initWithSpriteFrame(frame); });
}

bool LiveSprite::initWithFile(const std::string& file) {
  if (!engine::Sprite::initWithFile(file)) return false;
  file_ = file;
  return true;
}

void LiveSprite::setSpriteFrame(const std::string& name) {
  if (engine::FileSystem::getInstance()->fileExists(name)) {
    if (engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(name)) {
      setTexture(texture);
      setTextureRect({engine::Vec2(), texture->getContentSize()});
      return;
    }
  }
  engine::Sprite::setSpriteFrame(name);
}

void LiveSprite::setBatchTexture(engine::Texture2D* texture) {
  batchTexture_ = texture;
  for (engine::Node* child : getChildren()) adopt(child);
}

void LiveSprite::adopt(engine::Node* child) const {
  if (!batchTexture_) return;
  if (auto* sprite = dynamic_cast<LiveSprite*>(child)) sprite->setBatchTexture(batchTexture_.get());
}

void LiveSprite::addChild(engine::Node* child, int localZ, int tag) {
  engine::Sprite::addChild(child, localZ, tag);
  adopt(child);
}

void LiveSprite::addChild(engine::Node* child, int localZ, const std::string& name) {
  engine::Sprite::addChild(child, localZ, name);
  adopt(child);
}

void LiveSprite::removeChild(engine::Node* child, bool cleanup) {
  engine::RefPtr<engine::Node> hold(child);
  engine::Sprite::removeChild(child, cleanup);
  if (auto* sprite = dynamic_cast<LiveSprite*>(child); sprite && !sprite->getParent()) sprite->setBatchTexture(nullptr);
}

bool LiveSprite::checkSpriteFrameInBatch(const std::string& name) const {
  engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  return frame && batchTexture_ && frame->getTexture() == batchTexture_.get();
}
