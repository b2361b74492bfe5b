/*
 * Draws each row of a table as a flat one-colour PNG, then makes the texts that go with them: two
 * skeletons with their atlases, two particle descriptions and the silent sounds. Each output is
 * built in memory first, then either written under the assets root or compared with the file
 * there, as kept.check decides. One result flag runs through all the steps, so a failure is
 * remembered while the remaining files are still handled.
 */
#include "tools/board_assets/tool_art.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/sounds.h"
#include "tools/board_assets/board_art.h"
#include "tools/common/placeholder_media.h"
#include "tools/common/picture.h"

namespace {

using board_art::Shape;
using tools::Picture;
using tools::Rgba;

struct Art {
  // Path below the assets root, folder included; the root already ends in "/".
  const char* file;
  int w, h;
  Shape shape;
  // Stored unblended, alpha included. The pressed icons hold four fifths of the normal colour with
  // alpha kept: 200, 110, 220 becomes 160, 88, 176.
  Rgba colour;
};

// A pressed icon is the normal icon a shade darker.
constexpr Art kArt[] = {
    {"game/cube_bomb.png", 64, 64, Shape::Disc, {50, 50, 60, 255}},
    {"game/bomb_progress.png", 80, 80, Shape::Ring, {230, 60, 50, 255}},
    {"game/bomb_light.png", 80, 80, Shape::Disc, {255, 80, 60, 150}},
    {"game/cube_rocket.png", 56, 72, Shape::Star, {240, 120, 40, 255}},
    {"game/cube_answer.png", 173, 173, Shape::Box, {120, 90, 170, 255}},
    {"game/tools_picture.png", 110, 110, Shape::Disc, {200, 110, 220, 255}},
    {"game/tools_picture_click.png", 110, 110, Shape::Disc, {160, 88, 176, 255}},
    {"game/tools_hint.png", 110, 110, Shape::Disc, {250, 190, 60, 255}},
    {"game/tools_hint_click.png", 110, 110, Shape::Disc, {200, 152, 48, 255}},
    {"game/tools_refresh.png", 110, 110, Shape::Disc, {90, 200, 120, 255}},
    {"game/tools_refresh_click.png", 110, 110, Shape::Disc, {72, 160, 96, 255}},
    {"game/tools_wand.png", 110, 110, Shape::Disc, {110, 170, 240, 255}},
    {"game/tools_wand_click.png", 110, 110, Shape::Disc, {88, 136, 192, 255}},
    {"game/tools_wand_lock.png", 110, 110, Shape::Disc, {130, 130, 140, 255}},
    {"game/btn_lock.png", 110, 110, Shape::Box, {100, 100, 110, 255}},
    {"game/tools_number.png", 44, 44, Shape::Disc, {220, 50, 50, 255}},
    {"game/tools_plus.png", 24, 24, Shape::Star, {255, 255, 255, 255}},
    {"game/bg_bottom_shadow_2.png", 126, 110, Shape::Disc, {0, 0, 0, 255}},
    {"game/pic_light_hint.png", 190, 190, Shape::Ring, {255, 240, 140, 220}},
    {"game/img_right.png", 40, 80, Shape::Star, {200, 230, 255, 255}},
    {"common/tips_bubble.png", 150, 110, Shape::Box, {255, 245, 220, 255}},
    {"spine/bomb.png", 64, 64, Shape::Disc, {255, 150, 40, 255}},
    {"spine/hammer.png", 64, 64, Shape::Box, {170, 120, 80, 255}},
};

// Both textures are pictures from kArt, so renaming one there means changing its path here too.
constexpr tools::Particle kParticles[] = {
    {"particle/particle_trailing.plist", 30, 1.0f, 0.4f, 0.1f, 60, "game/pic_light_hint.png"},
    {"particle/light_tailing.plist", 20, 1.0f, 0.3f, 0.1f, 40, "game/img_right.png"},
};

// The sounds of the explosion, the wand and its bursts, and the hint's and refresh's use.
constexpr Sounds::EffectType kToolSounds[] = {Sounds::kBomb, Sounds::kWand, Sounds::kToolUseHint,
                                              Sounds::kBombDisappear, Sounds::kToolUseRefresh};

Picture draw(const Art& a) {
  Picture pic(a.w, a.h);
  // Pixels outside the shape keep the zeros Picture starts with, so they stay fully transparent.
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (board_art::inside(a.shape, a.w, a.h, x, y)) pic.set(x, y, a.colour);
  return pic;
}

bool keepText(const tools::GeneratorArgs& kept, const std::string& file, const std::string& text) {
  const std::string path = kept.root + file;
  return kept.check ? tools::sameText(path, text) : tools::writeText(path, text);
}

}  // namespace

bool keepToolArt(const tools::GeneratorArgs& kept) {
  bool ok = true;
  for (const Art& a : kArt) {
    const std::string path = kept.root + a.file;
    const Picture pic = draw(a);
    if (kept.check) {
      // The call stands before "&& ok" so that an earlier failure cannot short-circuit it: one run
      // reports every file that differs.
      ok = tools::samePng(path, pic) && ok;
      continue;
    }
    std::error_code ec;
    // writePng opens the file without making its folder, unlike writeText. An error here is not
    // read from ec; the failed open then reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ok = tools::writePng(path, pic) && ok;
  }
  for (const char* name : {"bomb", "hammer"}) {
    // The 64 x 64 must match the spine rows of kArt, as the atlas names that picture, such as
    // "bomb.png", as its page. The skeleton's one animation bears the same name as its file.
    ok = keepText(kept, std::string("spine/") + name + ".json", tools::skeletonJson({name}, 64, 64)) && ok;
    ok = keepText(kept, std::string("spine/") + name + ".atlas", tools::skeletonAtlas(name, 64, 64)) && ok;
  }
  for (const tools::Particle& p : kParticles) ok = keepText(kept, p.file, tools::particlePlist(p)) && ok;
  const std::string quiet = tools::silence();
  // The enum value is the index into kEffectFiles, and every sound gets the same silent bytes.
  for (Sounds::EffectType t : kToolSounds) ok = keepText(kept, Sounds::kEffectFiles[static_cast<size_t>(t)], quiet) && ok;
  return ok;
}
