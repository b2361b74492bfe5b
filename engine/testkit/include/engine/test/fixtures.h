#pragma once
// Assets made in memory for tests: encoded pictures of any size and sprite sheets (plist text
// with its PNG), put into the file system's overlay so that engine code finds them by name.
//
// Pictures have a pattern that tells pixels apart: at column x and row y from the top,
// red = x & 0xff, green = y & 0xff, blue = 0x80, alpha = 0xff - ((x + y) & 0x7f).
#include <string>
#include <vector>

#include "engine/base/data.h"
#include "engine/math/geometry.h"

namespace engine::test::fixtures {

enum class PngColor { RGBA, RGB, Gray, GrayAlpha, Palette };

Data png(int width, int height, PngColor color = PngColor::RGBA);
// Baseline JPEG, 3 channels or grey.
Data jpeg(int width, int height, bool gray = false);
// Lossless WebP, with or without its alpha channel.
Data webp(int width, int height, bool alpha = true);

struct SheetFrame {
  std::string name;
  Size size;              // the packed picture as shown
  bool rotated = false;   // stored turned by 90° in the texture
  Size sourceSize = {};   // untrimmed size; zero: the same as size
  Vec2 offset = {};
};

struct Sheet {
  std::string plist;  // format 2 property list
  Data png;           // the texture: the frames side by side from the left
  Size textureSize;
  std::vector<Rect> rects;  // each frame's rectangle as the plist states it
};

// textureFileName goes into the metadata when not empty.
Sheet sheet(const std::vector<SheetFrame>& frames, const std::string& textureFileName = "");

// Into the file system's overlay, found by that relative name.
void virtualFile(const std::string& path, Data bytes);
void virtualFile(const std::string& path, const std::string& text);
// base + ".plist" and base + ".png" into the overlay.
Sheet virtualSheet(const std::string& base, const std::vector<SheetFrame>& frames);

}  // namespace engine::test::fixtures
