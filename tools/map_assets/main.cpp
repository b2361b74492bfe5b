// Writes the chapter map's placeholder pictures: the flying piece, the page's frame and its logo,
// the lock and coming-soon icons, the coin flight's "+n" font, and the four base piece outlines
// with their finished-look (four lighting variants) and thick layers. A piece outline is a square
// body with round knobs: the corner shape has knobs on its right and bottom sides, the edge
// shapes on three sides (one with its middle knob inverted into a socket), the inside shape on
// all four.
// The map holds two sheets while it runs: "res/jigsaw" with the pages' pictures (the piece
// outlines under their bare names, as the pages look them up) and "res/jigsawscene" with the
// scene's own (the arriving piece, the event button). A picture in a sheet is not kept as a file
// of its own. The piece reward dialog's slide is a skeleton whose pointer runs over the marks 2
// to 5 and back, firing "times2" .. "times5" as it passes them. The mini event's own pictures
// come from event_pictures.cpp; the layouts are written by hand.
//
//   map_assets <assets folder>           writes the files (they are kept in the repository)
//   map_assets --check <assets folder>   answers 1 when a kept file differs from what it would
//                                        write, or a picture of a sheet is also kept as a file
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/board_assets/sheet.h"
#include "tools/common/kept_files.h"
#include "tools/common/picture.h"
#include "tools/common/placeholder_media.h"
#include "tools/map_assets/event_pictures.h"

