#pragma once
// Sprite frames by name, filled from property-list sprite sheets (the four common formats: frame
// rectangle, offset, rotation flag and untrimmed size). A sheet's texture is the one its metadata
// names, next to the ".plist", else the ".png" of the plist's own name; it goes into the texture
// cache. The cache belongs to the director and goes with it.
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/base/ref.h"
#include "engine/render/sprite_frame.h"

namespace engine {

class SpriteFrameCache {
 public:
  // The director's cache.
  static SpriteFrameCache* getInstance();

  SpriteFrameCache();
  ~SpriteFrameCache();
  SpriteFrameCache(const SpriteFrameCache&) = delete;
  SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

  // Adds every frame of the sheet; a frame name already known is taken over by this sheet. A
  // sheet already loaded adds nothing again. A missing or unreadable sheet or texture adds no
  // frames, logs one line and answers false.
  bool addSpriteFramesWithFile(const std::string& plist);
  // With the texture file given instead of the one the sheet names.
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  // Removes exactly the frames this sheet added (and still owns); its texture stays in the
  // texture cache. A sheet that is not loaded changes nothing.
  void removeSpriteFramesFromFile(const std::string& plist);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

  // Null when no frame has that name (no log: callers fall back to a file of that name).
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  // The frame takes the name when it has none yet.
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  void removeSpriteFrameByName(const std::string& name);
  size_t frameCount() const { return frames_.size(); }

  // Shorter names for the same operations.
  bool addSheet(const std::string& plist) { return addSpriteFramesWithFile(plist); }
  bool addSheet(const std::string& plist, const std::string& textureFile) {
    return addSpriteFramesWithFile(plist, textureFile);
  }
  void removeSheet(const std::string& plist) { removeSpriteFramesFromFile(plist); }
  bool isSheetLoaded(const std::string& plist) const { return isSpriteFramesWithFileLoaded(plist); }
  SpriteFrame* findFrame(const std::string& name) const { return getSpriteFrameByName(name); }
  void addFrame(SpriteFrame* frame, const std::string& name) { addSpriteFrame(frame, name); }
  void removeFrame(const std::string& name) { removeSpriteFrameByName(name); }

 private:
  struct Entry {
    RefPtr<SpriteFrame> frame;
    std::string sheet;  // the full path of the sheet that added it; empty when added by hand
  };

  bool addSheetFrames(const std::string& plist, const std::string* textureFile);
  // The key a loaded sheet is kept under, or "" when it is not loaded.
  std::string loadedKey(const std::string& plist) const;

  std::unordered_map<std::string, Entry> frames_;
  std::map<std::string, std::string> sheets_;  // full path -> the name it was added by
};

}  // namespace engine
