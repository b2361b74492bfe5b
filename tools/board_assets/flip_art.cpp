#include "tools/board_assets/flip_art.h"

#include <filesystem>
#include <string>

#include "tools/common/picture.h"
#include "tools/common/placeholder_media.h"

namespace {

// The words' place on the screen.
constexpr int kWidth = 200, kHeight = 40;

bool keepText(const tools::GeneratorArgs& kept, const std::string& file, const std::string& text) {
  const std::string path = kept.root + file;
  return kept.check ? tools::sameText(path, text) : tools::writeText(path, text);
}

}  // namespace

bool keepFlipArt(const tools::GeneratorArgs& kept) {
  tools::Picture bar(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) bar.set(x, y, tools::Rgba{255, 210, 70, 255});
  const std::string png = kept.root + "spine/flip_combo.png";
  bool ok = true;
  if (kept.check) {
    ok = tools::samePng(png, bar);
  } else {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(png).parent_path(), ec);
    ok = tools::writePng(png, bar);
  }
  ok = keepText(kept, "spine/flip_combo.json",
                tools::skeletonJson({"good", "great", "excellent", "unbelievable"}, kWidth, kHeight)) && ok;
  ok = keepText(kept, "spine/flip_combo.atlas", tools::skeletonAtlas("flip_combo", kWidth, kHeight)) && ok;
  return ok;
}
