#pragma once
// A sprite that shows a picture from a URL (or a local file) inside a display size, with a
// placeholder, a turning loading image while the picture comes, and a failed image when it
// does not. Pictures come through UrlImageLoader. GL thread.
#include <string>

#include "engine/base/ref.h"
#include "engine/math/geometry.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"

namespace zorva {

class UrlSprite : public engine::Sprite {
 public:
  enum LoadState { kStateLoading = 0, kStateFailed = 1, kStateLoaded = 2 };

  // Autoreleased; a non-empty URL starts loading at once.
  static UrlSprite* create(const engine::Size& size, const std::string& url);
  virtual bool init(const engine::Size& size, const std::string& url);
  // Gives the texture back to the texture cache when nothing else shows it.
  ~UrlSprite() override;

  // Nothing for an empty URL or the current one. A URL starting with "http" is loaded; any
  // other text is a local file, shown at once.
  void setUrl(const std::string& url);
  void loadImage(const std::string& url);
  void loadLocalImage(const std::string& path);
  // The named frame or file as the sprite's own image, sized to the display size; ignored once a
  // picture is shown. Removes a 9-slice placeholder.
  void setPlaceHolder(const std::string& name);
  // A 9-slice child of the display size, centred, made once and updated by later calls.
  void setScale9PlaceHolder(const std::string& name, const engine::Rect& capInsets);
  void setLoadingImage(const std::string& name) { loadingImage_ = name; }
  void setFailedImage(const std::string& name) { failedImage_ = name; }
  void setState(LoadState state);

  LoadState getLoadState() const { return state_; }
  const std::string& getUrl() const { return url_; }
  const std::string& getLoadedPath() const { return loadedPath_; }
  const engine::Size& getDisplaySize() const { return displaySize_; }
  engine::Sprite* getLoadingNode() const { return loadingNode_.get(); }
  engine::Sprite* getFailedNode() const { return failedNode_.get(); }
  engine::NineSliceSprite* getPlaceholderNode() const { return placeholderNode_.get(); }

  std::string typeName() const override { return "UrlSprite"; }

  virtual void showLoading();
  virtual void showLoaded();
  virtual void showFaided();

 protected:
  // The picture of the current URL arrived as this file.
  void takePicture(const std::string& path);
  void stopLoadingNode();
  // The half-second steps of a failure, which a newer state makes moot.
  void cancelFailedSteps();
  engine::Vec2 centre() const;

  LoadState state_ = kStateLoading;
  engine::Size displaySize_;
  std::string url_;
  std::string loadingImage_;
  std::string failedImage_;
  std::string loadedPath_;
  engine::RefPtr<engine::Sprite> loadingNode_;
  engine::RefPtr<engine::Sprite> failedNode_;
  engine::RefPtr<engine::NineSliceSprite> placeholderNode_;
  // Fills the display size (the larger scale) instead of fitting into it; never set.
  bool fill_ = false;
};

}  // namespace zorva
