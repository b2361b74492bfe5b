/*
 * Moves a sprite between loading, failed and loaded, and shows the helper images that belong to
 * each state. A remote URL goes through loadImage to UrlImageLoader, and a matching answer goes
 * through takePicture to showLoaded; a local file goes there directly. url_ marks the current
 * request: answers for another URL are ignored, and it is emptied for local files and after
 * failures. The picture is scaled to the display size, while the helper nodes are children that
 * are kept and reused. A failure shows its image only after a delay, which a newer state cancels.
 */
#include "framework/ui/picture/url_sprite.h"

#include <algorithm>

#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "framework/ui/picture/picture_names.h"
#include "framework/services/cache/url_image_loader.h"

namespace zorva {

namespace {

constexpr const char* kFailedStepsKey = "url_sprite_failed";
constexpr float kFailedDelay = 0.5f;
// The texture cache and this sprite: nobody else shows the texture.
constexpr unsigned kUnsharedHolders = 2;

// Tests the prefix only, so "https" matches too and an empty text does not. showLoaded relies on
// the latter, since url_ is empty for a local file.
bool isRemote(const std::string& url) { return url.rfind("http", 0) == 0; }

}  // namespace

UrlSprite* UrlSprite::create(const engine::Size& size, const std::string& url) {
  auto* sprite = new UrlSprite();
  if (!sprite->init(size, url)) {
    sprite->release();
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

bool UrlSprite::init(const engine::Size& size, const std::string& url) {
  if (!Sprite::init()) return false;
  displaySize_ = size;
  setContentSize(size);
  if (!url.empty()) loadImage(url);
  return true;
}

// The sprite still holds its texture here, because the base class lets go after this body; that is
// the second of the two expected references.
UrlSprite::~UrlSprite() { picture::releaseIfUnshared(getTexture(), kUnsharedHolders); }

engine::Vec2 UrlSprite::centre() const {
  const engine::Size& size = getContentSize();
  return {size.width / 2, size.height / 2};
}

void UrlSprite::setUrl(const std::string& url) {
  // A failure empties url_, so asking for the same URL again after one does start a new request.
  if (url.empty() || url == url_) return;
  if (isRemote(url))
    loadImage(url);
  else
    loadLocalImage(url);
}

void UrlSprite::loadImage(const std::string& url) {
  retain();  // the request's hold, released with its answer
  // Must be set before loadUrl, since the answer is accepted only while url_ equals the requested
  // URL.
  url_ = url;
  state_ = kStateLoading;
  showLoading();
  UrlImageLoader::getInstance()->loadUrl(url, [this, url](bool ok, const std::string& path) {
    // An answer for a URL that is no longer current changes nothing, a failure included.
    if (url == url_) {
      if (ok) {
        takePicture(path);
      } else {
        url_.clear();
        state_ = kStateFailed;
        showFaided();
      }
    }
    // Comes last because it may destroy the sprite.
    release();
  });
}

void UrlSprite::takePicture(const std::string& path) {
  // The cache is asked to drop the old texture while the sprite still holds it, so the old picture
  // stays usable until setTexture replaces it, or for good if the new file cannot be read.
  picture::releaseIfUnshared(getTexture(), kUnsharedHolders);
  engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(path);
  if (!texture) {
    url_.clear();
    state_ = kStateFailed;
    showFaided();
    return;
  }
  setTexture(texture);
  // Selects the whole new picture; showLoaded computes the scale from this rectangle.
  setTextureRect(engine::Rect{engine::Vec2{}, texture->getContentSize()});
  loadedPath_ = path;
  state_ = kStateLoaded;
  showLoaded();
}

void UrlSprite::loadLocalImage(const std::string& path) {
  // Makes the answer to a request still under way stale, and sends showLoaded down its local-file
  // branch.
  url_.clear();
  loadedPath_ = path;
  state_ = kStateLoaded;
  showLoaded();
}

void UrlSprite::setState(LoadState state) {
  // Changes only the state and what is shown. No request is started or stopped, so an answer still
  // to come can change the state again.
  state_ = state;
  switch (state) {
    case kStateLoading:
      showLoading();
      break;
    case kStateFailed:
      showFaided();
      break;
    case kStateLoaded:
      showLoaded();
      break;
  }
}

void UrlSprite::stopLoadingNode() {
  if (!loadingNode_) return;
  loadingNode_->setVisible(false);
  loadingNode_->stopAllActions();
}

void UrlSprite::cancelFailedSteps() { unschedule(kFailedStepsKey); }

void UrlSprite::showLoading() {
  // A failure step left waiting would otherwise hide the new loading image and show the failed
  // one.
  cancelFailedSteps();
  if (!loadingImage_.empty()) {
    if (!loadingNode_) {
      if (engine::Sprite* node = picture::makeSprite(loadingImage_)) {
        node->setPosition(centre());
        addChild(node);
        loadingNode_ = node;
      }
    } else {
      // The node is reused, but the image name may have changed since it was made.
      picture::show(loadingNode_.get(), loadingImage_);
    }
  }
  if (placeholderNode_) placeholderNode_->setVisible(true);
  if (loadingNode_) {
    loadingNode_->setVisible(true);
    loadingNode_->stopAllActions();  // one turn at a time, however often loading starts
    loadingNode_->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 180)));
  }
  if (failedNode_) failedNode_->setVisible(false);
}

