// Writes the placeholders of the level-complete dialog and what it opens: its pictures (stars,
// victory, back lights, bonus coin, the bars and buttons, the flying coin's frames, the mini
// event's ribbons and collect picture, the clipping window and the shared light), the firework
// skeleton (data, atlas and page), its particle descriptions, its sounds as short silent MPEG
// audio, and the lucky-spin wheel's pictures. Each picture is a file of its own at the size the
// dialog places it; the layouts beside them are written by hand.
//
//   done_assets <assets folder>           writes the files (they are kept in the repository)
//   done_assets --check <assets folder>   answers 1 when a kept file differs from what it would write
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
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

struct Pic {
  std::string file;
  int w, h;
  Shape shape;
  Rgba colour;
};

std::vector<Pic> pictures() {
  std::vector<Pic> p = {
      {"done/img_star.png", 120, 120, Shape::Star, {255, 200, 40, 255}},
      {"done/img_star_off.png", 120, 120, Shape::Star, {120, 110, 130, 255}},
      {"done/img_star_light.png", 120, 120, Shape::Disc, {255, 240, 170, 170}},
      {"done/img_victory.png", 360, 120, Shape::Box, {250, 180, 60, 255}},
      {"done/img_back_light.png", 560, 560, Shape::Ring, {255, 230, 150, 110}},
      {"done/img_bonus_coin.png", 90, 90, Shape::Disc, {250, 200, 50, 255}},
      {"done/img_ribbon.png", 520, 90, Shape::Box, {210, 70, 60, 255}},
      {"done/img_level_line.png", 60, 6, Shape::Box, {255, 255, 255, 255}},
      {"done/btn_continue.png", 320, 110, Shape::Box, {90, 190, 90, 255}},
      {"done/btn_spin.png", 90, 90, Shape::Disc, {230, 120, 200, 255}},
      {"done/btn_jigsaw.png", 90, 90, Shape::Box, {110, 170, 240, 255}},
      {"done/progress_bg.png", 340, 36, Shape::Box, {70, 60, 90, 255}},
      {"done/progress_spin.png", 340, 36, Shape::Box, {240, 120, 200, 255}},
      {"done/progress_jigsaw.png", 340, 36, Shape::Box, {110, 170, 240, 255}},
      {"common/img_light.png", 120, 120, Shape::Disc, {255, 250, 210, 160}},
      // The clipping window's 9-slice board: corners outside the middle at (32, 30), 4 x 4.
      {"common/more_tool_bg.png", 68, 64, Shape::Box, {255, 255, 255, 255}},
      {"mini_event/img_event_ribbon_left.png", 120, 80, Shape::Box, {230, 90, 120, 255}},
      {"mini_event/img_event_ribbon_right.png", 120, 80, Shape::Box, {230, 90, 120, 255}},
      {"mini_event/img_event_tile.png", 160, 160, Shape::Star, {255, 120, 150, 255}},
      {"spine/firework_skeleton.png", 64, 64, Shape::Disc, {255, 210, 120, 255}},
      {"turntable/img_wheel.png", 480, 480, Shape::Ring, {240, 170, 80, 255}},
      {"turntable/btn_close.png", 72, 72, Shape::Disc, {200, 60, 60, 255}},
  };
  // The flying coin turns through fourteen frames: a disc narrowing and widening again.
  for (int i = 1; i <= 14; ++i) {
    const int w = std::max(8, static_cast<int>(std::lround(48 * std::fabs(std::cos((i - 1) * M_PI / 14)))));
    p.push_back({"coin_sequence/coin_" + std::to_string(i) + ".png", w, 48, Shape::Disc, {250, 200, 50, 255}});
  }
  return p;
}

