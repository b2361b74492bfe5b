#include "tools/ui_assets/popup_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tools/common/placeholder_media.h"

namespace ui_assets {

using tools::Picture;
using tools::Rgba;

namespace {

// Whether (x, y) lies inside a w x h box with corners rounded by r.
bool inRounded(int x, int y, int w, int h, int r) {
  const int cx = std::clamp(x, r, w - r - 1), cy = std::clamp(y, r, h - r - 1);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

// A rounded box; with a border above 0 only the ring of that width is drawn.
Picture roundedBox(int w, int h, int r, Rgba colour, int border) {
  Picture pic(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inRounded(x, y, w, h, r)) continue;
      const bool inner = border > 0 && x >= border && y >= border && x < w - border && y < h - border &&
                         inRounded(x - border, y - border, w - 2 * border, h - 2 * border, std::max(1, r - border));
      if (!inner) pic.set(x, y, colour);
    }
  return pic;
}

Picture disc(int side, Rgba colour) {
  Picture pic(side, side);
  const double c = side / 2.0, r = side / 2.0 - 1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - c, dy = y + 0.5 - c;
      if (dx * dx + dy * dy <= r * r) pic.set(x, y, colour);
    }
  return pic;
}

Picture downTriangle(int w, int h, Rgba colour) {
  Picture pic(w, h);
  for (int y = 0; y < h; ++y) {
    const int half = (w / 2) * (h - y) / h;
    for (int x = w / 2 - half; x < w / 2 + half; ++x) pic.set(x, y, colour);
  }
  return pic;
}

namespace {

// A disc with a white cross.
Picture closeButton(Rgba colour) {
  constexpr int kSide = 72;
  Picture pic = disc(kSide, colour);
  for (int i = 20; i < kSide - 20; ++i)
    for (int t = -3; t <= 3; ++t) {
      pic.set(i, std::clamp(i + t, 0, kSide - 1), Rgba{255, 255, 255, 255});
      pic.set(i, std::clamp(kSide - 1 - i + t, 0, kSide - 1), Rgba{255, 255, 255, 255});
    }
  return pic;
}

// Bands of a soft vertical gradient, so the lossless file stays small.
Picture bodyPicture() {
  constexpr int kWidth = 720, kHeight = 1000, kBands = 10;
  Picture pic(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    const int band = y * kBands / kHeight;
    const Rgba c{static_cast<uint8_t>(250 - band * 3), static_cast<uint8_t>(240 - band * 4),
                 static_cast<uint8_t>(220 - band * 5), 255};
    for (int x = 0; x < kWidth; ++x) pic.set(x, y, c);
  }
  return pic;
}

// A ring of that outer side and width.
Picture ring(int side, int width, Rgba colour) {
  Picture pic(side, side);
  const double c = side / 2.0, outer = side / 2.0 - 1, inner = outer - width;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - c, dy = y + 0.5 - c, d2 = dx * dx + dy * dy;
      if (d2 <= outer * outer && d2 >= inner * inner) pic.set(x, y, colour);
    }
  return pic;
}

// The countdown's digit font: one cell per digit, side by side.
constexpr int kDigitWidth = 60, kDigitHeight = 90;

Picture digitSheet() {
  Picture pic(kDigitWidth * 10, kDigitHeight);
  for (int d = 0; d < 10; ++d)
    for (int y = 8; y < kDigitHeight - 8; ++y)
      for (int x = d * kDigitWidth + 8; x < (d + 1) * kDigitWidth - 8; ++x) pic.set(x, y, Rgba{255, 236, 120, 255});
  return pic;
}

std::string digitFont() {
  std::string fnt = "info face=\"continuefont\" size=" + std::to_string(kDigitHeight) +
                    "\ncommon lineHeight=" + std::to_string(kDigitHeight + 6) + " base=" + std::to_string(kDigitHeight - 10) +
                    " scaleW=" + std::to_string(kDigitWidth * 10) + " scaleH=" + std::to_string(kDigitHeight) +
                    " pages=1\npage id=0 file=\"continuefont.png\"\nchars count=10\n";
  for (int d = 0; d < 10; ++d)
    fnt += "char id=" + std::to_string('0' + d) + " x=" + std::to_string(d * kDigitWidth) + " y=0 width=" +
           std::to_string(kDigitWidth) + " height=" + std::to_string(kDigitHeight) +
           " xoffset=0 yoffset=0 xadvance=" + std::to_string(kDigitWidth + 2) + " page=0\n";
  return fnt;
}

}  // namespace