void UrlSprite::showLoaded() {
  cancelFailedSteps();
  // takePicture has already set the texture for a remote URL; a local file is first read here.
  if (!isRemote(url_) && !picture::show(this, loadedPath_))
    engine::log("[UrlSprite] cannot show the local picture %s", loadedPath_.c_str());
  const engine::Rect& rect = getTextureRect();
  if (rect.size.width > 0 && rect.size.height > 0) {
    const float sx = displaySize_.width / rect.size.width;
    const float sy = displaySize_.height / rect.size.height;
    // For a display size of 100 x 100 and a picture of 200 x 50, sx is 0.5 and sy is 2. Fitting
    // takes 0.5 and gives 100 x 25; filling would take 2 and give 400 x 100.
    setScale(fill_ ? std::max(sx, sy) : std::min(sx, sy));
  }
  stopLoadingNode();
  if (placeholderNode_) placeholderNode_->setVisible(false);
  if (failedNode_) failedNode_->setVisible(false);
}

void UrlSprite::showFaided() {
  if (!failedImage_.empty()) {
    if (!failedNode_) {
      if (engine::Sprite* node = picture::makeSprite(failedImage_)) {
        node->setPosition(centre());
        // Stays hidden until the delayed step below; meanwhile a loading image already on show
        // keeps turning.
        node->setVisible(false);
        addChild(node);
        failedNode_ = node;
      }
    } else {
      picture::show(failedNode_.get(), failedImage_);
    }
  }
  if (placeholderNode_) placeholderNode_->setVisible(true);
  scheduleOnce(
      [this](float) {
        stopLoadingNode();
        if (failedNode_) failedNode_->setVisible(true);
      },
      kFailedDelay, kFailedStepsKey);
}

void UrlSprite::setPlaceHolder(const std::string& name) {
  if (state_ == kStateLoaded) return;
  if (placeholderNode_) {
    placeholderNode_->removeFromParent();
    placeholderNode_ = nullptr;
  }
  if (!picture::show(this, name)) engine::log("[UrlSprite] no placeholder picture %s", name.c_str());
  // Restores the display size whatever the placeholder's own size, so centre() gives the middle of
  // the display area.
  setContentSize(displaySize_);
}

void UrlSprite::setScale9PlaceHolder(const std::string& name, const engine::Rect& capInsets) {
  engine::SpriteFrame* frame = picture::frameOrFile(name);
  // Looked up before anything changes, so an unknown name leaves an existing placeholder as it
  // was.
  if (!frame) {
    engine::log("[UrlSprite] no placeholder picture %s", name.c_str());
    return;
  }
  if (!placeholderNode_) {
    engine::NineSliceSprite* node = engine::NineSliceSprite::createWithSpriteFrame(frame, capInsets);
    if (!node) return;
    addChild(node);
    placeholderNode_ = node;
  } else {
    placeholderNode_->setSpriteFrame(frame, capInsets);
  }
  placeholderNode_->setContentSize(displaySize_);
  placeholderNode_->setPosition(centre());
}

}  // namespace zorva
