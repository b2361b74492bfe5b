// Writes the board scene's sheet "res/game" (".png" and ".plist") and the tutorial's sheet
// "res/tutorial": flat placeholder shapes of
// the sizes the scene expects, under the frame names it looks up (barrier, selection, path
// lines, stars and their win light, match lights, timer bar and clock, bar buttons); and the
// sounds the board plays as short silent MPEG audio files under the sound table's names; and the
// board's particle descriptions, drawn with frames of that sheet; and the home scene's
// placeholders (home_art.h); and the flip scene's combo words (flip_art.h).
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
#include "tools/board_assets/flip_art.h"
#include "tools/board_assets/home_art.h"
#include "tools/board_assets/sheet.h"
#include "tools/board_assets/tool_art.h"
#include "tools/common/placeholder_media.h"

namespace {

using board_art::Frame;
using board_art::keepSheet;
using board_art::Shape;
using tools::Rgba;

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

// The tutorial's sheet "res/tutorial": the hand and its four tap frames, the tap light, the
// wrong-path drawing (lines, corner, cross, end dots), the clock's pulsing frame, and the
// how-to-play dialog's game-over picture and the light behind its next button.
std::vector<Frame> tutorialFrames() {
  std::vector<Frame> f;
  for (int i = 1; i <= 4; ++i)
    f.push_back({"tutorial/finger" + std::to_string(i) + ".png", 90, 110, Shape::Box, {250, 220, 190, 255}});
  const Rgba wrong{230, 60, 50, 255};
  f.push_back({"tutorial/img_point_light.png", 80, 80, Shape::Disc, {255, 250, 220, 200}});
  f.push_back({"tutorial/img_point.png", 20, 20, Shape::Disc, wrong});
  f.push_back({"tutorial/line_vertical_false.png", 16, 10, Shape::Box, wrong});
  f.push_back({"tutorial/line_horizontal_false.png", 10, 16, Shape::Box, wrong});
  f.push_back({"tutorial/img_false_circle.png", 44, 44, Shape::Ring, wrong});
  f.push_back({"tutorial/img_false.png", 48, 48, Shape::Star, wrong});
  f.push_back({"tutorial/process_timer_light.png", 100, 60, Shape::Box, {255, 240, 160, 200}});
  f.push_back({"tutorial/img_over.png", 300, 120, Shape::Box, {60, 60, 70, 230}});
  f.push_back({"tutorial/bg_light_toright.png", 160, 160, Shape::Disc, {255, 240, 170, 160}});
  return f;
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
  const std::vector<Frame> f = frames();
  bool ok = keepSheet(kept, "res/game", f);
  ok = keepSheet(kept, "res/tutorial", tutorialFrames()) && ok;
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
  ok = keepToolArt(kept) && ok;
  ok = keepHomeArt(kept) && ok;
  ok = keepFlipArt(kept) && ok;
  return ok ? 0 : 1;
}
