#include "app/resource_manager.h"

#include "engine/base/log.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"

ResourceManager* ResourceManager::shared() {
  static ResourceManager* instance = new ResourceManager();
  return instance;
}

void ResourceManager::requestResource(const std::string& name) {
  auto it = counts_.find(name);
  if (it != counts_.end() && it->second > 0) {
    ++it->second;
    return;
  }
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name + ".plist");
  engine::Director::getInstance()->getTextureCache()->addImage(name + ".png");
  counts_[name] = 1;
}

void ResourceManager::releaseResource(const std::string& name) {
  auto it = counts_.find(name);
  if (it == counts_.end()) {
    // Unloading here could pull a sheet from under whoever loaded it outside the count.
    engine::log("[ResourceManager] release of sheet %s that was not requested; ignored", name.c_str());
    return;
  }
  if (--it->second >= 1) return;
  counts_.erase(it);
  engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(name + ".plist");
  engine::Director::getInstance()->getTextureCache()->removeTextureForKey(name + ".png");
}

void ResourceManager::requestResources(const std::vector<std::string>& names) {
  for (const auto& name : names) requestResource(name);
}

void ResourceManager::releaseResources(const std::vector<std::string>& names) {
  for (const auto& name : names) releaseResource(name);
}
