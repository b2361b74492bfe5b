#include "game/skins/skin.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "game/skins/skin_manager.h"

using nlohmann::json;

namespace {

engine::TextureCache* textures() { return engine::Director::getInstance()->getTextureCache(); }
engine::SpriteFrameCache* frames() { return engine::Director::getInstance()->getSpriteFrameCache(); }

// The tile skins in catalogue order: the sheet and its look-alike groups, one group per ';'
// with members "a" or ranges "a-b" separated by ','. Null groups are stored as JSON null.
struct TileSkinRow {
  const char* path;
  const char* groups;
};

constexpr TileSkinRow kTileSkinRows[] = {
    {"res/tiles/01_cake", "1-11;12-14;15-18;19;20-24;25-32"},
    {"res/tiles/02_fruit", "1-7;8-11;12,14,19-20;13,15-18,21-23;24-30;31-32"},
    {"res/tiles/03_flower", "1-4;5-6,12;7-11;13-18;19-24;25-28;29;30-32"},
    {"res/tiles/04_sport", "1-4,9;5-7,10-11;8;12,27-29;15-16;13,17,19,22,24;14,18,20-21,23;25-26;30-32"},
    {"res/tiles/05_car", "1-5,20;6-9;10-13;14-19;21-23;24-26,30-32;27-29"},
    {"res/tiles/06_furniture", "1-2;3-9;10-12,15;13-14,16;17-18;19-23;24;25-30;31-32"},
    {"res/tiles/07_shoes", "1-6;7-9,11,13,15,25-27;12,14,23;16,18;17,19,22;20-21,23;28-29;24,30-32"},
    {"res/tiles/08_suits", "1-6,8;7,9-13;14-16;17-18;19-20;21-23;24-27;28-32"},
    {"res/tiles/09_music", "1-3,5,30;4,6,21-22;7,31;8,24;10-11,16;12,14;9,18,28;13,17,19-20,23,25,29;15;26;27;32"},
    {"res/tiles/10_vintage", nullptr},
    {"res/tiles/11_tools", "1,5,10,12,14-15,23-24;17-18,25-26;7,21,29"},
    {"res/tiles/12_sea", "1-6;7,9-12;13-15;8,16;17-18;19-20;21,26-29;22-25,30-32"},
    {"res/tiles/13_butterfly", "1,3-6,8,15;2,7,10-11;9,12-14;16,21-22;17-19;20,27-28;23-25,31;26,29-30,32"},
    {"res/tiles/14_japan", nullptr},
    {"res/tiles/15_cosmetic", "1-3;4-6;7-15;16-19;20-22;23-27;28-29,31;30,32"},
    {"res/tiles/16_universe", "1-6;7-13;14-17;18-19;20;21-24;25-29;30-32"},
    {"res/tiles/17_halloween", "1-6;7-12,17;13-16;18;19-29;30-32"},
    {"res/tiles/18_poker", "1-10,21-22;11-20,23-24"},
    {"res/tiles/19_birds", "1-3;4-7;8-9;10-12;13-18;19-20;21-24;25-30;31-32"},
    {"res/tiles/20_christmas", "1-14;15;16-20;21-24;25-31;32"},
    {"res/tiles/21_socks", "1-2;3-6;7-11;12;13-17;18-22;23-29;30-31;32"},
    {"res/tiles/22_umbrella", "1-2;3-5;6-9;10-14,24;15-20;21-23,25-27;28;29;30-32"},
    {"res/tiles/23_cup", "1-4;5-10;11-17;18-22;23-27;28-29;30;31-32"},
    {"res/tiles/24_bag", "1,7;2-6;8-14;15-16,19-20;17-18,21-24;25-27;28-32"},
    {"res/tiles/25_fish", "1-16;17-32"},
    {"res/tiles/26_toy", "1-16;17-32"},
    {"res/tiles/27_summer", "1-16;17-32"},
    {"res/tiles/28_jewelry", "1-16;17-32"},
    {"res/tiles/29_emoji", "1-16;17-32"},
    {"res/tiles/30_outdoor", "1-16;17-32"},
    {"res/tiles/31_animals", "1-16;17-32"},
};

constexpr int kFacesPerSheet = 32;

// "1-3,5;7" -> [[1,2,3,5],[7]]. The texts are the program's own constants.
json expandGroups(const char* text) {
  if (!text) return nullptr;
  json groups = json::array();
  json group = json::array();
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    const long first = std::strtol(p, &end, 10);
    long last = first;
    p = end;
    if (*p == '-') {
      last = std::strtol(p + 1, &end, 10);
      p = end;
    }
    for (long face = first; face <= last; ++face) group.push_back(static_cast<int>(face));
    if (*p == ';') {
      groups.push_back(std::move(group));
      group = json::array();
    }
    if (*p) ++p;
  }
  groups.push_back(std::move(group));
  return groups;
}

