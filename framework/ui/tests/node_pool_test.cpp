#include "framework/ui/pool/node_pool.h"
#include "framework/ui/widgets/spine_animation.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"
#include "engine/skel/skeleton_animation.h"
#include "engine/test/fixtures.h"
#include "engine/test/fixtures_anim.h"
#include "engine/test/harness.h"

using engine::Node;
using engine::ParticleSystem;
using engine::skel::SkeletonAnimation;
using engine::skel::TrackEntry;
using zorva::CacheBase;
using zorva::ZorvaCache;
namespace fx = engine::test::fixtures;

namespace {

// Stands in for the UI layer's skeletal-animation node: a plain node that owns the runtime
// skeleton as its only child and derives the atlas from the skeleton file when none is named.
// Counts its live instances, so tests see exactly when the pools let one go.
class TestSpine : public Node {
 public:
  static inline int alive = 0;

  static TestSpine* create(const std::string& json, const std::string& atlas) {
    auto* s = new TestSpine();
    s->atlas = atlas.empty() ? json.substr(0, json.rfind('.')) + ".atlas" : atlas;
    s->skeleton = SkeletonAnimation::create(json, s->atlas);
    if (!s->init() || !s->skeleton) {
      delete s;
      return nullptr;
    }
    s->addChild(s->skeleton);
    s->autorelease();
    return s;
  }
  ~TestSpine() override { --alive; }

  SkeletonAnimation* skeleton = nullptr;
  std::string atlas;

 private:
  TestSpine() { ++alive; }
};

// Durations: the effect emits for 0.5 s and its particles live up to 0.4 s more.
constexpr float kEmit = 0.5f;
constexpr float kFade = 0.3f + 0.1f;
constexpr float kBoom = 1.0f;  // the skeleton's one-shot animation

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    h.runScene(engine::Scene::create());
    TestSpine::alive = 0;
    zorva::SpineAnimationCache::setMaker(&TestSpine::create);
    fx::virtualFile("fx/star.plist", fx::particle(kEmit, 0.3f, 0.1f));
    fx::virtualSkeleton("spine/boom", fx::skeleton({{"boom", kBoom}, {"idle", 0.5f}}));
    fx::virtualFile("tiles/plain.png", fx::png(8, 8));
  }
  void TearDown() override {
    ZorvaCache::clearAllCachedObjects();
    zorva::SpineAnimationCache::setMaker(nullptr);
    engine::logcap::setEcho(true);
  }

  Node* scene() { return h.runningScene(); }
  static CacheBase* engineOf(ZorvaCache::Type type) {
    ZorvaCache::shared();
    return ZorvaCache::getCacheEngine(type);
  }

  engine::test::Harness h;
};

// ---------------------------------------------------------------- taking and giving back

struct KindCase {
  const char* what;
  ZorvaCache::Type type;
  std::string key;
  std::function<Node*()> take;
};

std::vector<KindCase> kinds() {
  return {
      {"particle", ZorvaCache::kParticle, "fx/star.plist", [] { return ZorvaCache::getParticle("fx/star.plist"); }},
      {"skeleton", ZorvaCache::kSpineAnimation, "spine/boom.json",
       [] { return ZorvaCache::getSpineAnimation("spine/boom.json", ""); }},
      {"sprite", ZorvaCache::kSprite, "tiles/plain.png", [] { return ZorvaCache::getSprite("tiles/plain.png"); }},
  };
}

TEST_F(PoolTest, ANodeIsHandedOutAgainOnlyOnceItHasNoParent) {
  for (const KindCase& c : kinds()) {
    SCOPED_TRACE(c.what);
    CacheBase* pool = engineOf(c.type);
    ASSERT_NE(pool, nullptr);

    // The first request of a file never preloaded makes exactly one node.
    Node* first = c.take();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool->poolSize(c.key), 1u);
    // Not added anywhere yet: still free, so the same node comes back.
    EXPECT_EQ(c.take(), first);
    EXPECT_EQ(pool->poolSize(c.key), 1u);

    // Nodes in use are never handed out twice; the pool grows by one each time.
    scene()->addChild(first);
    Node* second = c.take();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    scene()->addChild(second);
    Node* third = c.take();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    scene()->addChild(third);
    EXPECT_EQ(pool->poolSize(c.key), 3u);

    // Given back by leaving its parent: the first free node in pool order is the one reused,
    // and the pool does not grow. It survives the end of the frame on the pool's reference.
    second->removeFromParentAndCleanup(true);
    first->removeFromParent();
    h.step();
    EXPECT_EQ(c.take(), first);
    EXPECT_EQ(pool->poolSize(c.key), 3u);
    scene()->addChild(first);
    EXPECT_EQ(c.take(), second);
    EXPECT_EQ(pool->poolSize(c.key), 3u);
    scene()->removeAllChildren();
  }
}

