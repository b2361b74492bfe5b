#pragma once
// A round picture from a URL (an avatar) with a round placeholder until it comes and an optional
// border image around it. Pictures come through UrlImageLoader. GL thread.
#include <string>

#include "engine/base/ref.h"
#include "engine/math/geometry.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace zorva {

class RoundUrlSprite : public engine::Node {
 public:
  // Autoreleased; a non-empty URL starts loading at once.
  static RoundUrlSprite* create(const engine::Size& size, const std::string& url);
  virtual bool init(const engine::Size& size, const std::string& url);
  // Gives the picture's texture back to the texture cache when nothing else shows it.
  ~RoundUrlSprite() override;

  void displayUrl(const std::string& url);
  // Ignored once a picture is shown; otherwise replaces the round placeholder.
  void setPlaceHolder(const std::string& name);
  // The border is built once a width above 0 is set.
  void setBorderRes(const std::string& name);
  // Builds the border, or rescales the one there is.
  void setBorderWidth(float width);
  void clearTextureCache();
  // Also for every child.
  void setCascadeOpacityEnabled(bool enabled) override;

  const std::string& getUrl() const { return url_; }
  engine::Node* getPictureNode() const { return picture_.get(); }
  engine::Node* getPlaceholderNode() const { return placeholder_.get(); }
  engine::Sprite* getBorderNode() const { return border_.get(); }

  std::string typeName() const override { return "RoundUrlSprite"; }

 protected:
  void loadImage(const std::string& url);
  // The sprite fitted into the content size + 4 on each axis, clipped by a circle of that width.
  engine::Node* makeRound(engine::Sprite* sprite) const;
  void buildBorder();
  void scaleBorder();

  engine::RefPtr<engine::Node> picture_;
  engine::RefPtr<engine::Node> placeholder_;
  engine::RefPtr<engine::Sprite> border_;
  // The picture's texture, held so it can be given back to the cache later.
  engine::RefPtr<engine::Texture2D> texture_;
  std::string borderImage_;
  float borderWidth_ = 0;
  std::string url_;
};

}  // namespace zorva