bool inside(const Pic& f, int px, int py) {
  const double rx = f.w / 2.0, ry = f.h / 2.0;
  const double dx = (px + 0.5 - rx) / rx, dy = (py + 0.5 - ry) / ry, d2 = dx * dx + dy * dy;
  switch (f.shape) {
    case Shape::Box: return true;
    case Shape::Disc: return d2 <= 1;
    case Shape::Ring: return d2 <= 1 && d2 >= 0.64;
    case Shape::Star: return std::abs(dx) + std::abs(dy) <= 1 || d2 <= 0.3;
  }
  return false;
}

Picture draw(const Pic& f) {
  Picture pic(f.w, f.h);
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x)
      if (inside(f, x, y)) pic.set(x, y, f.colour);
  return pic;
}

// The dialog's sounds: the three stars, a finish without stars, the done chime and a coin's arrival.
constexpr Sounds::EffectType kSounds[] = {Sounds::kStar1, Sounds::kStar2, Sounds::kStar3,
                                          Sounds::kVictory, Sounds::kDone, Sounds::kCoinGet};

// The shine on the bonus coin, a star landing, coins reaching the counter, the event's collect
// picture popping and its tiles reaching the event's progress.
constexpr tools::Particle kParticles[] = {
    {"particle/coin_collect_shine.plist", 16, 0.2f, 0.5f, 0.1f, 80, "common/img_light.png"},
    {"particle/star_collect.plist", 20, 0.15f, 0.4f, 0.1f, 130, "done/img_star_light.png"},
    {"particle/coin_collect_hud.plist", 24, 1.f, 0.4f, 0.1f, 40, "common/img_light.png"},
    {"particle/event_collect_done_show.plist", 20, 0.2f, 0.5f, 0.1f, 100, "common/img_light.png"},
    {"particle/event_collect_done.plist", 16, 0.15f, 0.4f, 0.1f, 100, "common/img_light.png"},
};

// One burst: a spark that grows and fades in "done_firework", 1.2 s.
const char* kFireworkJson = R"({
  "skeleton": { "images": "./", "width": 64, "height": 64 },
  "bones": [ { "name": "root" }, { "name": "spark", "parent": "root" } ],
  "slots": [ { "name": "spark", "bone": "spark", "attachment": "spark" } ],
  "skins": [
    { "name": "default", "attachments": { "spark": { "spark": { "width": 64, "height": 64 } } } }
  ],
  "animations": {
    "done_firework": {
      "bones": {
        "spark": {
          "scale": [
            { "time": 0, "x": 0.2, "y": 0.2 },
            { "time": 0.4, "x": 3, "y": 3 },
            { "time": 1.2, "x": 3.4, "y": 3.4 }
          ]
        }
      }
    }
  }
}
)";

const char* kFireworkAtlas = R"(
firework_skeleton.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
spark
  rotate: false
  xy: 0, 0
  size: 64, 64
  orig: 64, 64
  offset: 0, 0
  index: -1
)";

bool keep(const tools::GeneratorArgs& kept, const std::string& name, const std::string& text) {
  const std::string path = kept.root + name;
  return kept.check ? tools::sameText(path, text) : tools::writeText(path, text);
}

}  // namespace

int main(int argc, char** argv) {
  tools::GeneratorArgs kept;
  if (!tools::parseGeneratorArgs(argc, argv, kept)) return 2;
  bool ok = true;
  for (const Pic& p : pictures()) {
    const std::string path = kept.root + p.file;
    const Picture pic = draw(p);
    if (!kept.check) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    ok = (kept.check ? tools::samePng(path, pic) : tools::writePng(path, pic)) && ok;
  }
  const std::string quiet = tools::silence();
  for (Sounds::EffectType t : kSounds) ok = keep(kept, Sounds::kEffectFiles[static_cast<size_t>(t)], quiet) && ok;
  for (const tools::Particle& p : kParticles) ok = keep(kept, p.file, tools::particlePlist(p)) && ok;
  ok = keep(kept, "spine/firework_skeleton.json", kFireworkJson) && ok;
  ok = keep(kept, "spine/firework_skeleton.atlas", kFireworkAtlas) && ok;
  return ok ? 0 : 1;
}