TEST_F(PoolTest, APooledParticleSystemRunsAndFinishesAgainAfterCleanup) {
  auto* p = static_cast<ParticleSystem*>(ZorvaCache::getParticle("fx/star.plist"));
  ASSERT_NE(p, nullptr);
  p->setAutoRemoveOnFinish(true);
  scene()->addChild(p);
  h.advance(kEmit + kFade + 0.1f);
  ASSERT_TRUE(p->isFinished());
  ASSERT_EQ(p->getParent(), nullptr);  // removed itself, with cleanup

  // Handed out again: restarted, and it runs on once added.
  ASSERT_EQ(ZorvaCache::getParticle("fx/star.plist"), p);
  EXPECT_TRUE(p->isActive());
  EXPECT_FALSE(p->isFinished());
  EXPECT_EQ(p->getElapsed(), 0.f);
  scene()->addChild(p);
  h.advance(0.2f);
  EXPECT_GT(p->getElapsed(), 0.1f);

  // Taken away with cleanup in the middle of its emission: it stands still while detached and
  // starts from the beginning when handed out again.
  p->removeFromParentAndCleanup(true);
  const float stopped = p->getElapsed();
  h.advance(0.5f);
  EXPECT_EQ(p->getElapsed(), stopped);
  ASSERT_EQ(ZorvaCache::getParticle("fx/star.plist"), p);
  EXPECT_EQ(p->getElapsed(), 0.f);
  scene()->addChild(p);
  h.advance(kEmit + kFade + 0.1f);
  EXPECT_TRUE(p->isFinished());
  EXPECT_EQ(p->getParent(), nullptr);
  EXPECT_EQ(engineOf(ZorvaCache::kParticle)->poolSize("fx/star.plist"), 1u);
}

TEST_F(PoolTest, APooledSkeletonPlaysAgainAfterRemovalWithCleanupAndIsTurnedBackUpright) {
  auto* s = static_cast<TestSpine*>(ZorvaCache::getSpineAnimation("spine/boom.json", ""));
  ASSERT_NE(s, nullptr);
  std::vector<std::string> completed;
  s->skeleton->setCompletionListener([&](TrackEntry* e) { completed.push_back(e->getAnimationName()); });
  scene()->addChild(s);
  s->setRotation(45);
  s->setOpacity(100);
  s->setScale(2);
  s->skeleton->setAnimation(0, "idle", true);
  h.advance(0.6f);
  ASSERT_EQ(completed, std::vector<std::string>{"idle"});

  s->removeFromParentAndCleanup(true);
  h.step();
  ASSERT_EQ(ZorvaCache::getSpineAnimation("spine/boom.json", ""), s);
  // Exactly the reuse reset: rotation and opacity, nothing else.
  EXPECT_EQ(s->getRotation(), 0.f);
  EXPECT_EQ(s->getOpacity(), 255);
  EXPECT_EQ(s->getScale(), 2.f);

  scene()->addChild(s);
  ASSERT_NE(s->skeleton->setAnimation(0, "boom", false), nullptr);
  h.advance(kBoom + 0.1f);
  EXPECT_EQ(completed, (std::vector<std::string>{"idle", "boom"}));
  EXPECT_TRUE(s->skeleton->getCurrent(0)->isComplete());
  EXPECT_EQ(TestSpine::alive, 1);
}

TEST_F(PoolTest, SkeletonsPreloadedWithoutAnAtlasAreReusedWhicheverAtlasIsAsked) {
  const fx::SkeletonFiles files = fx::skeleton({{"twinkle", 0.5f}});
  fx::virtualSkeleton("spine/star", files);
  fx::virtualFile("spine/star_alt.atlas", files.atlas);
  ZorvaCache::preloadSpineAnimation("spine/star.json", 2);
  EXPECT_EQ(TestSpine::alive, 2);
  EXPECT_EQ(engineOf(ZorvaCache::kSpineAnimation)->poolSize("spine/star.json"), 2u);

  std::vector<std::string> atlases;
  for (int i = 0; i < 3; ++i) {
    auto* s = static_cast<TestSpine*>(ZorvaCache::getSpineAnimation("spine/star.json", "spine/star_alt.atlas"));
    ASSERT_NE(s, nullptr);
    atlases.push_back(s->atlas);
    scene()->addChild(s);
  }
  EXPECT_EQ(atlases, (std::vector<std::string>{"spine/star.atlas", "spine/star.atlas", "spine/star_alt.atlas"}));
  EXPECT_EQ(engineOf(ZorvaCache::kSpineAnimation)->poolSize("spine/star.json"), 3u);
}

