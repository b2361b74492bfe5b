#include "tools/ui_assets/popup_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <string>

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
  };
}

std::vector<std::pair<std::string, Picture>> popupWebps() { return {{"res/bg_popup.webp", bodyPicture()}}; }

std::vector<std::pair<std::string, std::string>> popupTexts() { return {{"fonts/continuefont.fnt", digitFont()}}; }

}  // namespace ui_assets
