#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/base/random.h"
#include "engine/concurrency/task_pool.h"
#include "engine/platform/application.h"
#include "engine/scene/describer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;
using engine::test::HarnessConfig;

namespace {

class Badge : public Node {
 public:
  static Badge* create(const std::string& text) {
    auto* b = new Badge();
    b->text_ = text;
    b->autorelease();
    return b;
  }
  std::string typeName() const override { return "Badge"; }
  void describe(Describer& out) const override {
    out.text("text", text_);
    out.raw("font", "ttf:fonts/a.ttf@40");
  }

 private:
  std::string text_;
};

Node* named(const std::string& name, Node* parent, int z = 0) {
  Node* n = Node::create();
  n->setName(name);
  parent->addChild(n, z);
  return n;
}

// content (z 0) holding btn_play and a badge; a hidden popup (z 5) holding its own btn_play.
struct HarnessTest : ::testing::Test {
  void SetUp() override {
    h.runScene(Scene::create());
    Scene* s = h.runningScene();
    s->setName("home");
    content = named("content", s);
    content->setPosition({10, 20});
    play = named("btn_play", content);
    play->setContentSize({100, 40});
    play->setAnchorPoint({0.5f, 0.5f});
    play->setPosition({375, 600});
    play->setTag(3);
    Badge* badge = Badge::create("LEVEL \"3\"");
    badge->setName("badge");
    badge->setScaleX(2);
    content->addChild(badge, -1);
    popup = named("popup", s, 5);
    popup->setVisible(false);
    popupPlay = named("btn_play", popup);
    popupPlay->scheduleOnce([](float) {}, 10, "later");
    popup->setOpacity(100);
  }
  Harness h;
  Node* content = nullptr;
  Node* play = nullptr;
  Node* popup = nullptr;
  Node* popupPlay = nullptr;
};

TEST_F(HarnessTest, FindSearchesDepthFirstInInsertionOrder) {
  EXPECT_EQ(h.find("btn_play"), play) << "content's subtree comes before the later popup";
  EXPECT_EQ(h.find("btn_play", popup), popupPlay);
  EXPECT_EQ(h.find("nothing"), nullptr);
  EXPECT_EQ(h.find("home"), nullptr) << "the root itself is not matched";
  EXPECT_EQ(h.findPath("popup/btn_play"), popupPlay);
  EXPECT_EQ(h.findPath("content/btn_play"), play);
  EXPECT_EQ(h.findPath("content/popup"), nullptr);
  EXPECT_EQ(h.findPath(""), nullptr);
  auto named = h.findAll([](Node* n) { return n->getName() == "btn_play"; });
  EXPECT_EQ(named, (std::vector<Node*>{play, popupPlay}));
  EXPECT_EQ(h.findAll([](Node*) { return true; }).size(), 5u);
}

TEST_F(HarnessTest, DumpIsOneStableLinePerNode) {
  const std::string expected =
      "Scene \"home\" z=0 pos=(0,0) size=(750x1334) anchor=(0.5,0.5) ignoreAnchor scale=1 rot=0 op=255/255 vis "
      "running actions=0 timers=0\n"
      "  Node \"content\" z=0 pos=(10,20) size=(0x0) anchor=(0,0) scale=1 rot=0 op=255/255 vis running actions=0 "
      "timers=0\n"
      "    Node \"btn_play\" tag=3 z=0 pos=(375,600) size=(100x40) anchor=(0.5,0.5) scale=1 rot=0 op=255/255 vis "
      "running actions=0 timers=0\n"
      "    Badge \"badge\" z=-1 pos=(0,0) size=(0x0) anchor=(0,0) scale=(2,1) rot=0 op=255/255 vis running "
      "actions=0 timers=0 text=\"LEVEL \\\"3\\\"\" font=ttf:fonts/a.ttf@40\n"
      "  Node \"popup\" z=5 pos=(0,0) size=(0x0) anchor=(0,0) scale=1 rot=0 op=100/100 hidden running actions=0 "
      "timers=0\n"
      "    Node \"btn_play\" z=0 pos=(0,0) size=(0x0) anchor=(0,0) scale=1 rot=0 op=255/255 vis running actions=0 "
      "timers=1\n";
  EXPECT_EQ(h.dump(), expected);

  DumpOptions brief;
  brief.includeInvisible = false;
  brief.maxDepth = 1;
  brief.omit = {"pos", "size", "anchor", "ignoreAnchor", "scale", "rot", "op", "actions", "timers", "running"};
  EXPECT_EQ(h.dump(nullptr, brief), "Scene \"home\" z=0 vis\n  Node \"content\" z=0 vis\n");
}

TEST_F(HarnessTest, ToJsonCarriesTheSameFacts) {
  auto j = h.toJson(content);
  EXPECT_EQ(j["name"], "content");
  ASSERT_EQ(j["children"].size(), 2u);
  EXPECT_EQ(j["children"][0]["tag"], 3);
  EXPECT_EQ(j["children"][1]["type"], "Badge");
  EXPECT_EQ(j["children"][1]["fields"]["text"], "LEVEL \"3\"");
  EXPECT_EQ(j["children"][1]["scaleX"], 2.0);
  EXPECT_EQ(j["children"][1]["z"], -1);
}

TEST_F(HarnessTest, WorldCenterAndIsShown) {
  Vec2 c = h.worldCenter(play);
  EXPECT_FLOAT_EQ(c.x, 385);
  EXPECT_FLOAT_EQ(c.y, 620);
  EXPECT_TRUE(h.isShown(play));
  EXPECT_FALSE(h.isShown(popupPlay)) << "a hidden ancestor hides it";
  play->setOpacity(0);
  EXPECT_FALSE(h.isShown(play));
  Node* loose = Node::create();
  EXPECT_FALSE(h.isShown(loose)) << "not in the running scene";
}

TEST_F(HarnessTest, RunUntilStepsFramesAndFailsInsteadOfHanging) {
  int frames = 0;
  h.runningScene()->schedule([&](float) { ++frames; }, "count");
  EXPECT_TRUE(h.runUntil([&] { return frames >= 30; }));
  EXPECT_EQ(frames, 30);
  EXPECT_NONFATAL_FAILURE(h.runUntil([] { return false; }, 0.5f), "runUntil");
  EXPECT_EQ(frames, 60) << "the time-out is a bounded number of frames";
}

TEST_F(HarnessTest, SettleWaitsForQueuedWorkAndSceneSwitches) {
  bool answered = false;
  MainThreadQueue::shared().post([&] { answered = true; });
  Director::getInstance()->replaceScene(Scene::create());
  h.settle();
  EXPECT_TRUE(answered);
  EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);

