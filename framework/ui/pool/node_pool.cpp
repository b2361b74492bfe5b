/*
 * Hands out reusable nodes from pools keyed by their first source file, and makes a new node when
 * none in the pool is free. CacheBase does the searching, growing and clearing; the concrete
 * engines decide how a node is made, when it is free and what is restored on reuse. ZorvaCache
 * routes each call by type through a static map to the engines inside its singleton, so the
 * singleton must exist before a lookup can succeed. Being in use is not recorded anywhere: a node
 * counts as taken only once it has a parent. ParticleCache keeps a separate engine of its own.
 */
#include "framework/ui/pool/node_pool.h"

#include "framework/services/util/nodes.h"
#include "framework/ui/widgets/external_calls.h"
#include "framework/ui/widgets/spine_animation.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"

namespace zorva {

namespace {

SpineAnimationCache::Maker& spineMaker() {
  // Shared by every SpineAnimationCache. A change affects only nodes made afterwards; those
  // already pooled stay.
  static SpineAnimationCache::Maker maker;
  return maker;
}

}  // namespace

// ---------------------------------------------------------------- CacheBase

engine::Node* CacheBase::get(const PoolSources& sources) {
  if (sources.empty()) {
    engine::log("[Pool] a node was asked for without a source file");
    return nullptr;
  }
  const std::string& key = sources[0];
  // Noted before preload, which may create the pool, so that a first request that fails is not
  // tried a second time below.
  const bool existed = hasPool(key);
  if (!existed) preload(sources, batchSize_);
  engine::Node* node = firstFree(key);
  // Every node in use: one more batch. (A pool just made has nothing in use, and a pool that
  // could not be made will not be made by asking twice.)
  if (!node && existed) {
    // If A and B are both on show, firstFree finds nothing, a batch of one adds C, and the second
    // search returns C.
    preload(sources, batchSize_);
    node = firstFree(key);
  }
  if (!node) return nullptr;
  // Runs for newly made nodes as well as reused ones.
  resetNodeStates(node);
  return node;
}

void CacheBase::resetNodeStates(engine::Node* node) {
  if (resetCallback_) resetCallback_(node);
}

void CacheBase::preload(const PoolSources& sources, int count) {
  if (sources.empty()) return;
  const std::string& key = sources[0];
  // Creates the entry if it is missing. The check at the end removes it again when nothing was
  // added, as with a count of 0 or a first node that fails, so hasPool is true only for pools with
  // nodes.
  engine::RefVector<engine::Node>& pool = pools_[key];
  for (int i = 0; i < count; ++i) {
    engine::Node* node = create(sources);
    if (!node) {
      // The same files fail the same way again; one line is enough.
      engine::log("[Pool] cannot make a node from \"%s\"", key.c_str());
      break;
    }
    // The pool takes its own reference here, which keeps the autoreleased node alive.
    pool.pushBack(node);
  }
  if (pool.empty()) pools_.erase(key);
}

size_t CacheBase::poolSize(const std::string& key) const {
  auto it = pools_.find(key);
  return it == pools_.end() ? 0 : it->second.size();
}

void CacheBase::releasePools() {
  // Moved out first, so a node whose destruction reaches back into the pools finds them gone.
  auto old = std::move(pools_);
  // A moved-from map has no guaranteed content, so it is emptied explicitly before the nodes are
  // released.
  pools_.clear();
  old.clear();
}

void CacheBase::releasePool(const std::string& key) {
  auto it = pools_.find(key);
  if (it == pools_.end()) return;
  // The nodes are moved out before the entry is erased, so the pool is already gone from the map
  // when they are released.
  engine::RefVector<engine::Node> old = std::move(it->second);
  pools_.erase(it);
  old.clear();
}

engine::Node* CacheBase::firstFree(const std::string& key) {
  auto it = pools_.find(key);
  if (it == pools_.end()) return nullptr;
  // Searches in the order of creation. Nothing marks the result as taken, so two gets without
  // adding the first node to a parent in between return the same node.
  for (engine::Node* node : it->second)
    if (isObjectValid(node)) return node;
  return nullptr;
}

// ---------------------------------------------------------------- engines

engine::Node* ParticleCacheImpl::get(const PoolSources& sources) {
  engine::Node* node = CacheBase::get(sources);
  // Restarts the emission after the reset callback has run. The cast holds because this engine's
  // create makes only particle systems.
  if (node) static_cast<engine::ParticleSystem*>(node)->resetSystem();
  return node;
}

engine::Node* ParticleCacheImpl::create(const PoolSources& sources) {
  if (sources.empty()) return nullptr;
  return engine::ParticleSystem::create(sources[0]);
}

bool ParticleCacheImpl::isObjectValid(engine::Node* node) { return node->getParent() == nullptr; }

void SpineAnimationCache::setMaker(Maker maker) { spineMaker() = std::move(maker); }

engine::Node* SpineAnimationCache::get(const PoolSources& sources) {
  engine::Node* node = CacheBase::get(sources);
  if (node) {
    // Applied after the reset callback, so a rotation or opacity set there is overwritten. Other
    // properties, such as scale, are left to the callback.
    node->setRotation(0);
    node->setOpacity(255);
  }
  return node;
}

engine::Node* SpineAnimationCache::create(const PoolSources& sources) {
  if (sources.empty()) return nullptr;
  // The atlas matters only when a node is made. The pool is keyed by the skeleton file alone, so a
  // request with another atlas can receive a node made with the earlier one.
  const std::string atlas = sources.size() > 1 ? sources[1] : std::string();
  if (const Maker& maker = spineMaker()) return maker(sources[0], atlas);
  return ext::makeNode<SpineAnimation>(nullptr, sources[0], atlas);
}

bool SpineAnimationCache::isObjectValid(engine::Node* node) { return node->getParent() == nullptr; }

engine::Node* SpriteCache::create(const PoolSources& sources) {
  if (sources.empty()) return nullptr;
  return makeSpriteFromImage(sources[0]);
}

bool SpriteCache::isObjectValid(engine::Node* node) { return node->getParent() == nullptr; }

// ---------------------------------------------------------------- ZorvaCache

ZorvaCache* ZorvaCache::_zorvaCache = nullptr;
std::unordered_map<int, CacheBase*> ZorvaCache::_cacheEngineBuckets;

ZorvaCache::ZorvaCache() {
  // The map stores addresses of members, which stay valid because the singleton is never freed.
  _cacheEngineBuckets[kParticle] = &particles_;
  _cacheEngineBuckets[kSpineAnimation] = &spineAnimations_;
  _cacheEngineBuckets[kSprite] = &sprites_;
}

ZorvaCache* ZorvaCache::shared() {
  // Made without a lock, which relies on all calls coming from the GL thread.
  if (!_zorvaCache) _zorvaCache = new ZorvaCache();
  return _zorvaCache;
}

CacheBase* ZorvaCache::engineOf(int type) {
  // Uses find, not the index operator: that would insert a null engine for an unknown type, and
  // clearAllCachedObjects would then call through it.
  auto it = _cacheEngineBuckets.find(type);
  return it == _cacheEngineBuckets.end() ? nullptr : it->second;
}

CacheBase* ZorvaCache::getCacheEngine(int type) { return engineOf(type); }

engine::Node* ZorvaCache::getParticle(const std::string& file) {
  // Calling shared() first fills the engine map that getCachedObject looks in.
  return shared()->getCachedObject({file}, kParticle);
}

engine::Node* ZorvaCache::getSprite(const std::string& file) {
  return shared()->getCachedObject({file}, kSprite);
}

engine::Node* ZorvaCache::getSpineAnimation(const std::string& skeletonFile, const std::string& atlasFile) {
  return shared()->getCachedObject({skeletonFile, atlasFile}, kSpineAnimation);
}

engine::Node* ZorvaCache::getCachedObject(const PoolSources& sources, Type type) {
  CacheBase* engine = engineOf(type);
  return engine ? engine->get(sources) : nullptr;
}

void ZorvaCache::preloadParticle(const std::string& file, int count) {
  shared()->preloadCachedObject({file}, kParticle, count);
}

void ZorvaCache::preloadSpineAnimation(const std::string& skeletonFile, int count) {
  // The nodes land in the skeleton file's pool, where getSpineAnimation finds them whatever atlas
  // it is given.
  shared()->preloadCachedObject({skeletonFile, std::string()}, kSpineAnimation, count);
}

void ZorvaCache::preload(const PoolSources& sources, Type type, int count) {
  shared()->preloadCachedObject(sources, type, count);
}

void ZorvaCache::preloadCachedObject(const PoolSources& sources, Type type, int count) {
  if (CacheBase* engine = engineOf(type)) engine->preload(sources, count);
}

void ZorvaCache::clearAll() {
  shared();
  clearAllCachedObjects();
}

void ZorvaCache::clearAllCachedObjects() {
  // Does nothing while the map is still empty. Reset callbacks and the maker survive, since
  // clearing drops only the pools.
  for (auto& [type, engine] : _cacheEngineBuckets) engine->clear();
}

void ZorvaCache::setParticleResetCallback(CacheBase::ResetCallback callback) {
  // Replaces the callback for every later get, including for nodes already pooled.
  shared()->particles_.setResetCallback(std::move(callback));
}

void ZorvaCache::setSpineAnimationResetCallback(CacheBase::ResetCallback callback) {
  shared()->spineAnimations_.setResetCallback(std::move(callback));
}

void ZorvaCache::setSpriteResetCallback(CacheBase::ResetCallback callback) {
  shared()->sprites_.setResetCallback(std::move(callback));
}

// ---------------------------------------------------------------- ParticleCache

ParticleCache* ParticleCache::shared() {
  // Holds its own pools, so ZorvaCache's clearing and its particle reset callback do not reach
  // them.
  static ParticleCache* instance = new ParticleCache();
  return instance;
}

}  // namespace zorva
