#include "game/skins/skin_manager.h"

#include <algorithm>

#include "app/settings.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"

const std::vector<std::pair<int, int>> kTileSkinWeights = {
    {0, 3},  {28, 2}, {1, 3},  {30, 1}, {2, 2},  {22, 2}, {3, 4},  {25, 1}, {4, 3},  {5, 3},  {6, 2},
    {24, 1}, {30, 1}, {7, 2},  {24, 1}, {8, 2},  {27, 1}, {24, 1}, {9, 3},  {29, 1}, {22, 1}, {10, 4},
    {26, 1}, {30, 1}, {11, 4}, {12, 3}, {24, 1}, {27, 1}, {13, 4}, {30, 1}, {14, 3}, {29, 1}, {30, 1},
    {15, 3}, {25, 1}, {2, 1},  {7, 1},  {27, 1}, {6, 2},  {17, 3}, {26, 2}, {18, 4}, {25, 1}, {29, 1},
    {8, 1},  {26, 1}, {25, 1}, {28, 1}, {20, 4}, {23, 1}, {28, 1}, {21, 3}, {23, 2},
};

SkinManager* SkinManager::shared() {
  static SkinManager* manager = new SkinManager();
  return manager;
}

SkinManager::SkinManager() { loadSkins(); }

void SkinManager::loadSkins() {
  gameSkins_ = makeGameSkinCatalogue();
  tileSkins_ = makeTileSkinCatalogue();
  int g = Settings::getInt(Settings::kGameSkin, 0);
  int t = Settings::getInt(Settings::kTileSkin, 0);
  if (g < 0 || g >= static_cast<int>(gameSkins_.size())) g = 0;
  if (t < 0 || t >= static_cast<int>(tileSkins_.size())) t = 0;
  // Both choices are written back, corrected, at every start.
  setActive(&gameSkins_[static_cast<size_t>(g)]);
  setActive(&tileSkins_[static_cast<size_t>(t)]);
}

template <class Fn>
void SkinManager::tellListeners(Fn fn) {
  const std::vector<SkinListener*> told = listeners_;
  for (SkinListener* listener : told) {
    // One that left during an earlier call may be gone already.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    fn(listener);
  }
}

void SkinManager::setActive(const GameSkin* skin) {
  if (skin == activeGameSkin_) return;
  const auto it = std::find_if(gameSkins_.begin(), gameSkins_.end(), [&](const GameSkin& s) { return &s == skin; });
  if (it == gameSkins_.end()) return;
  Settings::set(Settings::kGameSkin, static_cast<int>(it - gameSkins_.begin()));
  if (activeGameSkin_) activeGameSkin_->unloadRes();
  activeGameSkin_ = skin;
  skin->loadRes();
  tellListeners([](SkinListener* l) { l->onSkinChanged(); });
}

void SkinManager::setActive(const TileSkin* skin) {
  if (skin == activeTileSkin_) return;
  const int index = getIndex(skin);
  if (index < 0) return;
  if (activeTileSkin_) activeTileSkin_->unloadRes();
  engine::Director::getInstance()->getSpriteFrameCache()->addSpriteFramesWithFile(skin->sheet());
  Settings::set(Settings::kTileSkin, index);
  activeTileSkin_ = skin;
  tellListeners([](SkinListener* l) { l->onTileChanged(); });
}

int SkinManager::getIndex(const TileSkin* skin) const {
  for (size_t i = 0; i < tileSkins_.size(); ++i)
    if (&tileSkins_[i] == skin) return static_cast<int>(i);
  return -1;
}

const TileSkin* SkinManager::randomTileSkin(int n) const {
  int total = 0;
  for (const auto& pair : kTileSkinWeights) total += pair.second;
  int c = n % total;
  for (const auto& [index, weight] : kTileSkinWeights) {
    if (c < weight) {
      if (index < 0 || index >= static_cast<int>(tileSkins_.size())) break;
      return &tileSkins_[static_cast<size_t>(index)];
    }
    c -= weight;
  }
  return &tileSkins_.front();
}

void SkinManager::addListener(SkinListener* listener) { listeners_.push_back(listener); }

void SkinManager::removeListener(SkinListener* listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}
