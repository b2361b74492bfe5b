#pragma once
// A picture as the renderer would hold it. Nothing is uploaded anywhere: a texture records its
// pixel size, pixel format and the key it is cached under, and keeps the pixels only when asked.
// The content size equals the pixel size (content scale factor 1).
#include <string>

#include "engine/base/data.h"
#include "engine/base/ref.h"
#include "engine/math/geometry.h"
#include "engine/render/image.h"

namespace engine {

class Texture2D : public Ref {
 public:
  Texture2D();
  ~Texture2D() override;

  // Takes the image's size and format; copies its pixels only when keepPixels is set. False
  // (with a log line) for a null image or one without pixels.
  bool initWithImage(const Image* image, bool keepPixels = false);

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  PixelFormat getPixelFormat() const { return format_; }
  // The texture cache's key (a full path) or empty for a texture made outside the cache.
  const std::string& getPath() const { return path_; }
  // Empty unless the pixels were kept.
  const Data& getPixels() const { return pixels_; }

 private:
  friend class TextureCache;

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::RGBA8888;
  std::string path_;
  Data pixels_;
};

}  // namespace engine
