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
  const char* file;
  int w, h;
  Shape shape;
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

constexpr tools::Particle kParticles[] = {
    {"particle/particle_trailing.plist", 30, 1.0f, 0.4f, 0.1f, 60, "game/pic_light_hint.png"},
    {"particle/light_tailing.plist", 20, 1.0f, 0.3f, 0.1f, 40, "game/img_right.png"},
};

// The sounds of the explosion, the wand and its bursts, and the hint's and refresh's use.
constexpr Sounds::EffectType kToolSounds[] = {Sounds::kBomb, Sounds::kWand, Sounds::kToolUseHint,
                                              Sounds::kBombDisappear, Sounds::kToolUseRefresh};

Picture draw(const Art& a) {
  Picture pic(a.w, a.h);
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (board_art::inside(a.shape, a.w, a.h, x, y)) pic.set(x, y, a.colour);
  return pic;
}

// A skeleton of one bone with one picture that grows and fades once under the animation's name;
// its atlas holds the picture at the origin of "spine/<name>.png".
std::string skeleton(const std::string& name) {
  return "{\n"
         "  \"skeleton\": { \"images\": \"./\", \"width\": 64, \"height\": 64 },\n"
         "  \"bones\": [ { \"name\": \"root\" }, { \"name\": \"burst\", \"parent\": \"root\" } ],\n"
         "  \"slots\": [ { \"name\": \"burst\", \"bone\": \"burst\", \"attachment\": \"burst\" } ],\n"
         "  \"skins\": [\n"
         "    { \"name\": \"default\", \"attachments\": { \"burst\": { \"burst\": { \"width\": 64, \"height\": 64 } } } }\n"
         "  ],\n"
         "  \"animations\": {\n"
         "    \"" + name + "\": {\n"
         "      \"bones\": {\n"
         "        \"burst\": {\n"
         "          \"scale\": [\n"
         "            { \"time\": 0, \"x\": 0.2, \"y\": 0.2 },\n"
         "            { \"time\": 0.3, \"x\": 1.2, \"y\": 1.2 },\n"
         "            { \"time\": 0.6, \"x\": 0, \"y\": 0 }\n"
         "          ]\n"
         "        }\n"
         "      }\n"
         "    }\n"
         "  }\n"
         "}\n";
}

std::string atlas(const std::string& name) {
  return "\n" + name + ".png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nburst\n"
         "  rotate: false\n  xy: 0, 0\n  size: 64, 64\n  orig: 64, 64\n  offset: 0, 0\n  index: -1\n";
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
      ok = tools::samePng(path, pic) && ok;
      continue;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ok = tools::writePng(path, pic) && ok;
  }
  for (const char* name : {"bomb", "hammer"}) {
    ok = keepText(kept, std::string("spine/") + name + ".json", skeleton(name)) && ok;
    ok = keepText(kept, std::string("spine/") + name + ".atlas", atlas(name)) && ok;
  }
  for (const tools::Particle& p : kParticles) ok = keepText(kept, p.file, tools::particlePlist(p)) && ok;
  const std::string quiet = tools::silence();
  for (Sounds::EffectType t : kToolSounds) ok = keepText(kept, Sounds::kEffectFiles[static_cast<size_t>(t)], quiet) && ok;
  return ok;
}
