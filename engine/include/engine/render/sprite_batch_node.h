#pragma once
// A node that draws its sprite children from one texture in one batch. Nothing is batched here:
// it keeps the texture and the capacity, and reports children that do not fit (not sprites, or
// sprites of another texture) with a log line, keeping them anyway. Anchor (0, 0).
#include <string>
#include <sys/types.h>

#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace engine {

class SpriteBatchNode : public Node {
 public:
  static constexpr ssize_t kDefaultCapacity = 29;

  // Null when the file cannot be loaded or no texture is given.
  static SpriteBatchNode* create(const std::string& file, ssize_t capacity = kDefaultCapacity);
  static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = kDefaultCapacity);

  virtual bool initWithTexture(Texture2D* texture, ssize_t capacity);
  bool initWithFile(const std::string& file, ssize_t capacity);

  std::string typeName() const override { return "SpriteBatchNode"; }
  void describe(Describer& out) const override;

  using Node::addChild;
  void addChild(Node* child, int localZ, int tag) override;
  void addChild(Node* child, int localZ, const std::string& name) override;

  Texture2D* getTexture() const { return texture_.get(); }
  ssize_t getCapacity() const { return capacity_; }

 private:
  void checkChild(const Node* child) const;

  RefPtr<Texture2D> texture_;
  ssize_t capacity_ = kDefaultCapacity;
};

}  // namespace engine
