// Small RGBA pictures the asset generators draw, written and compared through libpng. A kept
// picture counts as the same when its pixels are, whatever its compression.
#pragma once

#include <png.h>

#include <csetjmp>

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

// Rows are stored unfiltered: the placeholders are runs of flat colour that deflate compresses
// well on their own, and a reader then skips the per-byte unfiltering, which is most of what
// decoding a large sheet costs.
inline bool writePng(const std::string& path, const Picture& pic) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < pic.height; ++y)
      png_write_row(png, const_cast<png_bytep>(&pic.pixels[static_cast<size_t>(y) * pic.width * 4]));
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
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
