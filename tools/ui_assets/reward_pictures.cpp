#include "tools/ui_assets/reward_pictures.h"

#include "app/sounds.h"
#include "tools/ui_assets/popup_pictures.h"

namespace ui_assets {
namespace {

using tools::Picture;
using tools::Rgba;

// A disc with a white bar across it, tilted by `slope` (so the four tools differ at a glance).
Picture toolIcon(Rgba colour, int slope) {
  constexpr int kSide = 120;
  Picture pic = disc(kSide, colour);
  for (int x = 30; x < kSide - 30; ++x)
    for (int t = -5; t <= 5; ++t) {
      const int y = kSide / 2 + (x - kSide / 2) * slope / 4 + t;
      if (y >= 0 && y < kSide) pic.set(x, y, Rgba{255, 255, 255, 255});
    }
  return pic;
}

// A card's frame: the corners stay outside the 9-slice middle at (30, 150) of size 2 x 2.
Picture cardFrame(Rgba colour, int border) { return roundedBox(266, 310, 24, colour, border); }

// A padlock: a ring over a box.
Picture lock() {
  constexpr int kSide = 80;
  Picture pic(kSide, kSide);
  const Rgba c{250, 230, 170, 255};
  const Picture shackle = roundedBox(40, 44, 18, c, 7);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (shackle.pixels[(static_cast<size_t>(y) * 40 + x) * 4 + 3]) pic.set(x + 20, y + 6, c);
  for (int y = 34; y < 74; ++y)
    for (int x = 14; x < 66; ++x) pic.set(x, y, c);
  return pic;
}

}  // namespace

std::vector<std::pair<std::string, Picture>> rewardPngs() {
  return {
      {"done/img_coin_xl.png", disc(160, Rgba{250, 196, 40, 255})},
      {"common/img_change.png", toolIcon(Rgba{200, 110, 220, 255}, 0)},
      {"common/img_hint.png", toolIcon(Rgba{250, 190, 60, 255}, 4)},
      {"common/img_refresh.png", toolIcon(Rgba{90, 200, 120, 255}, -4)},
      {"common/img_wand.png", toolIcon(Rgba{110, 170, 240, 255}, 2)},
      // 9-slice: the corners stay outside the middle at (38, 36) of size 2 x 2.
      {"common/btn_buy.png", roundedBox(80, 76, 30, Rgba{240, 150, 40, 255})},
      {"common/btn_video.png", roundedBox(80, 76, 30, Rgba{60, 180, 90, 255})},
      {"theme/theme_content_nor.png", cardFrame(Rgba{150, 96, 50, 255}, 10)},
      {"theme/theme_content_focus.png", cardFrame(Rgba{255, 214, 80, 255}, 14)},
      {"theme/icon_theme_lock.png", lock()},
  };
}

std::vector<std::string> rewardSounds() {
  return {Sounds::kEffectFiles[Sounds::kBuyItemSucc], Sounds::kEffectFiles[Sounds::kToolUseChange]};
}

}  // namespace ui_assets