TEST_F(PoolTest, SpritesShowTheFrameOfThatNameElseTheImageFile) {
  // "tiles/glint.png" is both a frame of a loaded sheet and a file of another size.
  fx::virtualSheet("sheets/game", {{"tiles/glint.png", {20, 10}}});
  ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSheet("sheets/game.plist"));
  fx::virtualFile("tiles/glint.png", fx::png(4, 4));

  auto* framed = static_cast<engine::Sprite*>(ZorvaCache::getSprite("tiles/glint.png"));
  ASSERT_NE(framed, nullptr);
  EXPECT_NE(framed->getSpriteFrame(), nullptr);
  EXPECT_EQ(framed->getContentSize().width, 20.f);
  EXPECT_EQ(framed->getContentSize().height, 10.f);

  auto* plain = static_cast<engine::Sprite*>(ZorvaCache::getSprite("tiles/plain.png"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getContentSize().width, 8.f);
  EXPECT_EQ(plain->getContentSize().height, 8.f);
}

// ---------------------------------------------------------------- failures

TEST_F(PoolTest, SourcesThatMakeNoNodeGiveNoNodeAndLeaveNoPool) {
  fx::virtualFile("fx/broken.plist", std::string("<plist><array/></plist>"));
  struct Case {
    const char* what;
    ZorvaCache::Type type;
    zorva::PoolSources sources;
    bool withMaker = true;
  };
  const std::vector<Case> cases = {
      {"missing particle file", ZorvaCache::kParticle, {"fx/none.plist"}},
      {"not a particle description", ZorvaCache::kParticle, {"fx/broken.plist"}},
      {"missing skeleton", ZorvaCache::kSpineAnimation, {"spine/none.json", ""}},
      {"missing atlas", ZorvaCache::kSpineAnimation, {"spine/boom.json", "spine/none.atlas"}},
      {"neither frame nor file", ZorvaCache::kSprite, {"tiles/none.png"}},
      {"no source at all", ZorvaCache::kSprite, {}},
  };
  ZorvaCache* cache = ZorvaCache::shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zorva::SpineAnimationCache::setMaker(c.withMaker ? &TestSpine::create : zorva::SpineAnimationCache::Maker());
    CacheBase* pool = engineOf(c.type);
    engine::logcap::clear();
    EXPECT_EQ(cache->getCachedObject(c.sources, c.type), nullptr);
    ZorvaCache::preload(c.sources, c.type, 5);
    EXPECT_EQ(pool->poolCount(), 0u);
    // One line for the request, one for the preload.
    const char* line = c.sources.empty() ? "[Pool] a node was asked for without a source file"
                                         : "[Pool] cannot make a node";
    EXPECT_EQ(engine::logcap::count(line), c.sources.empty() ? 1u : 2u);
  }
  EXPECT_EQ(TestSpine::alive, 0);

  // A kind without an engine answers no node, and preloading it does nothing.
  const auto unknown = static_cast<ZorvaCache::Type>(3);
  EXPECT_EQ(cache->getCachedObject({"fx/star.plist"}, unknown), nullptr);
  ZorvaCache::preload({"fx/star.plist"}, unknown, 2);
  EXPECT_EQ(ZorvaCache::getCacheEngine(unknown), nullptr);
}

// ---------------------------------------------------------------- references and clearing