// The library casts a floating-point number to int without a range test; a number that does
// not fit is taken as a failed conversion instead.
bool numbersFitInt(const json& value) {
  if (value.is_number_float()) {
    const double d = value.get<double>();
    return std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0;
  }
  if (value.is_number_unsigned()) return value.get<uint64_t>() <= 2147483647u;
  if (value.is_number_integer()) {
    const int64_t i = value.get<int64_t>();
    return i >= INT32_MIN && i <= INT32_MAX;
  }
  if (value.is_array())
    for (const json& e : value)
      if (!numbersFitInt(e)) return false;
  return true;
}

template <class T>
void convertOrKeep(const json& j, const char* key, T& field) {
  auto it = j.find(key);
  if (it == j.end() || !numbersFitInt(*it)) return;
  try {
    T value = it->template get<T>();
    field = std::move(value);
  } catch (const json::exception&) {
    // A value of the wrong kind keeps the field as it was.
  }
}

template <class Record>
std::vector<Record> convertArray(const json& array) {
  std::vector<Record> out;
  for (const json& entry : array) {
    Record record;
    from_json(entry, record);
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace

// ---- GameSkin

bool GameSkin::isActive() const { return SkinManager::shared()->getActiveGameSkin() == this; }

void GameSkin::apply() const { SkinManager::shared()->setActive(this); }

void GameSkin::loadRes() const { textures()->addImage(path + "bg.png"); }

void GameSkin::unloadRes() const { textures()->removeTextureForKey(path + "bg.png"); }

// ---- TileSkin

bool TileSkin::isActive() const { return SkinManager::shared()->getActiveTileSkin() == this; }

void TileSkin::apply() const { SkinManager::shared()->setActive(this); }

std::string TileSkin::getTileRes(int n) const {
  char name[32];
  std::snprintf(name, sizeof name, "tile/img_%d.png", n);
  return name;
}

void TileSkin::loadRes() const { frames()->addSpriteFramesWithFile(sheet()); }

void TileSkin::unloadRes() const {
  frames()->removeSpriteFramesFromFile(sheet());
  textures()->removeTextureForKey(texture());
}

// ---- JSON

void from_json(const json& j, GameSkin& skin) {
  if (!j.is_object()) return;
  auto it = j.find("path");
  if (it != j.end() && it->is_string()) skin.path = it->get<std::string>();
}

void from_json(const json& j, TileSkin& skin) {
  if (!j.is_object()) return;
  convertOrKeep(j, "tileCount", skin.tileCount);
  auto it = j.find("path");
  if (it != j.end() && it->is_string()) skin.path = it->get<std::string>();
  convertOrKeep(j, "groups", skin.groups);
}

const json& gameSkinCatalogueJson() {
  static const json catalogue = json::array({{{"path", "skin/0/"}}});
  return catalogue;
}

const json& tileSkinCatalogueJson() {
  static const json catalogue = [] {
    json out = json::array();
    for (const TileSkinRow& row : kTileSkinRows)
      out.push_back({{"tileCount", kFacesPerSheet}, {"path", row.path}, {"groups", expandGroups(row.groups)}});
    return out;
  }();
  return catalogue;
}

std::vector<GameSkin> makeGameSkinCatalogue() { return convertArray<GameSkin>(gameSkinCatalogueJson()); }

std::vector<TileSkin> makeTileSkinCatalogue() { return convertArray<TileSkin>(tileSkinCatalogueJson()); }