std::vector<std::pair<std::string, Picture>> popupPngs() {
  return {
      // 9-slice: the corners stay outside the middle at (43, 43) of size 2 x 2.
      {"popup/bg_frame.png", roundedBox(88, 88, 36, Rgba{196, 120, 52, 255}, 18)},
      // 9-slice: the middle at (30, 30) of size 2 x 2.
      {"popup/bg_mask.png", roundedBox(62, 62, 26, Rgba{255, 255, 255, 255})},
      {"popup/btn_close_nor.png", closeButton(Rgba{214, 70, 60, 255})},
      {"popup/btn_close_click.png", closeButton(Rgba{170, 50, 44, 255})},
      {"hud/label_hud.png", roundedBox(180, 56, 28, Rgba{30, 40, 70, 200})},
      {"hud/icon_coins.png", disc(64, Rgba{250, 196, 40, 255})},
      {"popup/countdown_ring_bg.png", ring(260, 24, Rgba{90, 70, 60, 255})},
      {"popup/countdown_ring.png", ring(260, 24, Rgba{110, 210, 90, 255})},
      {"popup/icon_video.png", roundedBox(56, 40, 8, Rgba{255, 255, 255, 230})},
      {"fonts/continuefont.png", digitSheet()},
      // 9-slice: the middle at (43, 22) of size 1 x 1.
      {"common/toast_bubble_bg.png", roundedBox(87, 45, 20, Rgba{255, 246, 222, 255})},
      // The rewarded coin button: its two backgrounds (9-slice, middle at (54, 46) of 2 x 2) and
      // its mask, its rewards and video tags, its coin and the special form's side coins, and
      // the sweeping light (9-slice, middle at (59, 53) of 2 x 2).
      {"done/ad/btn_ad_100.png", roundedBox(110, 94, 40, Rgba{80, 190, 90, 255})},
      {"done/ad/btn_ad_200.png", roundedBox(110, 94, 40, Rgba{250, 170, 40, 255})},
      {"done/ad/btn_ad_mask.png", roundedBox(300, 84, 40, Rgba{255, 255, 255, 255})},
      {"done/ad/img_100.png", roundedBox(96, 40, 12, Rgba{255, 240, 180, 255})},
      {"done/ad/img_200.png", roundedBox(96, 40, 12, Rgba{255, 210, 120, 255})},
      {"done/ad/img_ad_text_100.png", roundedBox(64, 30, 10, Rgba{40, 120, 60, 255})},
      {"done/ad/img_ad_text_200.png", roundedBox(64, 30, 10, Rgba{180, 90, 20, 255})},
      {"done/ad/img_adcoin.png", disc(56, Rgba{250, 196, 40, 255})},
      {"done/ad/img_coin_l_1.png", disc(44, Rgba{250, 200, 60, 255})},
      {"done/ad/img_coin_l_2.png", disc(36, Rgba{250, 200, 60, 255})},
      {"done/ad/img_coin_r_1.png", disc(44, Rgba{250, 200, 60, 255})},
      {"done/ad/img_coin_r_2.png", disc(36, Rgba{250, 200, 60, 255})},
      {"big_lv/img_animation_donelight.png", roundedBox(120, 108, 20, Rgba{255, 255, 255, 120})},
  };
}

std::vector<std::pair<std::string, Picture>> popupWebps() { return {{"res/bg_popup.webp", bodyPicture()}}; }

std::vector<std::pair<std::string, std::string>> popupTexts() {
  return {{"fonts/continuefont.fnt", digitFont()},
          {"particle/done_ad_200.plist",
           tools::particlePlist({"particle/done_ad_200.plist", 20, -1, 0.8f, 0.2f, 25, "done/ad/img_adcoin.png"})}};
}

}  // namespace ui_assets