TEST_F(PoolTest, ClearingFreesTheNodesOnlyThePoolsHeldAndLetsShownOnesLiveOn) {
  ZorvaCache::preloadSpineAnimation("spine/boom.json", 3);
  h.step();  // the creation's autoreleases are gone: only the pool holds them
  EXPECT_EQ(TestSpine::alive, 3);

  auto* shown = static_cast<TestSpine*>(ZorvaCache::getSpineAnimation("spine/boom.json", ""));
  ASSERT_NE(shown, nullptr);
  scene()->addChild(shown);
  shown->skeleton->setAnimation(0, "idle", true);

  ZorvaCache::clearAll();
  h.step();
  EXPECT_EQ(TestSpine::alive, 1);
  EXPECT_FALSE(engineOf(ZorvaCache::kSpineAnimation)->hasPool("spine/boom.json"));
  // Still shown and playing, on its parent's reference alone.
  EXPECT_EQ(shown->getParent(), scene());
  EXPECT_TRUE(shown->isRunning());
  h.advance(0.2f);
  EXPECT_GT(shown->skeleton->getCurrent(0)->getTrackTime(), 0.1f);

  // The next request builds the pool again with a new node.
  auto* fresh = static_cast<TestSpine*>(ZorvaCache::getSpineAnimation("spine/boom.json", ""));
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, shown);
  EXPECT_EQ(engineOf(ZorvaCache::kSpineAnimation)->poolSize("spine/boom.json"), 1u);
  EXPECT_EQ(TestSpine::alive, 2);

  // The old node dies when its parent lets it go; the new one lives on in its pool.
  shown->removeFromParent();
  h.step();
  EXPECT_EQ(TestSpine::alive, 1);
  ZorvaCache::clearAll();
  h.step();
  EXPECT_EQ(TestSpine::alive, 0);
}

TEST_F(PoolTest, ClearingOneParticleFileLeavesTheOtherPools) {
  fx::virtualFile("fx/spark.plist", fx::particle(kEmit, 0.2f, 0));
  auto* impl = static_cast<zorva::ParticleCacheImpl*>(engineOf(ZorvaCache::kParticle));
  ZorvaCache::preloadParticle("fx/star.plist", 2);
  ZorvaCache::preloadParticle("fx/spark.plist", 1);
  Node* shown = ZorvaCache::getParticle("fx/star.plist");
  ASSERT_NE(shown, nullptr);
  scene()->addChild(shown);

  impl->clearCacheForFile("fx/star.plist");
  h.step();
  EXPECT_FALSE(impl->hasPool("fx/star.plist"));
  EXPECT_EQ(impl->poolSize("fx/spark.plist"), 1u);
  EXPECT_EQ(shown->getParent(), scene());
  EXPECT_NE(ZorvaCache::getParticle("fx/star.plist"), shown);
}

TEST_F(PoolTest, TheResetCallbackRunsOnEachHandOutBeforeTheEnginesOwnReset) {
  std::vector<Node*> calls;
  ZorvaCache::setSpineAnimationResetCallback([&](Node* n) {
    calls.push_back(n);
    n->setRotation(30);
    n->setOpacity(10);
    n->setScale(3);
  });
  ZorvaCache::preloadSpineAnimation("spine/boom.json", 1);
  EXPECT_TRUE(calls.empty());

  Node* s = ZorvaCache::getSpineAnimation("spine/boom.json", "");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(calls, std::vector<Node*>{s});
  EXPECT_EQ(s->getRotation(), 0.f);
  EXPECT_EQ(s->getOpacity(), 255);
  EXPECT_EQ(s->getScale(), 3.f);

  ZorvaCache::setSpineAnimationResetCallback(nullptr);
  ZorvaCache::getSpineAnimation("spine/boom.json", "");
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PoolTest, TheSecondParticlePoolIsSeparate) {
  fx::virtualFile("fx/own.plist", fx::particle(kEmit, 0.2f, 0));
  zorva::ParticleCache* own = zorva::ParticleCache::shared();
  own->preload("fx/own.plist", 1);
  EXPECT_FALSE(engineOf(ZorvaCache::kParticle)->hasPool("fx/own.plist"));

  Node* a = own->getParticle("fx/own.plist");
  Node* b = ZorvaCache::getParticle("fx/own.plist");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(own->getParticle("fx/own.plist"), a);
}

}  // namespace

// Without a maker of their own, the pools make the framework's skeletal-animation node.
TEST_F(PoolTest, SkeletonsComeAsTheFrameworkNodeByDefault) {
  zorva::SpineAnimationCache::setMaker(nullptr);
  auto* node = dynamic_cast<zorva::SpineAnimation*>(ZorvaCache::getSpineAnimation("spine/boom.json", ""));
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->getSkeleton(), nullptr);
  EXPECT_NE(node->setAnimation(0, "boom", false), nullptr);
}
