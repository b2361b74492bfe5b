// Writes the board scene's sheet "res/game" (".png" and ".plist"): flat placeholder shapes of
// the sizes the scene expects, under the frame names it looks up (barrier, selection, path
// lines, stars and their win light, match lights, timer bar and clock, bar buttons); and the
// sounds the board plays as short silent MPEG audio files under the sound table's names; and the
// board's particle descriptions, drawn with frames of that sheet.
//
//   board_assets <assets folder>           writes the files (they are kept in the repository)
//   board_assets --check <assets folder>   answers 1 when a kept file differs from what it would write
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/sounds.h"
#include "tools/common/kept_files.h"
#include "tools/common/picture.h"
#include "tools/common/placeholder_media.h"

namespace {

using tools::Picture;
using tools::Rgba;

enum class Shape { Box, Disc, Ring, Star };

struct Frame {
  std::string name;
  int w, h;
  Shape shape;
  Rgba colour;
  int x = 0, y = 0;  // place in the sheet, filled by the packer
};

std::vector<Frame> frames() {
  std::vector<Frame> f = {
      {"game/barrier.png", 172, 172, Shape::Box, {96, 88, 80, 255}},
      {"game/select.png", 180, 180, Shape::Ring, {255, 230, 90, 255}},
      {"game/select_mask.png", 172, 172, Shape::Box, {255, 255, 255, 255}},
      {"game/cube_light.png", 200, 200, Shape::Disc, {255, 250, 200, 160}},
      {"game/pzline_vertical.png", 20, 22, Shape::Box, {255, 220, 60, 255}},
      {"game/pzline_horizon.png", 22, 20, Shape::Box, {255, 220, 60, 255}},
      {"game/pzline_point.png", 18, 18, Shape::Disc, {255, 220, 60, 255}},
      {"game/pic_star_on.png", 60, 60, Shape::Star, {255, 200, 40, 255}},
      {"game/pic_star_off.png", 60, 60, Shape::Star, {120, 120, 130, 255}},
      {"game/pic_star_light.png", 60, 60, Shape::Disc, {255, 240, 170, 180}},
      {"game/process_timer.png", 560, 28, Shape::Box, {80, 200, 120, 255}},
      {"game/progress_star.png", 560, 24, Shape::Box, {250, 170, 60, 255}},
      {"game/pic_clock.png", 52, 52, Shape::Disc, {230, 240, 250, 255}},
      {"game/btn_pause.png", 88, 88, Shape::Disc, {70, 120, 220, 255}},
      {"game/btn_hint.png", 120, 120, Shape::Disc, {250, 190, 60, 255}},
      {"game/btn_refresh.png", 120, 120, Shape::Disc, {90, 200, 120, 255}},
      {"game/btn_change.png", 120, 120, Shape::Disc, {200, 110, 220, 255}},
      {"game/btn_wand.png", 120, 120, Shape::Disc, {110, 170, 240, 255}},
  };
  const Rgba merge[3] = {{255, 255, 255, 200}, {255, 220, 120, 210}, {255, 150, 80, 220}};
  for (int k = 0; k < 3; ++k) {
    const std::string dir = "game/merge" + std::to_string(k) + "/";
    f.push_back({dir + "merge_bg.png", 96, 96, Shape::Disc, merge[k]});
    f.push_back({dir + "merge_light.png", 96, 96, Shape::Ring, merge[k]});
  }
  return f;
}

constexpr int kMaxSheetWidth = 1024;

struct Sheet {
  int width = 0, height = 0;
};

// Skyline packing, widest frames first: each frame goes where it sits lowest (leftmost on a
// tie) on the outline of what is already placed. Answers the sheet's height for that width, or
// 0 when a frame is wider than the sheet.
int skyline(std::vector<Frame>& f, const std::vector<size_t>& order, int width) {
  std::vector<int> sky(static_cast<size_t>(width), 0);
  int height = 0;
  for (size_t i : order) {
    Frame& fr = f[i];
    if (fr.w > width) return 0;
    int bestX = 0, bestY = -1;
    for (int x = 0; x + fr.w <= width; ++x) {
      const int y = *std::max_element(sky.begin() + x, sky.begin() + x + fr.w);
      if (bestY < 0 || y < bestY) {
        bestX = x;
        bestY = y;
      }
    }
    fr.x = bestX;
    fr.y = bestY;
    std::fill(sky.begin() + bestX, sky.begin() + bestX + fr.w, bestY + fr.h);
    height = std::max(height, bestY + fr.h);
  }
  return height;
}

// Tries the sheet widths from the widest frame up and keeps the one of the fewest pixels: the
// scene's cold start decodes the whole sheet, so every spare pixel costs time there.
Sheet pack(std::vector<Frame>& f) {
  std::vector<size_t> order(f.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return f[a].w != f[b].w ? f[a].w > f[b].w : f[a].h > f[b].h; });
  int widest = 0;
  for (const Frame& fr : f) widest = std::max(widest, fr.w);
  Sheet best;
  for (int w = widest; w <= kMaxSheetWidth; w += 4) {
    const int h = skyline(f, order, w);
    if (h > 0 && (best.width == 0 || w * h < best.width * best.height)) best = {w, h};
  }
  skyline(f, order, best.width);
  return best;
}

bool inside(const Frame& f, int px, int py) {
  const double cx = f.w / 2.0, cy = f.h / 2.0, r = std::min(f.w, f.h) / 2.0;
  const double dx = px + 0.5 - cx, dy = py + 0.5 - cy, d2 = dx * dx + dy * dy;
  switch (f.shape) {
    case Shape::Box: return true;
    case Shape::Disc: return d2 <= r * r;
    case Shape::Ring: return d2 <= r * r && d2 >= (r * 0.8) * (r * 0.8);
    case Shape::Star: return std::abs(dx) + std::abs(dy) <= r || d2 <= (r * 0.55) * (r * 0.55);
  }
  return false;
}

