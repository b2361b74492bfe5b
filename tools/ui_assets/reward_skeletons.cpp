#include "tools/ui_assets/reward_skeletons.h"

#include <nlohmann/json.hpp>

#include "tools/common/placeholder_media.h"
#include "tools/ui_assets/popup_pictures.h"

namespace ui_assets {
namespace {

using json = nlohmann::ordered_json;
using tools::Picture;
using tools::Rgba;

// One picture of a page and the attachment drawn from it.
struct Region {
  std::string name;
  Picture pic;
  int x, y;  // where it lies on the page
};

// A slot and the attachments its skin offers; a slot of one attachment shows it from the start,
// one of several (the item slots) shows nothing until the game picks one.
struct Slot {
  std::string name;
  std::vector<std::string> attachments;
  int x = 0, y = 0;  // the attachments' place from the skeleton's origin
};

struct Animation {
  std::string name;
  double seconds;
  std::vector<std::pair<std::string, double>> events;  // name, time
};

struct Skeleton {
  std::string path;  // under assets/, without the extension: ".json", ".atlas" and ".png" beside it
  int pageWidth, pageHeight;
  std::vector<Region> regions;
  std::vector<Slot> slots;
  std::vector<Animation> animations;
};

std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

const Region& regionNamed(const Skeleton& s, const std::string& name) {
  for (const Region& r : s.regions)
    if (r.name == name) return r;
  return s.regions.front();
}

Picture page(const Skeleton& s) {
  Picture out(s.pageWidth, s.pageHeight);
  for (const Region& r : s.regions)
    for (int y = 0; y < r.pic.height; ++y)
      for (int x = 0; x < r.pic.width; ++x) {
        const uint8_t* p = &r.pic.pixels[(static_cast<size_t>(y) * r.pic.width + x) * 4];
        out.set(r.x + x, r.y + y, Rgba{p[0], p[1], p[2], p[3]});
      }
  return out;
}

// Every animation swells the whole skeleton once over its length, so its length is its last key.
std::string skeletonJson(const Skeleton& s) {
  json slots = json::array(), skin = json::object(), events = json::object(), animations = json::object();
  for (const Slot& slot : s.slots) {
    json entry = {{"name", slot.name}, {"bone", "main"}};
    if (slot.attachments.size() == 1) entry["attachment"] = slot.attachments.front();
    slots.push_back(entry);
    json& offered = skin[slot.name];
    for (const std::string& a : slot.attachments) {
      const Region& r = regionNamed(s, a);
      offered[a] = {{"x", slot.x}, {"y", slot.y}, {"width", r.pic.width}, {"height", r.pic.height}};
    }
  }
  for (const Animation& a : s.animations) {
    const double mid = a.seconds / 2;
    json anim = {{"bones",
                  {{"main",
                    {{"scale", json::array({{{"time", 0}, {"x", 1}, {"y", 1}},
                                            {{"time", mid}, {"x", 1.1}, {"y", 1.1}},
                                            {{"time", a.seconds}, {"x", 1}, {"y", 1}}})}}}}}};
    if (!a.events.empty()) {
      json keys = json::array();
      for (const auto& [name, time] : a.events) {
        keys.push_back({{"time", time}, {"name", name}});
        events[name] = json::object();
      }
      anim["events"] = keys;
    }
    animations[a.name] = anim;
  }
  json root = {{"skeleton", {{"images", "./"}, {"width", s.pageWidth}, {"height", s.pageHeight}}},
               {"bones", json::array({{{"name", "root"}}, {{"name", "main"}, {"parent", "root"}}})},
               {"slots", slots},
               {"skins", json::array({{{"name", "default"}, {"attachments", skin}}})}};
  if (!events.empty()) root["events"] = events;
  root["animations"] = animations;
  return root.dump(2) + "\n";
}

std::string atlasText(const Skeleton& s) {
  std::string out = "\n" + fileName(s.path) + ".png\nsize: " + std::to_string(s.pageWidth) + "," +
                    std::to_string(s.pageHeight) + "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
  for (const Region& r : s.regions) {
    const std::string size = std::to_string(r.pic.width) + ", " + std::to_string(r.pic.height);
    out += r.name + "\n  rotate: false\n  xy: " + std::to_string(r.x) + ", " + std::to_string(r.y) +
           "\n  size: " + size + "\n  orig: " + size + "\n  offset: 0, 0\n  index: -1\n";
  }
  return out;
}

// A key: a ring for the bow, a shaft to the right and two teeth below its end.
Picture keyPicture(Rgba c) {
  constexpr int kSide = 120;
  Picture pic(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int dx = x - 30, dy = y - 60;
      const int d2 = dx * dx + dy * dy;
      const bool bow = d2 <= 24 * 24 && d2 >= 12 * 12;
      const bool shaft = x >= 52 && x < 112 && y >= 55 && y < 65;
      const bool teeth = y >= 65 && y < 80 && ((x >= 92 && x < 100) || (x >= 104 && x < 112));
      if (bow || shaft || teeth) pic.set(x, y, c);
    }
  return pic;
}

// The items the box's slots show, by attachment, each in the colour of its item's icon.
constexpr int kItem = 56;
std::vector<Region> itemRegions(int top) {
  const std::pair<const char*, Rgba> items[] = {{"random_item_1", {200, 110, 220, 255}},
                                                {"random_item_2", {90, 200, 120, 255}},
                                                {"random_item_3", {250, 190, 60, 255}},
                                                {"random_item_4", {250, 196, 40, 255}},
                                                {"random_item_5", {110, 170, 240, 255}}};
  std::vector<Region> out;
  int x = 0;
  for (const auto& [name, colour] : items) {
    out.push_back({name, disc(kItem, colour), x, top});
    x += kItem + 4;
  }
  return out;
}

const std::vector<std::string> kItems = {"random_item_1", "random_item_2", "random_item_3", "random_item_4",
                                         "random_item_5"};

// An opening: the sound as the lid gives, the light as it is open, the amounts once the items
// are out.
Animation opening(const std::string& name) {
  return {name, 1.2, {{"sound_show", 0.2}, {"loop_show", 0.5}, {"label_show", 0.6}}};
}

Skeleton box() {
  Skeleton s{"spine/reward/box_spine2", 300, 200, {}, {}, {}};
  s.regions.push_back({"box", roundedBox(160, 136, 30, Rgba{200, 120, 230, 255}), 0, 0});
  for (Region& r : itemRegions(140)) s.regions.push_back(std::move(r));
  s.slots.push_back({"box", {"box"}, 0, 60});
  // Up to four items, placed as the box dialog's amounts are.
  const int at[4][2] = {{-110, 230}, {110, 230}, {0, 330}, {0, 150}};
  for (int i = 0; i < 4; ++i) s.slots.push_back({"item" + std::to_string(i + 1), kItems, at[i][0], at[i][1]});
  // The reward box widget.
  s.animations = {{"box_appear", 0.5, {}}, {"box_appear_open", 0.6, {}}, {"box_static", 0.3, {}},
                  {"box_appear_close", 0.5, {}}, {"box_jump", 0.6, {}}};
  for (int n = 1; n <= 3; ++n) s.animations.push_back({"box_open" + std::to_string(n), 1.f, {}});
  // The box dialog's three kinds of box, by item count, and the light of an open box.
  for (const char* kind : {"box_normal_open_", "gift_open_", "box_red_open_"})
    for (int n = 1; n <= 4; ++n) s.animations.push_back(opening(kind + std::to_string(n)));
  for (int n = 1; n <= 4; ++n) s.animations.push_back({"light_loop_" + std::to_string(n), 1.f, {}});
  // The daily first win's gift.
  s.animations.push_back(opening("box_daily_gift"));
  s.animations.push_back({"light_loop_daily_gift", 1.f, {}});
  return s;
}

Skeleton firstWinTitle() {
  Skeleton s{"spine/reward/first_win_title", 400, 110, {}, {}, {}};
  s.regions.push_back({"flag", roundedBox(400, 110, 30, Rgba{210, 70, 60, 255}), 0, 0});
  s.slots.push_back({"flag", {"flag"}, 0, 0});
  s.animations.push_back({"flag_2", 0.8, {}});
  return s;
}

Skeleton spinPointer() {
  Skeleton s{"spine/reward/spin_pointer", 60, 90, {}, {}, {}};
  s.regions.push_back({"pointer", downTriangle(60, 90, Rgba{230, 60, 50, 255}), 0, 0});
  s.slots.push_back({"pointer", {"pointer"}, 0, 0});
  s.animations.push_back({"spin_pointer", 0.4, {}});
  return s;
}

std::vector<Skeleton> skeletons() { return {box(), firstWinTitle(), spinPointer()}; }

}  // namespace

std::vector<std::pair<std::string, Picture>> rewardSkeletonPngs() {
  std::vector<std::pair<std::string, Picture>> out;
  for (const Skeleton& s : skeletons()) out.emplace_back(s.path + ".png", page(s));
  // 9-slice: the corners stay outside the middle at (38, 36) of size 2 x 2.
  out.emplace_back("common/btn_yellow_s_nor.png", roundedBox(80, 76, 30, Rgba{250, 200, 50, 255}));
  out.emplace_back("common/btn_green_s_nor.png", roundedBox(80, 76, 30, Rgba{60, 180, 90, 255}));
  return out;
}

std::vector<std::pair<std::string, Picture>> wheelKeyPngs() {
  return {{"turntable/luckyspin_draw_key_1.png", keyPicture(Rgba{240, 190, 60, 255})},
          {"turntable/luckyspin_draw_key_2.png", keyPicture(Rgba{255, 240, 170, 255})}};
}

std::vector<std::pair<std::string, std::string>> rewardSkeletonTexts() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Skeleton& s : skeletons()) {
    out.emplace_back(s.path + ".json", skeletonJson(s));
    out.emplace_back(s.path + ".atlas", atlasText(s));
  }
  out.emplace_back("particle/box_open_star.plist",
                   tools::particlePlist({"particle/box_open_star.plist", 24, 0.8f, 0.6f, 0.2f, 40, "common/img_light.png"}));
  return out;
}

}  // namespace ui_assets
