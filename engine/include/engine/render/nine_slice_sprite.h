#pragma once
// A picture stretched to any size by nine slices: the corners keep their size, the edges stretch
// along one axis, the centre along both. The cap insets are the centre rectangle in the
// picture's untrimmed coordinates. Nothing is sliced here: the node keeps its picture, cap
// insets and size. The content size starts as the picture's untrimmed size; once set (or given
// as the preferred size) it stays, also across a new picture. Anchor (0.5, 0.5).
#include <string>

#include "engine/render/sprite_frame.h"
#include "engine/scene/node.h"

namespace engine {

class NineSliceSprite : public Node {
 public:
  // Empty: no picture.
  static NineSliceSprite* create();
  // Null when the file or frame cannot be had (one log line).
  static NineSliceSprite* create(const std::string& file, const Rect& capInsets = {});
  static NineSliceSprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = {});
  static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = {});

  NineSliceSprite();
  ~NineSliceSprite() override;
  bool init() override;
  virtual bool initWithFile(const std::string& file, const Rect& capInsets);
  virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
  virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

  std::string typeName() const override { return "NineSliceSprite"; }
  void describe(Describer& out) const override;
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;
  void setContentSize(const Size& size) override;

  // A new picture with its cap insets. Null is ignored with a log line.
  void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = {});
  // The picture shown (a whole-texture frame for a file); null when empty.
  SpriteFrame* getSpriteFrame() const { return frame_.get(); }
  void setCapInsets(const Rect& capInsets) { capInsets_ = capInsets; }
  Rect getCapInsets() const { return capInsets_; }
  // The picture's untrimmed size; zero when empty.
  Size getOriginalSize() const;
  void setPreferredSize(const Size& size) { setContentSize(size); }
  Size getPreferredSize() const { return getContentSize(); }
  // The frame name or file shown; empty when empty.
  const std::string& getResourceName() const { return resourceName_; }

 private:
  void show(SpriteFrame* frame, const Rect& capInsets, const std::string& name);

  RefPtr<SpriteFrame> frame_;
  Rect capInsets_;
  std::string resourceName_;
  bool sizeSet_ = false;  // the content size was set from outside
};

}  // namespace engine
