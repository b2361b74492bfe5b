#include "game/play/tile_decor_manager.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "game/skins/skin_manager.h"

namespace {

const TileSkin* activeSkin() { return SkinManager::shared()->getActiveTileSkin(); }

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

bool inAnyGroup(const TileSkin& skin, int face) {
  for (const auto& group : skin.groups)
    if (contains(group, face)) return true;
  return false;
}

// The forward exchange shuffle over the minimal standard generator started from seed.
template <class T>
void shuffleWith(std::vector<T>& v, uint32_t seed) {
  std::minstd_rand m(seed);
  const int n = static_cast<int>(v.size());
  for (int i = 0; i + 1 < n; ++i) {
    const int d = std::uniform_int_distribution<int>(0, n - 1 - i)(m);
    if (d != 0) std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(i + d)]);
  }
}

}  // namespace

TileDecorManager* TileDecorManager::shared() {
  static TileDecorManager manager;
  return &manager;
}

std::string TileDecorManager::getTileRes(int type) const {
  if (type < 0) return "game/barrier.png";
  return activeSkin()->getTileRes(type);
}

std::string TileDecorManager::getTileBg() const { return activeSkin()->getTileBg(); }

std::vector<int> TileDecorManager::randomDecors(int n, RandomSource& rng) const {
  return randomDecors(activeSkin(), n, rng);
}

std::vector<int> TileDecorManager::randomDecors(const TileSkin* skin, int n, RandomSource& rng) const {
  const int coin = rng.between(0, 1);
  const int faces = skin ? skin->getTileCount() : 0;
  std::vector<int> out;
  if (faces < 1) return out;
  n = std::clamp(n, 1, faces);
  const int first = coin == 1 ? faces - n + 1 : 1;
  for (int face = first; face < first + n; ++face) out.push_back(face);
  return out;
}

std::vector<int> TileDecorManager::randomDecorsWithGroup(const TileSkin* skin, int n, RandomSource& rng) const {
  std::vector<int> out;
  if (!skin) return out;
  const int faces = skin->getTileCount();
  // Every group is shuffled with the same draws, and so is their order.
  const auto seed = static_cast<uint32_t>(rng.between(1, 2147483646));
  if (skin->groups.empty()) {
    std::vector<int> all;
    for (int face = 1; face <= faces; ++face) all.push_back(face);
    rng.shuffle(all);
    if (n > 0) all.resize(std::min(all.size(), static_cast<size_t>(n)));
    else all.clear();
    return all;
  }
  std::vector<std::vector<int>> groups = skin->groups;
  for (int face = 1; face <= faces; ++face)
    if (!inAnyGroup(*skin, face)) groups.push_back({face});
  for (auto& group : groups)
    if (group.size() >= 2) shuffleWith(group, seed);
  shuffleWith(groups, seed);
  if (n <= 0) return out;
  for (int pass = 0; pass <= faces && static_cast<int>(out.size()) < n; ++pass)
    for (const auto& group : groups) {
      if (static_cast<int>(out.size()) >= n) break;
      if (pass < static_cast<int>(group.size())) out.push_back(group[static_cast<size_t>(pass)]);
    }
  return out;
}

bool TileDecorManager::isInGroup(int face) const { return inAnyGroup(*activeSkin(), face); }
