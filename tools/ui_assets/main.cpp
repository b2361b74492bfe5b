// Writes the framework's own small pictures kept under assets/: the alert badge's dot, and the
// name bubble with its arrow; and the game's popup panel and coin counter pictures
// (popup_pictures.cpp); the reward dialogs' and theme gallery's pictures and sounds
// (reward_pictures.cpp); the rate-us stars (rate_pictures.cpp); the memory flip mode's tiles in
// the sheet "res/flip" (flip_pictures.cpp); the wheel's sheet "res/turntable" (spin_pictures.cpp);
// the reward boxes' and the wheel's skeletons with what they show beside them
// (reward_skeletons.cpp); the toast's background (toast_pictures.cpp). They are flat
// placeholders, but real pictures of their true sizes.
//
//   ui_assets <assets folder>           writes the files (they are kept in the repository)
//   ui_assets --check <assets folder>   answers 1 when a kept picture differs from what it would write
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/board_assets/sheet.h"
#include "tools/common/kept_files.h"
#include "tools/common/picture.h"
#include "tools/common/webp_picture.h"
#include "tools/ui_assets/flip_pictures.h"
#include "tools/ui_assets/popup_pictures.h"
#include "tools/ui_assets/rate_pictures.h"
#include "tools/ui_assets/reward_pictures.h"
#include "tools/ui_assets/reward_skeletons.h"
#include "tools/common/placeholder_media.h"
#include "tools/ui_assets/spin_pictures.h"
#include "tools/ui_assets/toast_pictures.h"

namespace {

using tools::Picture;
using tools::Rgba;

constexpr Rgba kBubble{40, 40, 48, 220};

// The badge's page: a red dot filling the 28 x 28 region at (2, 2) of a 32 x 32 page.
Picture alertDot() {
  Picture pic(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
      if (dx * dx + dy * dy <= 14.0 * 14.0) pic.set(x, y, Rgba{230, 52, 48, 255});
    }
  return pic;
}

// A rounded box whose corners stay outside the 9-slice middle at (50, 50).
Picture bubble() {
  constexpr int kSide = 110, kRadius = 40;
  Picture pic(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int cx = x < kRadius ? kRadius : (x >= kSide - kRadius ? kSide - kRadius - 1 : x);
      const int cy = y < kRadius ? kRadius : (y >= kSide - kRadius ? kSide - kRadius - 1 : y);
      const int dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy <= kRadius * kRadius) pic.set(x, y, kBubble);
    }
  return pic;
}

}  // namespace

int main(int argc, char** argv) {
  tools::GeneratorArgs args;
  if (!tools::parseGeneratorArgs(argc, argv, args)) return 2;
  const bool check = args.check;
  const std::string& root = args.root;
  std::vector<std::pair<std::string, Picture>> pictures = {
      {"spine/icon_alert.png", alertDot()},
      {"kdui/widget/bubble_name.png", bubble()},
      {"kdui/widget/bubble_name_arrow.png", ui_assets::downTriangle(28, 16, kBubble)},
  };
  for (auto& entry : ui_assets::popupPngs()) pictures.push_back(std::move(entry));
  for (auto& entry : ui_assets::rewardPngs()) pictures.push_back(std::move(entry));
  for (auto& entry : ui_assets::spinPngs()) pictures.push_back(std::move(entry));
  for (auto& entry : ui_assets::ratePngs()) pictures.push_back(std::move(entry));
  for (auto& entry : ui_assets::flipPngs()) pictures.push_back(std::move(entry));
  for (auto& entry : ui_assets::rewardSkeletonPngs()) pictures.push_back(std::move(entry));
  for (auto& entry : ui_assets::toastPngs()) pictures.push_back(std::move(entry));
  bool ok = true;
  const auto makeFolder = [&](const std::string& rel) {
    std::error_code ec;
    if (!check) std::filesystem::create_directories(std::filesystem::path(root + rel).parent_path(), ec);
  };
  for (const auto& [rel, pic] : pictures) {
    makeFolder(rel);
    ok = (check ? tools::samePng(root + rel, pic) : tools::writePng(root + rel, pic)) && ok;
  }
  // A sheet's frame lives only in its sheet: pictures fall back to a file of the frame's name,
  // so a loose copy would hide a sheet that was never requested.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Picture>>>> sheets = {
      {"res/turntable", ui_assets::spinSheetPngs()}, {"res/flip", ui_assets::flipSheetPngs()}};
  for (const auto& [name, frames] : sheets) {
    ok = board_art::keepPictureSheet(args, name, frames) && ok;
    for (const auto& entry : frames) {
      std::error_code ec;
      if (!std::filesystem::exists(root + entry.first, ec)) continue;
      if (check) {
        std::fprintf(stderr, "%s belongs to the sheet %s; remove the loose file\n", entry.first.c_str(), name.c_str());
        ok = false;
      } else {
        std::filesystem::remove(root + entry.first, ec);
      }
    }
  }
  for (const auto& [rel, pic] : ui_assets::popupWebps()) {
    makeFolder(rel);
    ok = (check ? tools::sameWebp(root + rel, pic) : tools::writeWebp(root + rel, pic)) && ok;
  }
  const std::string quiet = tools::silence();
  for (const std::string& rel : ui_assets::rewardSounds())
    ok = (check ? tools::sameText(root + rel, quiet) : tools::writeText(root + rel, quiet)) && ok;
  for (const std::string& rel : ui_assets::flipSounds())
    ok = (check ? tools::sameText(root + rel, quiet) : tools::writeText(root + rel, quiet)) && ok;
  for (const auto& [rel, text] : ui_assets::popupTexts())
    ok = (check ? tools::sameText(root + rel, text) : tools::writeText(root + rel, text)) && ok;
  for (const auto& [rel, text] : ui_assets::rewardSkeletonTexts()) {
    makeFolder(rel);
    ok = (check ? tools::sameText(root + rel, text) : tools::writeText(root + rel, text)) && ok;
  }
  return ok ? 0 : 1;
}
