#pragma once
// The director's texture cache (Director::getTextureCache()). Textures are keyed by the full
// path of their file; every lookup and removal also takes a relative name and resolves it. The
// cache holds one reference to each texture; sprites and sprite frames hold their own, so a
// texture removed from the cache lives on while something still shows it, and refCount() tells
// how many holders there are.
//
// Background loads decode off the GL thread (on the loader thread, or in deterministic mode at
// the next frame on the GL thread) and answer on the GL thread through the main-thread queue, in
// request order and never before the frame after the request, a texture that is already cached
// included.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

class Image;

class TextureCache {
 public:
  enum class AsyncMode { Threaded, Deterministic };

  // The mode new caches start in: Threaded unless changed (the test harness picks
  // Deterministic).
  static void setDefaultAsyncMode(AsyncMode mode);
  static AsyncMode defaultAsyncMode();

  TextureCache();
  ~TextureCache();  // joins the loader; answers still pending are dropped
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The cached texture of the file, or a new one decoded now. Null, with one log line, when the
  // file is missing or cannot be decoded. The texture is owned by the cache (not autoreleased).
  Texture2D* addImage(const std::string& path);
  // Caches a texture made from a decoded image under the key as given. A key already cached
  // answers the texture it has.
  Texture2D* addImage(Image* image, const std::string& key);
  // `done` gets the texture, or null when the file is missing or cannot be decoded.
  void addImageAsync(const std::string& path, std::function<void(Texture2D*)> done);

  // By exact key first, then by the full path the name resolves to. Null when not cached.
  Texture2D* getTextureForKey(const std::string& keyOrPath) const;
  Texture2D* findTexture(const std::string& keyOrPath) const { return getTextureForKey(keyOrPath); }
  // Each answers whether something was removed; the cache's reference is released.
  bool removeTexture(Texture2D* texture);
  bool removeTextureForKey(const std::string& keyOrPath);
  bool removeTexture(const std::string& keyOrPath) { return removeTextureForKey(keyOrPath); }
  // Textures that nothing but the cache holds; answers how many went.
  size_t removeUnusedTextures();
  size_t removeUnused() { return removeUnusedTextures(); }
  void removeAllTextures();

  size_t count() const { return textures_.size(); }
  // Sorted.
  std::vector<std::string> keys() const;

  void setAsyncMode(AsyncMode mode);
  AsyncMode asyncMode() const { return mode_; }
  // Background loads requested and not answered yet.
  size_t pendingLoads() const { return pending_.size(); }

  // New textures keep a copy of their pixels (off by default).
  void setKeepPixels(bool keep) { keepPixels_ = keep; }
  bool keepsPixels() const { return keepPixels_; }

 private:
  struct Request;
  struct Loader;

  // The key a name is cached under: its full path, or "" when it names no file (no log).
  static std::string resolve(const std::string& name);
  Texture2D* insert(const std::string& key, const Image* image);
  void startLoader();
  void postPump();
  void pump();

  std::map<std::string, Texture2D*> textures_;  // each retained once
  AsyncMode mode_;
  bool keepPixels_ = false;
  std::deque<std::shared_ptr<Request>> pending_;  // GL thread only, request order
  std::shared_ptr<Loader> loader_;
};

}  // namespace engine
