#include "engine/render/sprite_frame_cache.h"

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/plist.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "sprite_sheet.h"

namespace engine {

namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string withoutExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

}  // namespace

SpriteFrameCache* Director::getSpriteFrameCache() {
  if (!spriteFrameCache_) spriteFrameCache_ = std::make_shared<SpriteFrameCache>();
  return spriteFrameCache_.get();
}

SpriteFrameCache* SpriteFrameCache::getInstance() { return Director::getInstance()->getSpriteFrameCache(); }

SpriteFrameCache::SpriteFrameCache() = default;
SpriteFrameCache::~SpriteFrameCache() = default;

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addSheetFrames(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
  return addSheetFrames(plist, &textureFile);
}

bool SpriteFrameCache::addSheetFrames(const std::string& plist, const std::string* textureFile) {
  FileSystem* files = FileSystem::getInstance();
  if (plist.empty() || !files->fileExists(plist)) {
    log("[SpriteFrameCache] cannot load the sheet \"%s\": file not found", plist.c_str());
    return false;
  }
  std::string key = files->fullPath(plist);
  if (sheets_.count(key)) return true;

  nlohmann::json root = plist::readFile(key);
  if (root.is_null()) {
    // The reader has said why, unless there was nothing to read.
    if (files->fileSize(key) == 0) log("[SpriteFrameCache] cannot load the sheet \"%s\": the file is empty", plist.c_str());
    return false;
  }
  detail::SheetData sheet;
  if (!detail::parseSpriteSheet(root, sheet)) {
    log("[SpriteFrameCache] \"%s\" is not a sprite sheet: %s", plist.c_str(), sheet.error.c_str());
    return false;
  }

  // The texture: as given; else the metadata's name next to the plist; else the plist's own
  // name with ".png".
  std::string texturePath;
  if (textureFile) {
    texturePath = *textureFile;
  } else {
    std::string fallback = withoutExtension(plist) + ".png";
    texturePath = fallback;
    if (!sheet.textureFileName.empty()) {
      std::string named = sheet.textureFileName[0] == '/' ? sheet.textureFileName : folderOf(plist) + sheet.textureFileName;
      if (files->fileExists(named) || !files->fileExists(fallback)) texturePath = named;
    }
  }
  if (texturePath.empty() || !files->fileExists(texturePath)) {
    log("[SpriteFrameCache] no frames added from \"%s\": its texture \"%s\" is not found", plist.c_str(),
        texturePath.c_str());
    return false;
  }
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texturePath);
  if (!texture) {
    log("[SpriteFrameCache] no frames added from \"%s\": its texture cannot be loaded", plist.c_str());
    return false;
  }

  if (!sheet.skipped.empty())
    log("[SpriteFrameCache] \"%s\": %zu entries are not readable frames and were left out (first: \"%s\")",
        plist.c_str(), sheet.skipped.size(), sheet.skipped.front().c_str());
  for (const auto& f : sheet.frames) {
    SpriteFrame* frame = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.originalSize);
    frame->name_ = f.name;
    frames_[f.name] = Entry{frame, key};
    for (const auto& alias : f.aliases) frames_[alias] = Entry{frame, key};
  }
  sheets_[key] = plist;
  return true;
}

std::string SpriteFrameCache::loadedKey(const std::string& plist) const {
  FileSystem* files = FileSystem::getInstance();
  if (files->fileExists(plist)) {
    std::string key = files->fullPath(plist);
    if (sheets_.count(key)) return key;
  }
  // The file may have gone since it was loaded: the name it was added by still finds it.
  for (const auto& [key, name] : sheets_)
    if (name == plist || key == plist) return key;
  return "";
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  std::string key = loadedKey(plist);
  if (key.empty()) return;
  for (auto it = frames_.begin(); it != frames_.end();) {
    if (it->second.sheet == key)
      it = frames_.erase(it);
    else
      ++it;
  }
  sheets_.erase(key);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const { return !loadedKey(plist).empty(); }

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second.frame.get();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (!frame || name.empty()) {
    log("[SpriteFrameCache] a sprite frame needs a frame and a name; ignored");
    return;
  }
  if (frame->name_.empty()) frame->name_ = name;
  frames_[name] = Entry{frame, ""};
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

}  // namespace engine
