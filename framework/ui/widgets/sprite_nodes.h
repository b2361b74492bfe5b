#pragma once
// Sprite nodes of the layouts: a sprite frame tiled over an area, and a full-screen background
// whose picture is cut to the visible size as it is decoded, so no texture is larger than what
// can be seen. Also a fixed-size spacer widget and a sprite that can show a file or a frame by
// the same name, with a batch node that hands its texture to such sprites.
#include <string>

#include "engine/math/geometry.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_batch_node.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/ui/widget.h"

namespace zorva {

// One sprite of the frame per tile, rows from the top. The area covered is at least one tile;
// the last row and column may reach past the content size.
class RepeatSprite : public engine::SpriteBatchNode {
 public:
  // Areas needing more tiles than this are refused: a layout cannot make the node allocate
  // without bound.
  static constexpr long kMaxTiles = 65536;

  using engine::SpriteBatchNode::init;
  // False when the frame is not in the sprite-frame cache, has no size, or the area is not a
  // finite size or needs too many tiles.
  bool init(const std::string& frameName, const engine::Size& size);
  std::string typeName() const override { return "RepeatSprite"; }
};

// A picture decoded for a full-screen background: when it exceeds the visible size by more than
// 10 pixels in one axis (and is not smaller in either), only its centred visible-size part is
// kept. Compressed texture files stay whole.
class BgImage : public engine::Image {
 public:
  bool initWithImageFile(const std::string& path) override;
};

class BgSprite : public engine::Sprite {
 public:
  // The sprite of the file's texture, decoded through BgImage unless the texture cache has it
  // already; autoreleased, or null when the file is missing or cannot be decoded.
  static BgSprite* create(const std::string& file);
  std::string typeName() const override { return "BgSprite"; }
};

// An empty widget that takes room in layouts.
class Spacer : public engine::ui::Widget {
 public:
  using engine::ui::Widget::init;
  bool init(const engine::Size& size);
  std::string typeName() const override { return "Spacer"; }
};

}  // namespace zorva

// A sprite that keeps the file it was made from and whose frame name may also name an image
// file. Inside a zorva::LiveSpriteBatchNode it carries the batch's texture and hands it to the
// LiveSprite children added to it.
class LiveSprite : public engine::Sprite {
 public:
  // Autoreleased, or null when the file, texture or frame cannot be had.
  static LiveSprite* create(const std::string& file);
  static LiveSprite* createWithTexture(engine::Texture2D* texture);
  static LiveSprite* createWithTexture(engine::Texture2D* texture, const engine::Rect& rect);
  static LiveSprite* createWithSpriteFrame(engine::SpriteFrame* frame);

  using engine::Sprite::initWithFile;
  bool initWithFile(const std::string& file) override;
  std::string typeName() const override { return "LiveSprite"; }
  const std::string& getFile() const { return file_; }

  // The whole texture of the image file of that name when there is one, else the sprite frame.
  using engine::Sprite::setSpriteFrame;
  void setSpriteFrame(const std::string& name) override;

  using engine::Sprite::addChild;
  void addChild(engine::Node* child, int localZ, int tag) override;
  void addChild(engine::Node* child, int localZ, const std::string& name) override;
  void removeChild(engine::Node* child, bool cleanup = true) override;

  void setBatchTexture(engine::Texture2D* texture);
  engine::Texture2D* getBatchTexture() const { return batchTexture_.get(); }
  // Whether the named frame is loaded and drawn from the batch texture.
  bool checkSpriteFrameInBatch(const std::string& name) const;

 private:
  void adopt(engine::Node* child) const;

  std::string file_;
  engine::RefPtr<engine::Texture2D> batchTexture_;
};

namespace zorva {

class LiveSpriteBatchNode : public engine::Node {
 public:
  using engine::Node::init;
  // The texture of the sprite frame of that name, else of the image file; false without either.
  bool init(const std::string& frameOrFile);
  std::string typeName() const override { return "LiveSpriteBatchNode"; }

  using engine::Node::addChild;
  void addChild(engine::Node* child, int localZ, int tag) override;
  void addChild(engine::Node* child, int localZ, const std::string& name) override;
  void removeChild(engine::Node* child, bool cleanup = true) override;

  engine::Texture2D* getTexture() const { return texture_.get(); }
  bool checkSpriteFrameInBatch(const std::string& name) const;

 private:
  void adopt(engine::Node* child) const;

  engine::RefPtr<engine::Texture2D> texture_;
};

}  // namespace zorva
