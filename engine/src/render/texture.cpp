#include "engine/render/texture.h"

#include "engine/base/log.h"

namespace engine {

Texture2D::Texture2D() = default;
Texture2D::~Texture2D() = default;

bool Texture2D::initWithImage(const Image* image, bool keepPixels) {
  if (!image || image->getWidth() <= 0 || image->getHeight() <= 0 || image->getDataLen() == 0) {
    log("[Texture2D] cannot make a texture: the image holds no picture");
    return false;
  }
  width_ = image->getWidth();
  height_ = image->getHeight();
  format_ = image->getPixelFormat();
  pixels_ = keepPixels ? Data(image->getData(), image->getDataLen()) : Data();
  return true;
}

}  // namespace engine