Picture draw(const std::vector<Frame>& f, Sheet sheet) {
  Picture pic(sheet.width, sheet.height);
  for (const Frame& fr : f)
    for (int y = 0; y < fr.h; ++y)
      for (int x = 0; x < fr.w; ++x)
        if (inside(fr, x, y)) pic.set(fr.x + x, fr.y + y, fr.colour);
  return pic;
}

std::string rect(int x, int y, int w, int h) {
  return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) + "}}";
}

std::string plist(const std::vector<Frame>& f, Sheet sheet) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
  for (const Frame& fr : f) {
    s += "<key>" + fr.name + "</key>\n<dict>";
    s += "<key>frame</key><string>" + rect(fr.x, fr.y, fr.w, fr.h) + "</string>";
    s += "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>";
    s += "<key>sourceColorRect</key><string>" + rect(0, 0, fr.w, fr.h) + "</string>";
    s += "<key>sourceSize</key><string>{" + std::to_string(fr.w) + "," + std::to_string(fr.h) + "}</string></dict>\n";
  }
  s += "</dict>\n<key>metadata</key>\n<dict><key>format</key><integer>2</integer>";
  s += "<key>size</key><string>{" + std::to_string(sheet.width) + "," + std::to_string(sheet.height) + "}</string>";
  s += "<key>textureFileName</key><string>game.png</string></dict>\n</dict>\n</plist>\n";
  return s;
}

// The sounds of a tap, a match and its combo steps, a refused pair, a tool's match, the
// barriers breaking, a bonus star landing and the win.
constexpr Sounds::EffectType kBoardSounds[] = {
    Sounds::kTileClick, Sounds::kMatchSingle, Sounds::kCombo1,    Sounds::kCombo2, Sounds::kCombo3,
    Sounds::kCombo4,    Sounds::kCombo5,      Sounds::kCombo6,    Sounds::kCombo7, Sounds::kMatchFail,
    Sounds::kHammer,    Sounds::kBlock,       Sounds::kGameStar,  Sounds::kWin,
};

// The board's particle systems, each drawn with a frame of the sheet: where a flight of stars
// lands and what trails it, the bursts on a matched pair by combo level, the barriers breaking
// and the confetti of the win.
constexpr tools::Particle kParticles[] = {
    {"particle/star_end_spark.plist", 24, 0.15f, 0.4f, 0.1f, 160, "game/pic_star_light.png"},
    {"particle/game_star_move_light.plist", 30, 0.6f, 0.3f, 0.1f, 50, "game/pic_star_light.png"},
    {"particle/merge_light_1.plist", 20, 0.1f, 0.4f, 0.1f, 200, "game/pic_star_light.png"},
    {"particle/merge_light_2.plist", 12, 0.1f, 0.3f, 0.05f, 120, "game/merge0/merge_light.png"},
    {"particle/merge_light.plist", 16, -1, 0.5f, 0.1f, 30, "game/pic_star_light.png"},
    {"particle/merge_particle_0.plist", 10, 0.1f, 0.35f, 0.05f, 100, "game/merge0/merge_bg.png"},
    {"particle/merge_particle_1.plist", 16, 0.1f, 0.4f, 0.05f, 160, "game/merge1/merge_bg.png"},
    {"particle/merge_particle_2.plist", 24, 0.1f, 0.45f, 0.05f, 240, "game/merge2/merge_bg.png"},
    {"particle/done_barrier_break_1.plist", 12, 0.1f, 0.5f, 0.1f, 120, "game/barrier.png"},
    {"particle/done_barrier_break_2.plist", 8, 0.1f, 0.4f, 0.1f, 80, "game/pzline_point.png"},
    {"particle/complete1.plist", 60, 0.5f, 2.f, 0.5f, 120, "game/pzline_point.png"},
    {"particle/complete2.plist", 60, 0.5f, 2.f, 0.5f, 120, "game/pzline_point.png"},
};

}  // namespace

int main(int argc, char** argv) {
  tools::GeneratorArgs kept;
  if (!tools::parseGeneratorArgs(argc, argv, kept)) return 2;
  std::vector<Frame> f = frames();
  const Sheet packed = pack(f);
  const std::string text = plist(f, packed);
  const Picture pic = draw(f, packed);
  const std::string sheet = kept.root + "res/game";
  bool ok = kept.check ? tools::sameText(sheet + ".plist", text) && tools::samePng(sheet + ".png", pic)
                       : tools::writeText(sheet + ".plist", text) && tools::writePng(sheet + ".png", pic);
  const std::string quiet = tools::silence();
  for (Sounds::EffectType t : kBoardSounds) {
    const std::string path = kept.root + Sounds::kEffectFiles[static_cast<size_t>(t)];
    ok = (kept.check ? tools::sameText(path, quiet) : tools::writeText(path, quiet)) && ok;
  }
  for (const tools::Particle& p : kParticles) {
    // A system drawn with a picture the sheet lacks would show nothing.
    if (std::none_of(f.begin(), f.end(), [&](const Frame& fr) { return fr.name == p.texture; })) {
      std::fprintf(stderr, "[BoardAssets] %s: no frame %s in the sheet\n", p.file, p.texture);
      ok = false;
    }
    const std::string path = kept.root + p.file;
    const std::string text = tools::particlePlist(p);
    ok = (kept.check ? tools::sameText(path, text) : tools::writeText(path, text)) && ok;
  }
  return ok ? 0 : 1;
}