  bool busy = true;
  h.addBackgroundProbe("worker", [&] { return busy; });
  EXPECT_NONFATAL_FAILURE(h.settle(0.1f), "settle");
  busy = false;
  h.settle();
}

TEST_F(HarnessTest, SettleRunsNoFramesWhileTheEngineThreadsWork) {
  int frames = 0;
  h.runningScene()->schedule([&](float) { ++frames; }, "count");
  // Work that takes longer than a frame's short wait for a test's own probe: on a loaded machine
  // any work does. Virtual time must not run on while it works.
  std::atomic<bool> written{false};
  bool answered = false;
  TaskPool::getInstance()->enqueue(
      TaskPool::Queue::Io,
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        written = true;
      },
      [&] { answered = true; });
  h.settle(0.05f);
  EXPECT_TRUE(written);
  EXPECT_TRUE(answered);
  EXPECT_LE(frames, 1) << "only the frame that takes the answer";
}

TEST(HarnessLife, SetsUpDeterminismAndResetsEverythingAfterwards) {
  std::string dir;
  {
    Harness h(HarnessConfig{.seed = 7, .wallClockBase = 1800000000});
    dir = h.writableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    std::ofstream(h.writablePath("note.txt")) << "x";
    EXPECT_EQ(clock::wallSeconds(), 1800000000);
    uint32_t first = random::engine()();
    random::seed(7);
    EXPECT_EQ(random::engine()(), first);
    h.runScene(Scene::create());
    MainThreadQueue::shared().post([] {});
    h.step(60);
    EXPECT_EQ(clock::wallSeconds(), 1800000001);
    engine::log("[Test] hello");
    ASSERT_FALSE(h.log().empty());
    EXPECT_EQ(h.log().back().text, "[Test] hello");
  }
  EXPECT_FALSE(std::filesystem::exists(dir)) << "the temporary writable folder is removed";
  EXPECT_EQ(Director::peekInstance(), nullptr);
  EXPECT_EQ(MainThreadQueue::shared().pending(), 0u);
  EXPECT_EQ(AutoreleasePool::current().pending(), 0u);
  EXPECT_FALSE(clock::isVirtual());
  EXPECT_EQ(clock::frameTime(), 0);
  size_t live = Ref::liveCount();
  {
    Harness again;
    again.runScene(Scene::create());
    again.step(3);
  }
  EXPECT_EQ(Ref::liveCount(), live) << "nothing of a harness outlives it";
}

}  // namespace

TEST(HarnessSubsystems, SettingsSurviveARestartButNotAKill) {
  engine::test::Harness h;
  h.settings().setInt("coins", 5);
  h.settings().flush();
  h.settings().setInt("coins", 9);  // never flushed
  h.kill();
  EXPECT_EQ(h.settings().getInt("coins"), 5);
  h.settings().setString("lang", "fr");
  h.restart();
  EXPECT_EQ(h.settings().getString("lang"), "fr");
  EXPECT_EQ(h.settings().filePath(), h.writablePath("settings.json"));
}

TEST(HarnessSubsystems, LocaleAndWritableFolderComeFromTheConfig) {
  engine::test::HarnessConfig config;
  config.locale = "zh";
  config.fullLocale = "zh_Hant_TW";
  engine::test::Harness h(config);
  struct App : engine::Application {
    bool onLaunch() override { return true; }
    void onEnterBackground() override {}
    void onEnterForeground() override {}
  } app;
  EXPECT_EQ(app.deviceLanguage(), engine::LanguageType::ChineseTraditional);
  EXPECT_EQ(app.deviceLanguageCode(), "zh");
  EXPECT_EQ(h.files().writableFolder(), h.writableDir() + "/");
}
