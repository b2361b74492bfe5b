#include "tools/ui_assets/rate_pictures.h"

#include <cmath>

namespace ui_assets {
namespace {

using tools::Picture;
using tools::Rgba;

// A five-pointed star filling a side x side picture: the pixels whose centre lies inside the
// ten-cornered outline (even-odd rule).
Picture star(int side, Rgba colour) {
  constexpr double kPi = 3.14159265358979323846;
  double xs[10], ys[10];
  const double c = side / 2.0;
  for (int i = 0; i < 10; ++i) {
    const double r = (i % 2 == 0 ? 0.48 : 0.2) * side;
    const double a = -kPi / 2 + i * kPi / 5;
    xs[i] = c + r * std::cos(a);
    ys[i] = c + r * std::sin(a);
  }
  Picture pic(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      bool inside = false;
      for (int i = 0, j = 9; i < 10; j = i++)
        if ((ys[i] > py) != (ys[j] > py) && px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
          inside = !inside;
      if (inside) pic.set(x, y, colour);
    }
  return pic;
}

}  // namespace

std::vector<std::pair<std::string, Picture>> ratePngs() {
  return {
      {"rate/star_sel.png", star(100, Rgba{255, 196, 40, 255})},
      {"rate/star_unsel.png", star(100, Rgba{200, 190, 180, 255})},
  };
}

}  // namespace ui_assets
