// Small RGBA pictures the asset generators draw, written and compared through libpng. A kept
// picture counts as the same when its pixels are, whatever its compression.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

struct Rgba {
  uint8_t r, g, b, a;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGBA rows from the top

  Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
  void set(int x, int y, Rgba c) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
  }
};

inline png_image header(int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  return image;
}

inline bool writePng(const std::string& path, const Picture& pic) {
  png_image image = header(pic.width, pic.height);
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pic.pixels.data(), 0, nullptr) != 0;
  if (!ok) std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), image.message);
  return ok;
}

inline bool samePng(const std::string& path, const Picture& pic) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "cannot decode %s: %s\n", path.c_str(), image.message);
    return false;
  }
  const bool same = static_cast<int>(image.width) == pic.width && static_cast<int>(image.height) == pic.height &&
                    pixels == pic.pixels;
  if (!same) std::fprintf(stderr, "%s differs from the generated picture\n", path.c_str());
  return same;
}

}  // namespace tools