namespace {

using tools::Picture;
using tools::Rgba;

Picture fill(int w, int h, const std::function<bool(double, double)>& inside, Rgba colour) {
  Picture pic(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (inside(x + 0.5, y + 0.5)) pic.set(x, y, colour);
  return pic;
}

Picture box(int w, int h, Rgba c) {
  return fill(w, h, [](double, double) { return true; }, c);
}

Picture disc(int w, int h, Rgba c) {
  return fill(w, h, [w, h](double x, double y) {
    const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
    return dx * dx + dy * dy <= 1;
  }, c);
}

// A frame: the border of a w x h box, `t` wide.
Picture frame(int w, int h, int t, Rgba c) {
  return fill(w, h, [w, h, t](double x, double y) { return x < t || y < t || x > w - t || y > h - t; }, c);
}

// The piece outlines: a body of kBody in a picture of kSide, knobs of radius kKnob on the sides
// named by the mask (1 top, 2 right, 4 bottom, 8 left); `socket` turns the bottom knob inwards.
constexpr int kSide = 180, kBody = 140, kKnob = 18;

bool pieceInside(double x, double y, int knobs, bool socket) {
  const double lo = (kSide - kBody) / 2.0, hi = lo + kBody, mid = kSide / 2.0;
  const auto near = [](double x, double y, double cx, double cy) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kKnob * kKnob;
  };
  const bool body = x >= lo && x <= hi && y >= lo && y <= hi;
  if (socket && near(x, y, mid, hi)) return false;
  if (body) return true;
  return ((knobs & 1) && near(x, y, mid, lo)) || ((knobs & 2) && near(x, y, hi, mid)) ||
         ((knobs & 4) && near(x, y, mid, hi)) || ((knobs & 8) && near(x, y, lo, mid));
}

struct Shape {
  int knobs;
  bool socket;
};
constexpr Shape kShapes[] = {{2 | 4, false}, {2 | 4 | 8, false}, {2 | 8, true}, {1 | 2 | 4 | 8, false}};

struct Png {
  std::string path;
  Picture pic;
};

// The pages' pictures: the frame, its logo, the lock and coming-soon cards and the piece layers.
std::vector<Png> pagePictures() {
  std::vector<Png> out = {
      {"big_lv/frame_overlay.png", frame(650, 650, 16, {150, 100, 70, 255})},
      {"big_lv/frame_logo.png", box(120, 40, {200, 150, 90, 255})},
      {"big_lv/icon_lock.png", box(90, 110, {120, 110, 130, 255})},
      {"big_lv/icon_coming.png", disc(110, 110, {180, 160, 220, 255})},
  };
  const Rgba lights[] = {{255, 255, 255, 90}, {235, 235, 255, 90}, {255, 235, 235, 90}, {235, 255, 235, 90}};
  for (int s = 0; s < 4; ++s) {
    const std::string base = "puzzle_piece_" + std::to_string(s + 1);
    const Shape shape = kShapes[s];
    const auto inside = [shape](double x, double y) { return pieceInside(x, y, shape.knobs, shape.socket); };
    out.push_back({base + ".png", fill(kSide, kSide, inside, {255, 255, 255, 255})});
    for (int l = 0; l < 4; ++l)
      out.push_back({base + "_done_" + std::to_string(l + 1) + ".png", fill(kSide, kSide, inside, lights[l])});
    out.push_back({base + "_thick.png", fill(kSide, kSide, inside, {90, 60, 40, 255})});
  }
  return out;
}

// The scene's own pictures: the piece that pops up before it flies, and the event button.
std::vector<Png> scenePictures() {
  std::vector<Png> out = {{"big_lv/img_jigsaw.png", disc(96, 96, {255, 200, 70, 255})}};
  for (auto& [path, pic] : map_assets::eventSheetPngs()) out.push_back({path, std::move(pic)});
  return out;
}

// The "+n" of the coin flight: a bitmap font of the plus sign and the ten digits, one cell each
// in a row, a digit a filled block and the plus a cross.
constexpr int kGlyphWidth = 36, kGlyphHeight = 52;
constexpr char kGlyphs[] = "+0123456789";
constexpr int kGlyphCount = sizeof kGlyphs - 1;

Picture coinGlyphs() {
  Picture pic(kGlyphWidth * kGlyphCount, kGlyphHeight);
  const Rgba gold{255, 226, 90, 255};
  for (int g = 0; g < kGlyphCount; ++g)
    for (int y = 6; y < kGlyphHeight - 6; ++y)
      for (int x = 4; x < kGlyphWidth - 4; ++x) {
        const bool bar = std::abs(x - kGlyphWidth / 2) < 5 || std::abs(y - kGlyphHeight / 2) < 5;
        if (kGlyphs[g] != '+' || bar) pic.set(g * kGlyphWidth + x, y, gold);
      }
  return pic;
}

std::string coinFont() {
  const std::string w = std::to_string(kGlyphWidth), h = std::to_string(kGlyphHeight);
  std::string fnt = "info face=\"coin_increse_font\" size=" + h + "\ncommon lineHeight=" + h + " base=" +
                    std::to_string(kGlyphHeight - 6) + " scaleW=" + std::to_string(kGlyphWidth * kGlyphCount) +
                    " scaleH=" + h + " pages=1\npage id=0 file=\"coin_increse_font.png\"\nchars count=" +
                    std::to_string(kGlyphCount) + "\n";
  for (int g = 0; g < kGlyphCount; ++g)
    fnt += "char id=" + std::to_string(static_cast<int>(kGlyphs[g])) + " x=" + std::to_string(g * kGlyphWidth) +
           " y=0 width=" + w + " height=" + h + " xoffset=0 yoffset=0 xadvance=" + std::to_string(kGlyphWidth - 2) +
           " page=0\n";
  return fnt;
}

// Kept as files of their own.
std::vector<Png> loosePictures() {
  // The sweep's strip and the reward icons are the shared ones of tools/ui_assets.
  std::vector<Png> out = {{"spine/jigsaw_slide.png", box(24, 48, {255, 90, 60, 255})},
                          {"fonts/coin_increse_font.png", coinGlyphs()}};
  for (auto& [path, pic] : map_assets::eventPngs()) out.push_back({path, std::move(pic)});
  return out;
}

// A sheet of the pictures as they are: the board's packer places them, and each is copied in.
bool keepSheet(const tools::GeneratorArgs& args, const std::string& name, const std::vector<Png>& pictures) {
  std::vector<board_art::Frame> frames;
  for (const Png& p : pictures) frames.push_back({p.path, p.pic.width, p.pic.height, board_art::Shape::Box, {}});
  const board_art::Sheet sheet = board_art::pack(frames);
  Picture pic(sheet.width, sheet.height);
  for (size_t i = 0; i < frames.size(); ++i) {
    const Picture& from = pictures[i].pic;
    for (int y = 0; y < from.height; ++y)
      std::copy_n(&from.pixels[static_cast<size_t>(y) * from.width * 4], static_cast<size_t>(from.width) * 4,
                  &pic.pixels[(static_cast<size_t>(frames[i].y + y) * pic.width + frames[i].x) * 4]);
  }
  const std::string text = board_art::plist(frames, sheet, name.substr(name.find_last_of('/') + 1) + ".png");
  const std::string base = args.root + name;
  bool ok = args.check ? tools::sameText(base + ".plist", text) && tools::samePng(base + ".png", pic)
                       : tools::writeText(base + ".plist", text) && tools::writePng(base + ".png", pic);
  // One place per picture: a frame's old file (the piece outlines lived in big_lv/) must be gone.
  for (const Png& p : pictures)
    for (const std::string& old : {p.path, "big_lv/" + p.path}) {
      const std::string path = args.root + old;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(path, ec)) continue;
      if (args.check) {
        std::fprintf(stderr, "map_assets: %s is in the sheet %s and must not be kept as a file\n", old.c_str(),
                     name.c_str());
        ok = false;
      } else {
        std::filesystem::remove(path, ec);
      }
    }
  return ok;
}

