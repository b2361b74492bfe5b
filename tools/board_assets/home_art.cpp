#include "tools/board_assets/home_art.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/sounds.h"
#include "tools/board_assets/sheet.h"
#include "tools/common/placeholder_media.h"

namespace {

using board_art::Frame;
using board_art::Shape;
using tools::Picture;
using tools::Rgba;

// A button's background comes in three frames (normal, pressed, disabled), each a little wider
// and taller than the 9-slice insets its layout gives, so the middle stretches.
void button(std::vector<Frame>& f, const std::string& name, int side, Rgba normal, Rgba pressed) {
  f.push_back({name + "_nor.png", side, side, Shape::Box, normal});
  f.push_back({name + "_click.png", side, side, Shape::Box, pressed});
  f.push_back({name + "_disable.png", side, side, Shape::Box, {150, 150, 150, 255}});
}

// The home content: the stage card (insets 30, 30, 2, 2), the play button (40, 40, 2, 2) and
// the settings icon.
std::vector<Frame> splashFrames() {
  std::vector<Frame> f;
  button(f, "home/stage_card", 64, {250, 240, 226, 255}, {230, 216, 198, 255});
  button(f, "home/btn_play", 84, {92, 186, 70, 255}, {70, 150, 52, 255});
  f.push_back({"home/ic_setting.png", 80, 80, Shape::Ring, {255, 255, 255, 255}});
  return f;
}

// The reward box's open buttons, 9-sliced at (38, 36, 2, 2).
std::vector<Frame> commonFrames() {
  return {
      {"common/btn_green_s_nor.png", 80, 76, Shape::Box, {92, 186, 70, 255}},
      {"common/btn_yellow_s_nor.png", 80, 76, Shape::Box, {246, 190, 56, 255}},
  };
}

// Every dialog's board, 9-sliced at (30, 30, 10, 10), and the face of the sign-in dialogs.
std::vector<Frame> dialogFrames() {
  return {
      {"dialog/bg.png", 72, 72, Shape::Box, {255, 246, 232, 255}},
      {"dialog/img_smileyface.png", 120, 120, Shape::Disc, {255, 210, 70, 255}},
  };
}

// The logo over the home background, and the loading bar's track (insets 12, 12, 2, 2).
const Frame kPictures[] = {
    {"res/logo.png", 400, 200, Shape::Box, {255, 170, 60, 255}},
    {"res/loading_track.png", 28, 28, Shape::Box, {30, 60, 120, 200}},
};

// The table's sounds that no scene's generator writes: the taps on buttons, the failure, the
// items, the unlocks, the count-downs, the timed mode's sounds, the coins, the jigsaw, the
// firework, the wheel, the boxes and the ticking clock.
constexpr Sounds::EffectType kHomeSounds[] = {
    Sounds::kClick,          Sounds::kFail,           Sounds::kGetItem,        Sounds::kPuzzleUnlock1,
    Sounds::kPuzzleUnlock2,  Sounds::kCountDown,      Sounds::kCountdownStars1, Sounds::kCountdownStars2,
    Sounds::kGo,             Sounds::kStarCollect,    Sounds::kIqCountdown,    Sounds::kIqDone,
    Sounds::kIqCollectStar,  Sounds::kIqCombo1,       Sounds::kIqCombo2,       Sounds::kIqCombo3,
    Sounds::kIqCombo4,       Sounds::kIqCombo5,       Sounds::kIqCombo6,       Sounds::kCoinShow,
    Sounds::kJigsawShow,     Sounds::kJigsawFall,     Sounds::kFirework,       Sounds::kTurntableWheel,
    Sounds::kBoxShow,        Sounds::kBoxGet,         Sounds::kAwardGet,       Sounds::kTik,
};

bool keepText(const tools::GeneratorArgs& kept, const std::string& name, const std::string& text) {
  const std::string path = kept.root + name;
  return kept.check ? tools::sameText(path, text) : tools::writeText(path, text);
}

bool keepPicture(const tools::GeneratorArgs& kept, const Frame& f) {
  Picture pic(f.w, f.h);
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x)
      if (board_art::inside(f.shape, f.w, f.h, x, y)) pic.set(x, y, f.colour);
  const std::string path = kept.root + f.name;
  if (kept.check) return tools::samePng(path, pic);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return tools::writePng(path, pic);
}

}  // namespace

bool keepHomeArt(const tools::GeneratorArgs& kept) {
  bool ok = board_art::keepSheet(kept, "res/splash", splashFrames());
  ok = board_art::keepSheet(kept, "res/common", commonFrames()) && ok;
  ok = board_art::keepSheet(kept, "res/dialog", dialogFrames()) && ok;
  for (const Frame& f : kPictures) ok = keepPicture(kept, f) && ok;
  const std::string quiet = tools::silence();
  for (Sounds::EffectType t : kHomeSounds) ok = keepText(kept, Sounds::kEffectFiles[static_cast<size_t>(t)], quiet) && ok;
  ok = keepText(kept, Sounds::kBackgroundMusic, quiet) && ok;
  // A sound added to the table needs a file from one of the generators, or the game logs its
  // absence at every launch.
  if (kept.check)
    for (const char* file : Sounds::kEffectFiles)
      if (!std::filesystem::exists(kept.root + file)) {
        std::fprintf(stderr, "[BoardAssets] no generator writes the sound %s\n", file);
        ok = false;
      }
  return ok;
}
