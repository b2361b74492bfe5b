#pragma once
// Pools of ready-made nodes for effects shown many times a minute: particle systems, skeletal
// animations and sprites. A node is made from its source files once, kept in the pool of its
// first source file, and handed out again whenever it is free. A pooled node is free while it
// has no parent: the caller adds the node it was given to the scene graph and gives it back by
// removing it from its parent (with or without cleanup). Every node a pool holds carries one
// reference of that pool, so a node given back stays alive for the next caller, and a node still
// shown when the pools are cleared lives on in the scene graph until its parent lets it go.
//
// Pools grow one node at a time when every node is in use, and shrink only when cleared. All of
// it runs on the GL thread.
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"
#include "engine/scene/node.h"

namespace zorva {

// The files a pooled node is made from: one file for particles and sprites, the skeleton file
// then the atlas file for skeletal animations. The first one names the pool.
using PoolSources = std::vector<std::string>;

// One pool engine: per first source file, the ordered list of nodes made from it.
class CacheBase {
 public:
  using ResetCallback = std::function<void(engine::Node*)>;

  // Releases every node of every pool and forgets all pools.
  virtual void clear() = 0;
  // The first free node of the pool of sources[0], made when the pool has none; null when no
  // node can be made from the sources (then no pool is left behind for them).
  virtual engine::Node* get(const PoolSources& sources);
  // A new node from the sources, not yet pooled (autoreleased), or null.
  virtual engine::Node* create(const PoolSources& sources) = 0;
  // Whether the node is free for reuse.
  virtual bool isObjectValid(engine::Node* node) = 0;
  // Calls the reset callback with the node when one is set.
  virtual void resetNodeStates(engine::Node* node);

  // Adds `count` new nodes to the pool of sources[0]. Stops at the first node that cannot be
  // made; a pool that would stay empty is not kept.
  void preload(const PoolSources& sources, int count);
  // Replaces the reset callback (an empty one turns it off).
  void setResetCallback(ResetCallback callback) { resetCallback_ = std::move(callback); }

  // Nodes in the pool of `key`, free or in use; 0 when there is no such pool.
  size_t poolSize(const std::string& key) const;
  bool hasPool(const std::string& key) const { return pools_.count(key) != 0; }
  size_t poolCount() const { return pools_.size(); }

 protected:
  CacheBase() = default;
  // Engines are owned by their concrete type and never deleted through this base.
  ~CacheBase() = default;
  CacheBase(const CacheBase&) = delete;
  CacheBase& operator=(const CacheBase&) = delete;

  // What every engine's clear does: each node loses the pool's reference, then the pools go.
  void releasePools();
  // Drops the pool of one key with its references.
  void releasePool(const std::string& key);

 private:
  engine::Node* firstFree(const std::string& key);

  std::unordered_map<std::string, engine::RefVector<engine::Node>> pools_;
  ResetCallback resetCallback_;
  int batchSize_ = 1;  // nodes added when a pool has no free node
};

// Particle systems from particle description files. A system handed out again emits anew.
class ParticleCacheImpl : public CacheBase {
 public:
  ParticleCacheImpl() = default;
  ~ParticleCacheImpl() = default;

  void clear() override { releasePools(); }
  engine::Node* get(const PoolSources& sources) override;
  engine::Node* create(const PoolSources& sources) override;
  bool isObjectValid(engine::Node* node) override;

  // Drops the pool of one description file: its free nodes go, nodes in use live on in the
  // scene graph, and the next get for the file starts a fresh pool.
  void clearCacheForFile(const std::string& file) { releasePool(file); }
};

// Skeletal animations from a skeleton file and an atlas file; an empty atlas name lets the node
// derive it from the skeleton file. A node handed out again is turned back to rotation 0 and
// opacity 255.
class SpineAnimationCache : public CacheBase {
 public:
  // Makes the skeletal-animation node for a skeleton and atlas file, autoreleased, or null.
  using Maker = std::function<engine::Node*(const std::string& skeletonFile, const std::string& atlasFile)>;

  SpineAnimationCache() = default;
  ~SpineAnimationCache() = default;

  // Pooled skeletons are the framework's SpineAnimation nodes; a test may install a maker of its
  // own (an empty one restores the default).
  static void setMaker(Maker maker);

  void clear() override { releasePools(); }
  engine::Node* get(const PoolSources& sources) override;
  engine::Node* create(const PoolSources& sources) override;
  bool isObjectValid(engine::Node* node) override;
};

// Sprites showing the sprite frame of that name when the frame cache has one, else the image
// file of that name.
class SpriteCache : public CacheBase {
 public:
  SpriteCache() = default;
  ~SpriteCache() = default;

  void clear() override { releasePools(); }
  engine::Node* create(const PoolSources& sources) override;
  bool isObjectValid(engine::Node* node) override;
};

// The process-wide entry to the pools: one engine per kind of node. Made on first use and kept
// for the life of the process.
class ZorvaCache {
 public:
  enum Type : int { kParticle = 0, kSpineAnimation = 1, kSprite = 2 };

  static ZorvaCache* shared();

  // A free node from the pools, or null when none can be made from the files.
  static engine::Node* getParticle(const std::string& file);
  static engine::Node* getSprite(const std::string& file);
  static engine::Node* getSpineAnimation(const std::string& skeletonFile, const std::string& atlasFile);
  // The engine of the kind answers; null for a kind without an engine.
  engine::Node* getCachedObject(const PoolSources& sources, Type type);

  static void preloadParticle(const std::string& file, int count);
  // With an empty atlas name: the nodes derive it from the skeleton file.
  static void preloadSpineAnimation(const std::string& skeletonFile, int count);
  static void preload(const PoolSources& sources, Type type, int count);
  void preloadCachedObject(const PoolSources& sources, Type type, int count);

  // Every engine's clear. clearAllCachedObjects does the same without making the singleton.
  static void clearAll();
  static void clearAllCachedObjects();

  static void setParticleResetCallback(CacheBase::ResetCallback callback);
  static void setSpineAnimationResetCallback(CacheBase::ResetCallback callback);
  static void setSpriteResetCallback(CacheBase::ResetCallback callback);

  // The engine of the kind, or null before the singleton is made or for an unknown kind.
  static CacheBase* getCacheEngine(int type);

 private:
  ZorvaCache();
  ~ZorvaCache() = default;

  static CacheBase* engineOf(int type);

  // The engines live in the singleton, which is never freed; the map points at them.
  ParticleCacheImpl particles_;
  SpineAnimationCache spineAnimations_;
  SpriteCache sprites_;

  static ZorvaCache* _zorvaCache;
  static std::unordered_map<int, CacheBase*> _cacheEngineBuckets;
};

// A second particle pool, separate from ZorvaCache's. Made on first use, never freed.
class ParticleCache {
 public:
  static ParticleCache* shared();

  engine::Node* getParticle(const std::string& file) { return engine_.get({file}); }
  void preload(const std::string& file, int count) { engine_.preload({file}, count); }

 private:
  ParticleCache() = default;
  ~ParticleCache() = default;

  ParticleCacheImpl engine_;
};

}  // namespace zorva
