// Pictures the asset generators keep as lossless WebP, written and compared through libwebp. As
// with the PNGs, a kept picture counts as the same when its decoded pixels are.
#pragma once

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/picture.h"

namespace tools {

inline bool writeWebp(const std::string& path, const Picture& pic) {
  uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(pic.pixels.data(), pic.width, pic.height, pic.width * 4, &out);
  if (size == 0) {
    std::fprintf(stderr, "cannot encode %s\n", path.c_str());
    return false;
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(size));
  WebPFree(out);
  if (!file) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

inline bool sameWebp(const std::string& path, const Picture& pic) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int width = 0, height = 0;
  uint8_t* pixels = kept.empty() ? nullptr : WebPDecodeRGBA(kept.data(), kept.size(), &width, &height);
  if (!pixels) {
    std::fprintf(stderr, "cannot decode %s\n", path.c_str());
    return false;
  }
  const bool same = width == pic.width && height == pic.height &&
                    std::equal(pic.pixels.begin(), pic.pixels.end(), pixels);
  WebPFree(pixels);
  if (!same) std::fprintf(stderr, "%s differs from the generated picture\n", path.c_str());
  return same;
}

}  // namespace tools
