#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/fixtures.h"
#include "engine/test/harness.h"

using namespace engine;
namespace fx = engine::test::fixtures;

namespace {

TextureCache* cache() { return Director::getInstance()->getTextureCache(); }

struct TextureCacheTest : ::testing::Test {
  void SetUp() override {
    fx::virtualFile("res/a.png", fx::png(20, 10));
    fx::virtualFile("res/b.jpg", fx::jpeg(8, 4));
    fx::virtualFile("res/c.webp", fx::webp(6, 3));
    fx::virtualFile("res/broken.png", Data::fromString("not a picture"));
  }
  test::Harness h;
};

}  // namespace

TEST_F(TextureCacheTest, KeysAreFullPathsAndEveryNameFindsTheSameTexture) {
  Texture2D* a = cache()->addImage("res/a.png");
  ASSERT_NE(a, nullptr);
  std::string full = FileSystem::getInstance()->fullPath("res/a.png");
  EXPECT_EQ(a->getPath(), full);
  EXPECT_EQ(cache()->keys(), std::vector<std::string>{full});
  EXPECT_EQ(a->getPixelsWide(), 20);
  EXPECT_EQ(a->getPixelsHigh(), 10);
  EXPECT_EQ(a->getContentSize(), Size(20, 10));
  EXPECT_EQ(a->getPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_EQ(cache()->addImage(full), a) << "a second load is the cached texture";
  EXPECT_EQ(cache()->getTextureForKey("res/a.png"), a);
  EXPECT_EQ(cache()->getTextureForKey(full), a);
  EXPECT_EQ(cache()->getTextureForKey("res/b.jpg"), nullptr) << "lookups never load";
  EXPECT_EQ(a->refCount(), 1u) << "the cache's own reference";
  EXPECT_TRUE(a->getPixels().isNull()) << "pixels are not kept by default";
}

TEST_F(TextureCacheTest, HoldersKeepARemovedTextureAliveAndUnusedOnesGo) {
  Texture2D* a = cache()->addImage("res/a.png");
  Texture2D* b = cache()->addImage("res/b.jpg");
  cache()->addImage("res/c.webp");
  RefPtr<Sprite> sprite = Sprite::create("res/a.png");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(a->refCount(), 2u) << "the cache and the sprite";

  EXPECT_EQ(cache()->removeUnusedTextures(), 2u);
  EXPECT_EQ(cache()->count(), 1u);
  EXPECT_EQ(cache()->getTextureForKey("res/b.jpg"), nullptr);
  (void)b;  // freed with the cache's reference

  EXPECT_TRUE(cache()->removeTextureForKey("res/a.png"));
  EXPECT_EQ(cache()->count(), 0u);
  EXPECT_EQ(sprite->getTexture(), a);
  EXPECT_EQ(a->refCount(), 1u) << "only the sprite holds it now";
  EXPECT_FALSE(cache()->removeTextureForKey("res/a.png"));
  EXPECT_FALSE(cache()->removeTexture(a));

  // Loading again makes a new texture; the sprite keeps its old one.
  Texture2D* again = cache()->addImage("res/a.png");
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(cache()->removeTexture(again));
}

TEST_F(TextureCacheTest, MissingAndUndecodableFilesAnswerNullWithOneLogLine) {
  logcap::setEcho(false);
  for (const char* name : {"res/none.png", "res/broken.png"}) {
    SCOPED_TRACE(name);
    logcap::clear();
    EXPECT_EQ(cache()->addImage(name), nullptr);
    EXPECT_EQ(logcap::lines().size(), 1u);
  }
  EXPECT_EQ(cache()->count(), 0u);
  logcap::setEcho(true);
}

TEST_F(TextureCacheTest, KeptPixelsAreTheDecodedOnes) {
  cache()->setKeepPixels(true);
  Texture2D* b = cache()->addImage("res/c.webp");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getPixels().size(), size_t{6} * 3 * 4);
  EXPECT_EQ(b->getPixels().bytes()[4], 1) << "red of the second pixel is its column";
}

TEST_F(TextureCacheTest, AsyncLoadsAnswerInRequestOrderInTheNextFrame) {
  h.runScene(Scene::create());
  Texture2D* cached = cache()->addImage("res/c.webp");
  std::vector<std::string> answers;
  std::vector<Texture2D*> textures;
  auto record = [&](const char* tag) {
    return [&, tag](Texture2D* t) {
      answers.push_back(tag);
      textures.push_back(t);
    };
  };
  logcap::setEcho(false);
  cache()->addImageAsync("res/a.png", record("a"));
  cache()->addImageAsync("res/none.png", record("missing"));
  cache()->addImageAsync("res/c.webp", record("cached"));
  cache()->addImageAsync("res/a.png", record("a again"));
  logcap::setEcho(true);
  EXPECT_TRUE(answers.empty()) << "nothing is answered inside the call, not even a cached texture";

  h.step();
  ASSERT_EQ(answers, (std::vector<std::string>{"a", "missing", "cached", "a again"}));
  EXPECT_EQ(textures[0], cache()->getTextureForKey("res/a.png"));
  EXPECT_NE(textures[0], nullptr);
  EXPECT_EQ(textures[1], nullptr);
  EXPECT_EQ(textures[2], cached);
  EXPECT_EQ(textures[3], textures[0]);
  EXPECT_EQ(cache()->pendingLoads(), 0u);
}

TEST_F(TextureCacheTest, ALoadAskedDuringAFrameIsAnsweredInTheFollowingOne) {
  auto* scene = Scene::create();
  h.runScene(scene);
  uint64_t askedIn = 0, answeredIn = 0;
  scene->scheduleOnce(
      [&](float) {
        askedIn = Director::getInstance()->getTotalFrames();
        cache()->addImageAsync("res/b.jpg", [&](Texture2D* t) {
          EXPECT_NE(t, nullptr);
          answeredIn = Director::getInstance()->getTotalFrames();
        });
      },
      0, "ask");
  h.step();
  ASSERT_NE(askedIn, 0u);
  EXPECT_EQ(answeredIn, 0u);
  h.step();
  EXPECT_EQ(answeredIn, askedIn + 1);
}

TEST(TextureCacheThreaded, TheLoaderThreadAnswersOnTheGLThreadInOrder) {
  test::HarnessConfig config;
  config.threadedTextureLoads = true;
  test::Harness h(config);
  for (int i = 0; i < 6; ++i) fx::virtualFile("t/" + std::to_string(i) + ".png", fx::png(64 + i, 8));
  h.runScene(Scene::create());
  ASSERT_EQ(cache()->asyncMode(), TextureCache::AsyncMode::Threaded);
  const auto glThread = std::this_thread::get_id();
  std::vector<int> order;
  for (int i = 0; i < 6; ++i)
    cache()->addImageAsync("t/" + std::to_string(i) + ".png", [&, i](Texture2D* t) {
      EXPECT_EQ(std::this_thread::get_id(), glThread);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->getPixelsWide(), 64 + i);
      order.push_back(i);
    });
  EXPECT_TRUE(order.empty());
  h.runUntil([&] { return order.size() == 6; });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(cache()->count(), 6u);
}

TEST(TextureCacheThreaded, ACacheGoingAwayDropsItsPendingAnswers) {
  test::HarnessConfig config;
  config.threadedTextureLoads = true;
  test::Harness h(config);
  fx::virtualFile("t/big.png", fx::png(512, 512));
  int answers = 0;
  for (int i = 0; i < 4; ++i) cache()->addImageAsync("t/big.png", [&](Texture2D*) { ++answers; });
  Director::destroyInstance();
  h.step(3);
  EXPECT_EQ(answers, 0);
}
