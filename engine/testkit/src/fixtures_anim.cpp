#include "engine/test/fixtures_anim.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/platform/file_system.h"

namespace engine::test::fixtures {

namespace {

using json = nlohmann::ordered_json;

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace

SkeletonFiles skeleton(const std::vector<AnimationSpec>& animations, const std::vector<SlotSpec>& slots,
                       const std::vector<SkinSpec>& skins, SkinLayout layout, const std::string& pageImage) {
  json root;
  root["skeleton"] = {{"images", "./"}};
  root["bones"] = json::array({{{"name", "root"}}});

  json slotList = json::array();
  std::vector<std::string> regions;
  std::set<std::string> seen;
  auto region = [&](const std::string& name) {
    if (!name.empty() && seen.insert(name).second) regions.push_back(name);
  };
  for (const auto& s : slots) {
    json slot = {{"name", s.name}, {"bone", "root"}};
    if (!s.attachment.empty()) slot["attachment"] = s.attachment;
    slotList.push_back(slot);
    region(s.attachment);
  }
  root["slots"] = slotList;

  std::vector<SkinSpec> allSkins = skins;
  if (allSkins.empty()) {
    SkinSpec def{"default", {}};
    for (const auto& s : slots)
      if (!s.attachment.empty()) def.attachments.push_back({s.name, {s.attachment}});
    allSkins.push_back(def);
  }
  json skinsJson = layout == SkinLayout::Array ? json::array() : json::object();
  for (const auto& skin : allSkins) {
    json bySlot = json::object();
    for (const auto& [slot, names] : skin.attachments) {
      json atts = json::object();
      for (const auto& n : names) {
        atts[n] = {{"width", 8}, {"height", 8}};
        region(n);
      }
      bySlot[slot] = atts;
    }
    if (layout == SkinLayout::Array)
      skinsJson.push_back({{"name", skin.name}, {"attachments", bySlot}});
    else
      skinsJson[skin.name] = bySlot;
  }
  root["skins"] = skinsJson;

  json events = json::object();
  json anims = json::object();
  for (const auto& a : animations) {
    json anim = json::object();
    json keys = json::array({{{"time", 0}, {"angle", 0}}});
    if (a.duration > 0) keys.push_back({{"time", a.duration}, {"angle", 90}});
    anim["bones"] = {{"root", {{"rotate", keys}}}};
    if (!a.events.empty()) {
      json timeline = json::array();
      for (const auto& e : a.events) {
        json key = {{"time", e.time}, {"name", e.name}};
        if (!events.contains(e.name)) {
          events[e.name] = {{"int", e.intValue}, {"float", e.floatValue}, {"string", e.stringValue}};
        } else {
          key["int"] = e.intValue;
          key["float"] = e.floatValue;
          key["string"] = e.stringValue;
        }
        timeline.push_back(key);
      }
      anim["events"] = timeline;
    }
    anims[a.name] = anim;
  }
  root["events"] = events;
  root["animations"] = anims;

  std::string atlas = "\n" + pageImage + "\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
  for (const auto& r : regions)
    atlas += r + "\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";
  return {root.dump(2), atlas};
}

void virtualSkeleton(const std::string& basePath, const SkeletonFiles& files) {
  virtualFile(basePath + ".json", files.json);
  virtualFile(basePath + ".atlas", files.atlas);
}

std::string particle(float duration, float life, float lifeVar, int maxParticles, const std::string& textureFile) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  auto real = [&](const char* key, double v) {
    s += std::string("  <key>") + key + "</key><real>" + number(v) + "</real>\n";
  };
  s += "  <key>maxParticles</key><integer>" + std::to_string(maxParticles) + "</integer>\n";
  real("duration", duration);
  real("particleLifespan", life);
  real("particleLifespanVariance", lifeVar);
  real("angle", 90);
  real("speed", 100);
  s += "  <key>emitterType</key><integer>0</integer>\n";
  s += "  <key>textureFileName</key><string>" + textureFile + "</string>\n";
  s += "</dict>\n</plist>\n";
  return s;
}

Data zip(const std::vector<std::pair<std::string, Data>>& entries) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "fixture-zip-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    ADD_FAILURE() << "cannot make a temporary file for a zip fixture";
    return {};
  }
  close(fd);
  const std::string path = name.data();
  bool ok = false;
  if (zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {
    ok = true;
    for (const auto& [entry, bytes] : entries) {
      zip_fileinfo info{};
      ok = ok &&
           zipOpenNewFileInZip64(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
           zipWriteInFileInZip(zf, bytes.bytes(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
           zipCloseFileInZip(zf) == ZIP_OK;
    }
    ok = zipClose(zf, nullptr) == ZIP_OK && ok;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ec;
  fs::remove(path, ec);
  if (!ok) {
    ADD_FAILURE() << "minizip could not write the zip fixture";
    return {};
  }
  return Data(std::move(out));
}


}  // namespace engine::test::fixtures
