// Writes our sample mini-event package: the zip the server's activity list names, as the event
// asset manager downloads and unpacks it. It holds the configuration (three stages paying coins,
// a hint and a refresh, offered in every world), the event's sprite sheet "res/event" (the
// welcome picture and the stage reward icons, flat shapes), its four sounds (silence), its
// English texts and the count-down clock's skeleton with the textures the event frees with it.
//
//   event_assets <assets folder>           writes events/sample_event.zip (kept in the repository)
//   event_assets --check <assets folder>   answers 1 when the kept zip lacks an entry or one
//                                          differs from what it would write (pictures compared
//                                          by their pixels, everything else byte for byte)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/board_assets/sheet.h"
#include "tools/common/kept_files.h"
#include "tools/common/picture.h"
#include "tools/common/placeholder_media.h"
#include "tools/levelgen/levelgen.h"

namespace {

using board_art::Frame;
using board_art::Shape;
using tools::Picture;
using tools::Rgba;

constexpr const char* kZip = "events/sample_event.zip";

// The event runs from before the sim's and the tests' clocks start to well after; its stages are
// small enough for the first worlds' boards, which carry two or three event tiles each, to finish
// them in eight levels.
const char* kConfig = R"({
  "start": "2023-01-01 00:00",
  "end": "2036-12-31 23:59",
  "reward_configs": [
    { "stage": 1, "target_count": 4, "reward_type": 0, "reward": [ { "type": 0, "count": 50, "dur": 0 } ] },
    { "stage": 2, "target_count": 6, "reward_type": 0, "reward": [ { "type": 2, "count": 1, "dur": 0 } ] },
    { "stage": 3, "target_count": 8, "reward_type": 0, "reward": [ { "type": 3, "count": 1, "dur": 0 } ] }
  ],
  "world_ranges": [ { "begin": 0, "end": 99 } ]
}
)";

const char* kEnglish = R"({
  "MINI_EVENT_OPEN_DESC": "Collect <b>%d</b> event tiles on the boards to win this stage's reward!",
  "MINI_EVENT_END_DESC": "You finished every stage of the event. <b>Well done!</b>"
}
)";

// The count-down clock: a dial whose hand turns once a second, looped by the timer display.
const char* kClockJson = R"({
  "skeleton": { "images": "./", "width": 56, "height": 56 },
  "bones": [ { "name": "root" }, { "name": "hand", "parent": "root" } ],
  "slots": [
    { "name": "dial", "bone": "root", "attachment": "dial" },
    { "name": "hand", "bone": "hand", "attachment": "hand" }
  ],
  "skins": [
    { "name": "default", "attachments": {
      "dial": { "dial": { "width": 56, "height": 56 } },
      "hand": { "hand": { "y": 12, "width": 6, "height": 24 } }
    } }
  ],
  "animations": {
    "clock": {
      "bones": {
        "hand": {
          "rotate": [ { "time": 0, "angle": 0 }, { "time": 0.5, "angle": -180 }, { "time": 1, "angle": -360 } ]
        }
      }
    }
  }
}
)";

const char* kClockAtlas = R"(
clock.png
size: 72,56
format: RGBA8888
filter: Linear,Linear
repeat: none
dial
  rotate: false
  xy: 0, 0
  size: 56, 56
  orig: 56, 56
  offset: 0, 0
  index: -1
hand
  rotate: false
  xy: 60, 0
  size: 6, 24
  orig: 6, 24
  offset: 0, 0
  index: -1
)";

// The sheet's frames: the welcome picture and one icon per reward look (the bonus icons of the
// item kinds, and the gift, box and red box of the boxed rewards).
std::vector<Frame> sheetFrames() {
  const Rgba gold{250, 200, 60, 255}, red{200, 40, 50, 255}, brown{170, 110, 60, 255};
  return {
      {"mini_event/img_event_open.png", 520, 560, Shape::Box, {250, 225, 190, 255}},
      {"mini_event/img_event_bonus_coins.png", 96, 96, Shape::Disc, gold},
      {"mini_event/img_event_bonus_change.png", 96, 96, Shape::Star, {120, 180, 240, 255}},
      {"mini_event/img_event_bonus_hint.png", 96, 96, Shape::Disc, {250, 240, 120, 255}},
      {"mini_event/img_event_bonus_refresh.png", 96, 96, Shape::Ring, {90, 200, 120, 255}},
      {"mini_event/img_event_bonus_gift.png", 96, 96, Shape::Box, {230, 90, 160, 255}},
      {"mini_event/img_event_bonus_box.png", 96, 96, Shape::Box, brown},
      {"mini_event/img_event_bonus_redbox.png", 96, 96, Shape::Box, red},
  };
}

