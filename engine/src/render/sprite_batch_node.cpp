#include "engine/render/sprite_batch_node.h"

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/describer.h"
#include "engine/scene/director.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, ssize_t capacity) {
  auto* b = new SpriteBatchNode();
  if (!b->initWithFile(file, capacity)) {
    b->release();
    return nullptr;
  }
  b->autorelease();
  return b;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
  auto* b = new SpriteBatchNode();
  if (!b->initWithTexture(texture, capacity)) {
    b->release();
    return nullptr;
  }
  b->autorelease();
  return b;
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
  if (!texture) {
    log("[SpriteBatchNode] cannot make a batch node without a texture");
    return false;
  }
  if (!Node::init()) return false;
  texture_ = texture;
  capacity_ = capacity > 0 ? capacity : kDefaultCapacity;
  return true;
}

bool SpriteBatchNode::initWithFile(const std::string& file, ssize_t capacity) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  return t && initWithTexture(t, capacity);
}

void SpriteBatchNode::checkChild(const Node* child) const {
  if (!child) return;
  auto* sprite = dynamic_cast<const Sprite*>(child);
  if (!sprite)
    log("[SpriteBatchNode] child \"%s\" is not a sprite; it is kept but cannot be batched", child->getName().c_str());
  else if (sprite->getTexture() != texture_.get())
    log("[SpriteBatchNode] sprite \"%s\" shows another texture than its batch node (%s)", child->getName().c_str(),
        texture_ ? texture_->getPath().c_str() : "none");
}

void SpriteBatchNode::addChild(Node* child, int localZ, int tag) {
  checkChild(child);
  Node::addChild(child, localZ, tag);
}

void SpriteBatchNode::addChild(Node* child, int localZ, const std::string& name) {
  checkChild(child);
  Node::addChild(child, localZ, name);
}

void SpriteBatchNode::describe(Describer& out) const {
  if (texture_) out.text("texture", texture_->getPath());
  out.number("capacity", static_cast<double>(capacity_));
}

}  // namespace engine
