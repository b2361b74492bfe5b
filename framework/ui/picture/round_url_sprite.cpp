/*
 * Shows a downloaded picture cut to a circle, with a round placeholder beneath the wait and a
 * border image above it. A request goes to UrlImageLoader, and its answer counts only if its URL
 * still equals url_; the file then becomes a sprite, which makeRound scales and clips. The new
 * picture takes the place of the old one and of the placeholder. The border is built separately,
 * once its image name and width have been given in either order. texture_ keeps the picture's
 * texture at hand so that it can later leave the texture cache.
 */
#include "framework/ui/picture/round_url_sprite.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/math/color.h"
#include "engine/render/clipping_node.h"
#include "engine/render/draw_node.h"
#include "framework/ui/picture/picture_names.h"
#include "framework/services/cache/url_image_loader.h"

namespace zorva {

namespace {

// The texture cache, the picture's sprite and this node's own hold: nobody else shows it.
constexpr unsigned kUnsharedHolders = 3;
// The round picture overlaps the node by this much on every side.
constexpr float kBleed = 2;

}  // namespace

RoundUrlSprite* RoundUrlSprite::create(const engine::Size& size, const std::string& url) {
  auto* node = new RoundUrlSprite();
  if (!node->init(size, url)) {
    node->release();
    return nullptr;
  }
  node->autorelease();
  return node;
}

bool RoundUrlSprite::init(const engine::Size& size, const std::string& url) {
  if (!Node::init()) return false;
  setContentSize(size);
  if (!url.empty()) {
    // Set before the request starts, because the answer is compared with url_.
    url_ = url;
    loadImage(url);
  }
  return true;
}

// The body runs before the members and children let go, so the count of 3 still fits: cache,
// picture sprite and texture_. A fourth holder keeps the texture cached.
RoundUrlSprite::~RoundUrlSprite() { picture::releaseIfUnshared(texture_.get(), kUnsharedHolders); }

void RoundUrlSprite::displayUrl(const std::string& url) {
  url_ = url;
  loadImage(url);
}

void RoundUrlSprite::loadImage(const std::string& url) {
  retain();  // the request's hold, released with its answer
  UrlImageLoader::getInstance()->loadUrl(url, [this, url](bool ok, const std::string& path) {
    // A late answer for an earlier URL is dropped. A failed answer or an unreadable file leaves
    // the current picture or placeholder in place.
    if (ok && url == url_) {
      if (engine::Sprite* sprite = engine::Sprite::create(path)) {
        if (picture_) picture_->removeFromParent();
        picture_ = makeRound(sprite);
        addChild(picture_.get());
        texture_ = sprite->getTexture();
        if (placeholder_) {
          placeholder_->removeFromParent();
          placeholder_ = nullptr;
        }
      }
    }
    // Must stay last: this may be the final reference, and the node's members are gone after it.
    release();
  });
}

engine::Node* RoundUrlSprite::makeRound(engine::Sprite* sprite) const {
  const engine::Size& own = getContentSize();
  const engine::Size target{own.width + 2 * kBleed, own.height + 2 * kBleed};
  const engine::Size& size = sprite->getContentSize();
  // For a 100 x 100 node the target is 104 x 104; a 208 x 104 picture gets min(0.5, 1) = 0.5 and
  // is shown 104 x 52. An empty picture is left unscaled to avoid dividing by zero.
  if (size.width > 0 && size.height > 0)
    sprite->setScale(std::min(target.width / size.width, target.height / size.height));
  sprite->setPosition(target.width / 2, target.height / 2);

  const float r = target.width / 2;
  engine::DrawNode* circle = engine::DrawNode::create(2);
  // One segment per unit of diameter, so 104 for a target width of 104. The lower bound keeps a
  // negative width from turning into a huge unsigned count.
  const int segments = std::max(0, static_cast<int>(2 * r));
  circle->drawSolidCircle(engine::Vec2{r, r}, r, 0, static_cast<unsigned>(segments), 1, 1, engine::Color4F::WHITE);

  engine::ClippingNode* clip = engine::ClippingNode::create(circle);
  // setCascadeOpacityEnabled reaches only the children present when it is called, so a clip made
  // later copies the setting here.
  clip->setCascadeOpacityEnabled(isCascadeOpacityEnabled());
  clip->addChild(sprite);
  clip->setPosition(-kBleed, -kBleed);
  return clip;
}

void RoundUrlSprite::setPlaceHolder(const std::string& name) {
  if (picture_) return;
  engine::Sprite* sprite = picture::makeSprite(name);
  if (!sprite) return;
  if (placeholder_) placeholder_->removeFromParent();
  placeholder_ = makeRound(sprite);
  addChild(placeholder_.get());
}

void RoundUrlSprite::setBorderRes(const std::string& name) {
  borderImage_ = name;
  if (borderWidth_ > 0) buildBorder();
}

void RoundUrlSprite::setBorderWidth(float width) {
  borderWidth_ = width;
  if (border_)
    scaleBorder();
  else
    buildBorder();
}

void RoundUrlSprite::buildBorder() {
  if (borderImage_.empty()) return;
  // The new sprite is made before the old border goes, so a name without a picture keeps the old
  // border.
  engine::Sprite* sprite = picture::makeSprite(borderImage_);
  if (!sprite) return;
  if (border_) border_->removeFromParent();
  border_ = sprite;
  scaleBorder();
  const engine::Size& own = getContentSize();
  border_->setPosition(own.width / 2, own.height / 2);
  addChild(border_.get(), 1);
}

void RoundUrlSprite::scaleBorder() {
  const float imageWidth = border_->getContentSize().width;
  // With a node 100 wide, a border width of 5 and an image 220 wide, the scale is 110 / 220 = 0.5.
  // The height follows the same scale. Callers must have set border_ first.
  if (imageWidth > 0) border_->setScale((getContentSize().width + 2 * borderWidth_) / imageWidth);
}

void RoundUrlSprite::clearTextureCache() { picture::releaseIfUnshared(texture_.get(), kUnsharedHolders); }

void RoundUrlSprite::setCascadeOpacityEnabled(bool enabled) {
  Node::setCascadeOpacityEnabled(enabled);
  for (engine::Node* child : getChildren()) child->setCascadeOpacityEnabled(enabled);
}

}  // namespace zorva
