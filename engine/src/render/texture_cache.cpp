#include "engine/render/texture_cache.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/platform/file_system.h"
#include "engine/render/image.h"
#include "engine/scene/director.h"

namespace engine {

namespace {

TextureCache::AsyncMode g_defaultMode = TextureCache::AsyncMode::Threaded;

uint64_t currentFrame() {
  Director* d = Director::peekInstance();
  return d ? d->getTotalFrames() : 0;
}

}  // namespace

struct TextureCache::Request {
  std::string key;  // the full path; empty when the file is missing
  std::function<void(Texture2D*)> done;
  uint64_t frame = 0;  // the frame during or after which it was asked
  // Set by the loader under Loader::mutex; set at once for requests it has nothing to do for.
  bool ready = false;
  Image* image = nullptr;  // decoded on the loader thread (owned), or null
};

struct TextureCache::Loader {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<Request>> work;
  bool stop = false;
  std::thread thread;
  TextureCache* cache = nullptr;  // GL thread only; cleared when the cache goes
};

void TextureCache::setDefaultAsyncMode(AsyncMode mode) { g_defaultMode = mode; }
TextureCache::AsyncMode TextureCache::defaultAsyncMode() { return g_defaultMode; }

TextureCache::TextureCache() : mode_(g_defaultMode), loader_(std::make_shared<Loader>()) { loader_->cache = this; }

TextureCache::~TextureCache() {
  {
    std::lock_guard<std::mutex> lock(loader_->mutex);
    loader_->stop = true;
  }
  loader_->wake.notify_all();
  if (loader_->thread.joinable()) loader_->thread.join();
  loader_->cache = nullptr;
  for (auto& r : pending_)
    if (r->image) r->image->release();
  pending_.clear();
  removeAllTextures();
}

TextureCache* Director::getTextureCache() {
  if (!textureCache_) textureCache_ = std::make_shared<TextureCache>();
  return textureCache_.get();
}

std::string TextureCache::resolve(const std::string& name) {
  if (name.empty()) return "";
  FileSystem* files = FileSystem::getInstance();
  // Existence first: fullPath reports a missing file itself, and the callers here say it better.
  if (!files->fileExists(name)) return "";
  return files->fullPath(name);
}

Texture2D* TextureCache::insert(const std::string& key, const Image* image) {
  auto* t = new Texture2D();
  if (!t->initWithImage(image, keepPixels_)) {
    t->release();
    return nullptr;
  }
  t->path_ = key;
  textures_[key] = t;
  return t;
}

Texture2D* TextureCache::addImage(const std::string& path) {
  if (path.empty()) {
    log("[TextureCache] cannot load an image without a name");
    return nullptr;
  }
  std::string key = resolve(path);
  if (key.empty()) {
    log("[TextureCache] cannot load \"%s\": file not found", path.c_str());
    return nullptr;
  }
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  auto* image = new Image();
  Texture2D* t = image->initWithImageFile(key) ? insert(key, image) : nullptr;
  image->release();
  return t;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
  if (key.empty()) {
    log("[TextureCache] cannot cache an image without a key");
    return nullptr;
  }
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  return insert(key, image);
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> done) {
  auto r = std::make_shared<Request>();
  r->key = resolve(path);
  r->done = std::move(done);
  r->frame = currentFrame();
  bool queuedEarlier = std::any_of(pending_.begin(), pending_.end(),
                                   [&](const std::shared_ptr<Request>& p) { return p->key == r->key; });
  if (r->key.empty()) {
    log("[TextureCache] cannot load \"%s\": file not found", path.c_str());
    r->ready = true;
  } else if (textures_.count(r->key) || queuedEarlier || mode_ == AsyncMode::Deterministic) {
    // Answered from the cache, from the earlier request's texture, or decoded when answered.
    r->ready = true;
  }
  pending_.push_back(r);
  if (r->ready) {
    postPump();
    return;
  }
  startLoader();
  {
    std::lock_guard<std::mutex> lock(loader_->mutex);
    loader_->work.push_back(r);
  }
  loader_->wake.notify_one();
}

void TextureCache::startLoader() {
  if (loader_->thread.joinable()) return;
  Loader* loader = loader_.get();
  std::weak_ptr<Loader> weak = loader_;
  loader_->thread = std::thread([loader, weak] {
    for (;;) {
      std::shared_ptr<Request> r;
      {
        std::unique_lock<std::mutex> lock(loader->mutex);
        loader->wake.wait(lock, [&] { return loader->stop || !loader->work.empty(); });
        if (loader->stop) return;
        r = loader->work.front();
        loader->work.pop_front();
      }
      auto* image = new Image();
      if (!image->initWithImageFile(r->key)) {
        image->release();
        image = nullptr;
      }
      {
        std::lock_guard<std::mutex> lock(loader->mutex);
        r->image = image;
        r->ready = true;
      }
      MainThreadQueue::shared().post([weak] {
        auto l = weak.lock();
        if (l && l->cache) l->cache->pump();
      });
    }
  });
}

void TextureCache::postPump() {
  std::weak_ptr<Loader> weak = loader_;
  MainThreadQueue::shared().post([weak] {
    auto l = weak.lock();
    if (l && l->cache) l->cache->pump();
  });
}

void TextureCache::pump() {
  const uint64_t now = currentFrame();
  while (!pending_.empty()) {
    std::shared_ptr<Request> r = pending_.front();
    if (r->frame >= now) {
      // Asked during this frame: the answer comes in the next one (a function queued while the
      // queue drains waits for the next drain).
      postPump();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(loader_->mutex);
      if (!r->ready) return;  // the loader posts again when it is done
    }
    pending_.pop_front();
    Texture2D* t = nullptr;
    if (!r->key.empty()) {
      if (auto it = textures_.find(r->key); it != textures_.end()) {
        t = it->second;
      } else if (r->image) {
        t = insert(r->key, r->image);
      } else {
        // Deterministic mode, or a texture removed since the request was answered from it.
        auto* image = new Image();
        if (image->initWithImageFile(r->key)) t = insert(r->key, image);
        image->release();
      }
    }
    if (r->image) {
      r->image->release();
      r->image = nullptr;
    }
    // The callback may remove the texture from the cache; it stays alive for the call.
    RefPtr<Texture2D> hold(t);
    if (r->done) r->done(t);
  }
}

Texture2D* TextureCache::getTextureForKey(const std::string& keyOrPath) const {
  if (auto it = textures_.find(keyOrPath); it != textures_.end()) return it->second;
  std::string key = resolve(keyOrPath);
  if (key.empty()) return nullptr;
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second;
}

bool TextureCache::removeTexture(Texture2D* texture) {
  if (!texture) return false;
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second == texture) {
      textures_.erase(it);
      texture->release();
      return true;
    }
  }
  return false;
}

bool TextureCache::removeTextureForKey(const std::string& keyOrPath) {
  return removeTexture(getTextureForKey(keyOrPath));
}

size_t TextureCache::removeUnusedTextures() {
  size_t removed = 0;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second->refCount() == 1) {
      Texture2D* t = it->second;
      it = textures_.erase(it);
      t->release();
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

void TextureCache::removeAllTextures() {
  std::map<std::string, Texture2D*> old;
  std::swap(old, textures_);
  for (auto& [key, t] : old) t->release();
}

std::vector<std::string> TextureCache::keys() const {
  std::vector<std::string> out;
  out.reserve(textures_.size());
  for (const auto& [key, t] : textures_) out.push_back(key);
  return out;
}

void TextureCache::setAsyncMode(AsyncMode mode) { mode_ = mode; }

}  // namespace engine