// The slide: 2.4 s of pointer going from mark 2 to mark 5 and back, one mark every 0.3 s.
const char* kSlideJson = R"({
  "skeleton": { "images": "./", "width": 400, "height": 60 },
  "bones": [ { "name": "root" }, { "name": "pointer", "parent": "root" } ],
  "slots": [ { "name": "pointer", "bone": "pointer", "attachment": "pointer" } ],
  "skins": [
    { "name": "default", "attachments": { "pointer": { "pointer": { "width": 24, "height": 48 } } } }
  ],
  "events": { "times2": {}, "times3": {}, "times4": {}, "times5": {} },
  "animations": {
    "animation": {
      "bones": {
        "pointer": {
          "translate": [
            { "time": 0, "x": -150, "y": 0 },
            { "time": 1.2, "x": 150, "y": 0 },
            { "time": 2.4, "x": -150, "y": 0 }
          ]
        }
      },
      "events": [
        { "time": 0.15, "name": "times2" }, { "time": 0.45, "name": "times3" },
        { "time": 0.75, "name": "times4" }, { "time": 1.05, "name": "times5" },
        { "time": 1.35, "name": "times5" }, { "time": 1.65, "name": "times4" },
        { "time": 1.95, "name": "times3" }, { "time": 2.25, "name": "times2" }
      ]
    }
  }
}
)";

const char* kSlideAtlas = R"(
jigsaw_slide.png
size: 24,48
format: RGBA8888
filter: Linear,Linear
repeat: none
pointer
  rotate: false
  xy: 0, 0
  size: 24, 48
  orig: 24, 48
  offset: 0, 0
  index: -1
)";

}  // namespace

// The map's particles: the piece landing on its page, the finished page's shine and whole-page
// burst, the finished world's light sweep, and the shine on the big-picture reward's button.
constexpr tools::Particle kParticles[] = {
    {"particle/jigsaw_collect.plist", 24, 0.2f, 0.5f, 0.1f, 120, "common/img_light.png"},
    {"particle/complete_shine.plist", 20, 0.4f, 0.6f, 0.1f, 50, "common/img_light.png"},
    {"particle/complete_whole_1.plist", 30, 0.3f, 0.6f, 0.1f, 100, "common/img_light.png"},
    {"particle/brick_done_light.plist", 16, -1, 0.8f, 0.2f, 20, "common/img_light.png"},
    {"particle/playbtn_shine.plist", 12, -1, 0.6f, 0.1f, 20, "common/img_light.png"},
};

int main(int argc, char** argv) {
  tools::GeneratorArgs args;
  if (!tools::parseGeneratorArgs(argc, argv, args)) return 2;
  bool ok = keepSheet(args, "res/jigsaw", pagePictures());
  ok = keepSheet(args, "res/jigsawscene", scenePictures()) && ok;
  for (const Png& p : loosePictures()) {
    const std::string path = args.root + p.path;
    if (!args.check) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    ok = (args.check ? tools::samePng(path, p.pic) : tools::writePng(path, p.pic)) && ok;
  }
  const std::string font = coinFont();
  for (const auto& [name, text] : {std::pair<const char*, const char*>{"spine/jigsaw_slide.json", kSlideJson},
                                   {"spine/jigsaw_slide.atlas", kSlideAtlas},
                                   {"fonts/coin_increse_font.fnt", font.c_str()}}) {
    const std::string path = args.root + name;
    ok = (args.check ? tools::sameText(path, text) : tools::writeText(path, text)) && ok;
  }
  for (const tools::Particle& p : kParticles) {
    const std::string path = args.root + p.file;
    const std::string text = tools::particlePlist(p);
    ok = (args.check ? tools::sameText(path, text) : tools::writeText(path, text)) && ok;
  }
  return ok ? 0 : 1;
}
