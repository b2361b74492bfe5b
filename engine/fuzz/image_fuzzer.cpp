// Runs arbitrary bytes through the picture decoders (PNG, JPEG, WebP, compressed headers).
#include <cstddef>
#include <cstdint>

#include "engine/base/log.h"
#include "engine/render/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  engine::logcap::clear();
  auto* image = new engine::Image();
  if (image->initWithImageData(data, size)) {
    // A decoded picture holds exactly its pixels; a compressed one its whole file.
    size_t want = 0;
    switch (image->getPixelFormat()) {
      case engine::PixelFormat::RGBA8888: want = 4; break;
      case engine::PixelFormat::RGB888: want = 3; break;
      case engine::PixelFormat::AI88: want = 2; break;
      case engine::PixelFormat::I8: want = 1; break;
      case engine::PixelFormat::Compressed: want = 0; break;
      default: __builtin_trap();
    }
    if (image->getWidth() <= 0 || image->getHeight() <= 0) __builtin_trap();
    size_t len = want ? want * image->getWidth() * image->getHeight() : size;
    if (image->getDataLen() != len) __builtin_trap();
  }
  image->release();
  return 0;
}