Picture flat(int w, int h, Shape shape, Rgba c) {
  Picture pic(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (board_art::inside(shape, w, h, x, y)) pic.set(x, y, c);
  return pic;
}

Picture clockSheet() {
  Picture pic(72, 56);
  for (int y = 0; y < 56; ++y)
    for (int x = 0; x < 56; ++x)
      if (board_art::inside(Shape::Disc, 56, 56, x, y)) pic.set(x, y, {255, 250, 240, 255});
  for (int y = 0; y < 24; ++y)
    for (int x = 60; x < 66; ++x) pic.set(x, y, {60, 40, 40, 255});
  return pic;
}

// One entry of the package: a text kept byte for byte, or a picture kept by its pixels.
struct Entry {
  std::string name;
  std::string bytes;
  std::optional<Picture> picture;
};

std::vector<Entry> entries() {
  std::vector<Frame> frames = sheetFrames();
  const board_art::Sheet sheet = board_art::pack(frames);
  std::vector<Entry> out = {
      {"config.json", kConfig, {}},
      {"i18n/en.json", kEnglish, {}},
      {"res/event.plist", board_art::plist(frames, sheet, "event.png"), {}},
      {"res/event.png", {}, board_art::draw(frames, sheet)},
  };
  for (const char* sound : {"sfx/mini_event_board.mp3", "sfx/special_match.mp3", "sfx/mini_event_done_show.mp3",
                            "sfx/mini_event_done_collect.mp3"})
    out.push_back({sound, tools::silence(), {}});
  out.push_back({"spine/clock.json", kClockJson, {}});
  out.push_back({"spine/clock.atlas", kClockAtlas, {}});
  out.push_back({"spine/clock.png", {}, clockSheet()});
  out.push_back({"spine/event_special.png", {}, flat(120, 120, Shape::Star, {255, 170, 60, 255})});
  out.push_back({"spine/star_shine.png", {}, flat(64, 64, Shape::Star, {255, 250, 200, 255})});
  return out;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The PNG coder works on files: pictures pass through one of the temporary folder.
std::string scratchPath() {
  std::error_code ec;
  return (std::filesystem::temp_directory_path(ec) / ("event_assets_" + std::to_string(::getpid()) + ".png")).string();
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool writeZip(const std::string& root, const std::vector<Entry>& list) {
  levelgen::OutFile file;
  file.path = kZip;
  bool ok = true;
  for (const Entry& e : list) {
    std::string bytes = e.bytes;
    if (e.picture) {
      ok = tools::writePng(scratchPath(), *e.picture) && ok;
      bytes = readAll(scratchPath());
    }
    file.entries.push_back({e.name, bytesOf(bytes)});
  }
  std::error_code ec;
  std::filesystem::remove(scratchPath(), ec);
  std::string error;
  if (ok && !levelgen::writeFile(root, file, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    ok = false;
  }
  return ok;
}

bool checkZip(const std::string& root, const std::vector<Entry>& list) {
  std::vector<levelgen::Entry> kept;
  std::string error;
  if (!levelgen::readZipEntries(root + kZip, kept, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  bool ok = kept.size() == list.size();
  if (!ok) std::fprintf(stderr, "%s holds %zu entries, the generator makes %zu\n", kZip, kept.size(), list.size());
  for (size_t i = 0; i < std::min(kept.size(), list.size()); ++i) {
    const Entry& e = list[i];
    if (kept[i].name != e.name) {
      std::fprintf(stderr, "%s: entry %zu is %s, the generator makes %s\n", kZip, i, kept[i].name.c_str(),
                   e.name.c_str());
      ok = false;
      continue;
    }
    if (!e.picture) {
      if (kept[i].bytes != bytesOf(e.bytes)) {
        std::fprintf(stderr, "%s: %s differs from what the generator makes\n", kZip, e.name.c_str());
        ok = false;
      }
      continue;
    }
    const std::string scratch = scratchPath();
    std::ofstream(scratch, std::ios::binary)
        .write(reinterpret_cast<const char*>(kept[i].bytes.data()), static_cast<std::streamsize>(kept[i].bytes.size()));
    ok = tools::samePng(scratch, *e.picture) && ok;
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  tools::GeneratorArgs args;
  if (!tools::parseGeneratorArgs(argc, argv, args)) return 2;
  const std::vector<Entry> list = entries();
  const bool ok = args.check ? checkZip(args.root, list) : writeZip(args.root, list);
  return ok ? 0 : 1;
}
