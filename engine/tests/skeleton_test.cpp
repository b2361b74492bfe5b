#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/test/fixtures.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/skel/atlas.h"
#include "engine/skel/skeleton_animation.h"
#include "engine/skel/skeleton_data.h"
#include "engine/test/fixtures_anim.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::skel::Atlas;
using engine::skel::Event;
using engine::skel::SkeletonAnimation;
using engine::skel::SkeletonData;
using engine::skel::TrackEntry;
using engine::test::Harness;
namespace fx = engine::test::fixtures;

namespace {

fx::SkeletonFiles fxFiles(fx::SkinLayout layout = fx::SkinLayout::Array) {
  return fx::skeleton(
      {
          {"bomb", 1.2f, {{0, "go"}, {0.5f, "boom", 7, 1.5f, "big"}, {1.2f, "done"}}},
          {"loop", 0.5f, {{0, "tick"}, {0.25f, "half"}}},
          {"zero", 0, {{0, "flash"}}},
          {"idle", 1.0f, {{0, "idle_go"}}},
      },
      {{"item1", "coin"}, {"item2", ""}},
      {{"default", {{"item1", {"coin", "gem"}}, {"item2", {"gem"}}}}, {"gold", {{"item1", {"gold_coin"}}}}},
      layout);
}

// Numbers frames from 1 and writes down every listener call as "<frame> <what>".
struct Recorder {
  int frame = 0;
  std::vector<std::string> calls;

  void attach(SkeletonAnimation* s, bool lifecycle = false) {
    s->setEventListener([this](TrackEntry* e, Event* ev) { add(e, ev->data->name); });
    s->setCompletionListener([this](TrackEntry* e) { add(e, "complete:" + e->getAnimationName()); });
    if (!lifecycle) return;
    s->setStartListener([this](TrackEntry* e) { add(e, "start:" + e->getAnimationName()); });
    s->setInterruptListener([this](TrackEntry* e) { add(e, "interrupt:" + e->getAnimationName()); });
    s->setEndListener([this](TrackEntry* e) { add(e, "end:" + e->getAnimationName()); });
  }
  void add(TrackEntry* e, const std::string& what) {
    std::string track = e->getTrackIndex() ? " [" + std::to_string(e->getTrackIndex()) + "]" : "";
    calls.push_back(std::to_string(frame) + " " + what + track);
  }
  void step(Harness& h, int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) {
      ++frame;
      h.step(1, dt);
    }
  }
};

struct SkeletonTest : ::testing::Test {
  void SetUp() override {
    h.runScene(Scene::create());
    fx::virtualSkeleton("anim/fx", fxFiles());
  }
  SkeletonAnimation* make() {
    SkeletonAnimation* s = SkeletonAnimation::create("anim/fx.json", "anim/fx.atlas");
    EXPECT_NE(s, nullptr);
    if (s) h.runningScene()->addChild(s);
    return s;
  }
  Harness h;
  Recorder rec;
};

using Calls = std::vector<std::string>;

// ---------------------------------------------------------------- timing

struct TimingCase {
  const char* what;
  const char* animation;
  bool loop;
  float dt;
  int frames;
  Calls expected;
};

TEST_F(SkeletonTest, EventsAndCompletionsFireInTheFrameThatReachesThem) {
  const std::vector<TimingCase> cases = {
      {"once", "bomb", false, 0.1f, 14,
       {"1 go", "5 boom", "12 done", "12 complete:bomb"}},
      {"once at 60 fps", "bomb", false, 1.f / 60, 80,
       {"1 go", "30 boom", "72 done", "72 complete:bomb"}},
      {"once in big steps", "bomb", false, 1.0f, 3,
       {"1 go", "1 boom", "2 done", "2 complete:bomb"}},
      {"looping: the loop's completion comes before the next loop's key at 0", "loop", true, 0.1f, 10,
       {"1 tick", "3 half", "5 complete:loop", "5 tick", "8 half", "10 complete:loop", "10 tick"}},
      {"looping, several loops in one step", "loop", true, 1.2f, 1,
       {"1 tick", "1 half", "1 complete:loop", "1 tick", "1 half", "1 complete:loop", "1 tick"}},
      {"zero length, once", "zero", false, 0.1f, 3, {"1 flash", "1 complete:zero"}},
      {"zero length, looping", "zero", true, 0.1f, 3,
       {"1 flash", "1 complete:zero", "2 flash", "2 complete:zero", "3 flash", "3 complete:zero"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    SkeletonAnimation* s = make();
    r.attach(s);
    TrackEntry* e = s->setAnimation(0, c.animation, c.loop);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getLoop(), c.loop);
    r.step(h, c.frames, c.dt);
    EXPECT_EQ(r.calls, c.expected);
    s->removeFromParent();
  }
}

TEST_F(SkeletonTest, DurationIsTheLastKeyAndACompletedEntryStaysAtItsEnd) {
  SkeletonAnimation* s = make();
  rec.attach(s);
  TrackEntry* bomb = s->setAnimation(0, "bomb", false);
  EXPECT_FLOAT_EQ(bomb->getAnimationDuration(), 1.2f);
  rec.step(h, 11);
  EXPECT_FALSE(bomb->isComplete());
  EXPECT_NEAR(bomb->getTrackTime(), 1.1f, 1e-4);
  rec.step(h, 20);
  EXPECT_TRUE(bomb->isComplete());
  EXPECT_EQ(s->getCurrent(0), bomb) << "a completed entry stays on its track";
  EXPECT_FLOAT_EQ(bomb->getTrackTime(), 1.2f);
  EXPECT_EQ(rec.calls.size(), 4u) << "completes once";
  EXPECT_EQ(s->getCurrent(1), nullptr);
}

TEST_F(SkeletonTest, EventsCarryTheirKeyValuesOverTheDefinition) {
  fx::virtualFile("anim/values.atlas", fxFiles().atlas);
  fx::virtualFile("anim/values.json", R"({
    "events": {"e": {"int": 1, "float": 0.5, "string": "def"}},
    "animations": {"a": {"events": [{"time": 0.1, "name": "e", "int": 9, "string": "key"}, {"name": "e"}]}}
  })");
  SkeletonAnimation* s = SkeletonAnimation::create("anim/values.json", "anim/values.atlas");
  ASSERT_NE(s, nullptr);
  h.runningScene()->addChild(s);
  std::vector<std::tuple<std::string, float, int, float, std::string>> seen;
  s->setEventListener([&](TrackEntry*, Event* ev) {
    seen.emplace_back(ev->data->name, ev->time, ev->intValue, ev->floatValue, ev->stringValue);
  });
  s->setAnimation(0, "a", false);
  h.step(2, 0.1f);
  EXPECT_EQ(seen, (std::vector<std::tuple<std::string, float, int, float, std::string>>{
                      {"e", 0.f, 1, 0.5f, "def"}, {"e", 0.1f, 9, 0.5f, "key"}}))
      << "in time order, each key's own values over the definition's";
}

// ---------------------------------------------------------------- tracks

TEST_F(SkeletonTest, SetAnimationReplacesAtOnceWithoutCompletingTheOldEntry) {
  SkeletonAnimation* s = make();
  rec.attach(s, true);
  TrackEntry* bomb = s->setAnimation(0, "bomb", false);
  rec.step(h, 3);
  TrackEntry* idle = s->setAnimation(0, "idle", false);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(s->getCurrent(0), idle);
  EXPECT_EQ(bomb->getAnimationName(), "bomb") << "the replaced entry is still readable this frame";
  rec.step(h, 12);
  EXPECT_EQ(rec.calls, (Calls{"0 start:bomb", "1 go", "3 interrupt:bomb", "3 end:bomb", "3 start:idle",
                              "4 idle_go", "13 complete:idle"}));

  // An unknown name changes nothing.
  logcap::clear();
  EXPECT_EQ(s->setAnimation(0, "nope", true), nullptr);
  EXPECT_TRUE(logcap::contains("nope"));
  EXPECT_EQ(s->getCurrent(0), idle);
  EXPECT_EQ(s->setAnimation(-1, "idle", true), nullptr);
}

TEST_F(SkeletonTest, TracksPlayIndependentlyAndClearTrackEndsOne) {
  SkeletonAnimation* s = make();
  rec.attach(s, true);
  s->setAnimation(0, "loop", true);
  s->setAnimation(2, "bomb", false);
  rec.step(h, 5);
  s->clearTrack(0);
  EXPECT_EQ(s->getCurrent(0), nullptr);
  rec.step(h, 7);
  s->clearTracks();
  EXPECT_EQ(s->getCurrent(2), nullptr);
  rec.step(h, 5);
  EXPECT_EQ(rec.calls, (Calls{"0 start:loop", "0 start:bomb [2]", "1 tick", "1 go [2]", "3 half", "5 complete:loop",
                              "5 tick", "5 boom [2]", "5 end:loop", "12 done [2]", "12 complete:bomb [2]",
                              "12 end:bomb [2]"}));
}

TEST_F(SkeletonTest, AddAnimationTakesOverWhenTheCurrentEntryCompletes) {
  SkeletonAnimation* s = make();
  rec.attach(s, true);
  s->setAnimation(0, "bomb", false);
  TrackEntry* idle = s->addAnimation(0, "idle", true, 0.3f);
  ASSERT_NE(idle, nullptr);
  EXPECT_FLOAT_EQ(idle->getDelay(), 0.3f);
  rec.step(h, 12);
  EXPECT_EQ(s->getCurrent(0), idle) << "it takes over in the frame the first one completes";
  EXPECT_EQ(idle->getTrackTime(), 0) << "and waits its delay";
  rec.step(h, 3);
  EXPECT_EQ(rec.calls, (Calls{"0 start:bomb", "1 go", "5 boom", "12 done", "12 complete:bomb", "12 end:bomb",
                              "12 start:idle", "15 idle_go"}));

  // Queued behind a looping entry: it waits for the end of the loop being played, and the rest
  // of that frame already plays the new entry.
  rec.calls.clear();
  s->setAnimation(1, "loop", true);
  rec.step(h, 1);
  s->addAnimation(1, "zero", false);
  rec.step(h, 5);
  EXPECT_EQ(rec.calls, (Calls{"15 start:loop [1]", "16 tick [1]", "18 half [1]", "20 complete:loop [1]",
                              "20 end:loop [1]", "20 start:zero [1]", "20 flash [1]", "20 complete:zero [1]"}));
  EXPECT_EQ(s->getCurrent(1)->getAnimationName(), "zero");
}

TEST_F(SkeletonTest, AddAnimationOnAnEmptyTrackStartsAtOnceAfterItsDelay) {
  SkeletonAnimation* s = make();
  rec.attach(s, true);
  TrackEntry* e = s->addAnimation(3, "zero", false, 0.2f);
  EXPECT_EQ(s->getCurrent(3), e);
  rec.step(h, 3);
  s->addAnimation(3, "idle", false, -5);  // negative delays count as 0
  rec.step(h, 1);
  EXPECT_EQ(rec.calls, (Calls{"0 start:zero [3]", "2 flash [3]", "2 complete:zero [3]", "4 end:zero [3]",
                              "4 start:idle [3]", "4 idle_go [3]"}));
}

// ---------------------------------------------------------------- time scale

TEST_F(SkeletonTest, TimeScaleZeroFreezesAndOtherScalesStretchTime) {
  SkeletonAnimation* s = make();
  rec.attach(s);
  TrackEntry* loop = s->setAnimation(0, "loop", true);
  rec.step(h, 2);
  s->setTimeScale(0);
  rec.step(h, 50);
  EXPECT_NEAR(loop->getTrackTime(), 0.2f, 1e-4);
  s->setTimeScale(1);
  loop->setTimeScale(0);
  rec.step(h, 50);
  EXPECT_NEAR(loop->getTrackTime(), 0.2f, 1e-4) << "an entry's own scale freezes it as well";
  loop->setTimeScale(2);
  rec.step(h, 2);
  EXPECT_EQ(rec.calls, (Calls{"1 tick", "103 half", "104 complete:loop", "104 tick"}));

  // Frozen from inside a listener, on the mark that fired.
  SkeletonAnimation* slider = make();
  slider->setEventListener([slider](TrackEntry*, Event* ev) {
    if (ev->data->name == "half") slider->setTimeScale(0);
  });
  TrackEntry* e = slider->setAnimation(1, "loop", true);
  h.step(100, 0.1f);
  EXPECT_NEAR(e->getTrackTime(), 0.3f, 1e-4);
  EXPECT_FALSE(e->isComplete());
}

// ---------------------------------------------------------------- listeners that change things

TEST_F(SkeletonTest, CompletionListenerMayRemoveTheNode) {
  const size_t before = Ref::liveCount();
  SkeletonAnimation* s = make();
  int events = 0;
  s->setEventListener([&](TrackEntry*, Event*) { ++events; });
  s->setCompletionListener([s](TrackEntry*) { s->removeFromParent(); });
  s->setAnimation(0, "zero", false);
  s->setAnimation(1, "loop", true);  // its key at 0 would fire after track 0 completes
  h.step(1);
  EXPECT_EQ(events, 1) << "nothing fires after the node left in the middle of its update";
  EXPECT_TRUE(h.runningScene()->getChildren().empty());
  h.step(3);
  EXPECT_EQ(Ref::liveCount(), before) << "the node and its entries are gone";
}

TEST_F(SkeletonTest, CompletionListenerMaySetTheNextAnimation) {
  SkeletonAnimation* s = make();
  rec.attach(s);
  int plays = 0;
  s->setCompletionListener([&, s](TrackEntry* e) {
    rec.add(e, "complete:" + e->getAnimationName());
    if (++plays < 3) s->setAnimation(0, "bomb", false);
  });
  s->setAnimation(0, "bomb", false);
  rec.step(h, 40);
  EXPECT_EQ(rec.calls, (Calls{"1 go", "5 boom", "12 done", "12 complete:bomb", "13 go", "17 boom", "24 done",
                              "24 complete:bomb", "25 go", "29 boom", "36 done", "36 complete:bomb"}));
}

TEST_F(SkeletonTest, ReAddedAfterCleanupPlaysOnAndStandsStillWhileDetached) {
  SkeletonAnimation* s = make();
  RefPtr<SkeletonAnimation> pool(s);
  rec.attach(s);
  TrackEntry* loop = s->setAnimation(0, "loop", true);
  rec.step(h, 2);
  s->removeFromParent();  // with cleanup
  rec.step(h, 10);
  EXPECT_NEAR(loop->getTrackTime(), 0.2f, 1e-4) << "no time passes without a parent";
  h.runningScene()->addChild(s);
  s->setRotation(0);
  s->setOpacity(255);
  rec.step(h, 3);
  EXPECT_EQ(rec.calls, (Calls{"1 tick", "13 half", "15 complete:loop", "15 tick"}));
}

// ---------------------------------------------------------------- skins, slots, drawing

TEST_F(SkeletonTest, SkinsAndAttachmentsInBothLayouts) {
  for (auto layout : {fx::SkinLayout::Array, fx::SkinLayout::Object}) {
    SCOPED_TRACE(layout == fx::SkinLayout::Array ? "array" : "object");
    fx::virtualSkeleton("anim/skins", fxFiles(layout));
    SkeletonAnimation* s = SkeletonAnimation::create("anim/skins.json", "anim/skins.atlas");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSkeletonData()->skinNames(), (std::vector<std::string>{"default", "gold"}));
    EXPECT_EQ(s->getSkeletonData()->slotNames(), (std::vector<std::string>{"item1", "item2"}));
    EXPECT_EQ(s->getSkinName(), "");
    EXPECT_EQ(s->getAttachment("item1"), "coin") << "setup attachment";
    EXPECT_EQ(s->getAttachment("item2"), "");

    EXPECT_FALSE(s->setAttachment("item1", "gold_coin")) << "only the gold skin has it";
    EXPECT_TRUE(s->setSkin("gold"));
    EXPECT_EQ(s->getSkinName(), "gold");
    EXPECT_TRUE(s->setAttachment("item1", "gold_coin"));
    EXPECT_TRUE(s->setAttachment("item1", "gem")) << "the default skin still answers";
    EXPECT_EQ(s->getAttachment("item1"), "gem");
    EXPECT_TRUE(s->setAttachment("item1", ""));
    EXPECT_EQ(s->getAttachment("item1"), "");

    logcap::clear();
    EXPECT_FALSE(s->setSkin("silver"));
    EXPECT_EQ(s->getSkinName(), "gold");
    EXPECT_FALSE(s->setAttachment("item9", "gem"));
    EXPECT_FALSE(s->setAttachment("item2", "coin"));
    EXPECT_EQ(s->getAttachment("item2"), "");
    EXPECT_EQ(logcap::count("[SkeletonAnimation]"), 3u);
  }
}

TEST_F(SkeletonTest, AtlasPagesResolveNextToTheAtlasFile) {
  SkeletonAnimation* s = make();
  Atlas* atlas = s->getAtlas();
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->pageImages(), (std::vector<std::string>{"anim/skeleton.png"}));
  EXPECT_EQ(atlas->regionNames(), (std::vector<std::string>{"coin", "gem", "gold_coin"}));

  Atlas* two = Atlas::parse("a.png\nsize: 8,8\nr1\n  xy: 0, 0\n\n\nb.png\nformat: RGBA8888\nr2\nr3\n", "x/y.atlas");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->pageImages(), (std::vector<std::string>{"x/a.png", "x/b.png"}));
  EXPECT_EQ(two->pages()[1].regions, (std::vector<std::string>{"r2", "r3"}));
  EXPECT_TRUE(two->hasRegion("r1"));
}

TEST_F(SkeletonTest, DrawsOneCommandAndHasNoContentSize) {
  struct Collector : Renderer {
    void addCommand(const DrawCommand& c) override { commands.push_back(c); }
    std::vector<DrawCommand> commands;
  } collector;
  Director::getInstance()->setRenderer(&collector);
  SkeletonAnimation* s = make();
  s->setAnimation(0, "loop", true);
  h.step(1);
  Director::getInstance()->setRenderer(nullptr);
  ASSERT_EQ(collector.commands.size(), 1u);
  EXPECT_EQ(collector.commands[0].kind, "skeleton");
  EXPECT_EQ(collector.commands[0].node, s);
  EXPECT_EQ(collector.commands[0].resource, "anim/fx.json");
  EXPECT_EQ(s->getContentSize(), Size(0, 0));
  EXPECT_NE(h.dump(s).find("tracks=\"0:loop\""), std::string::npos) << h.dump(s);
}

// ---------------------------------------------------------------- loading

TEST_F(SkeletonTest, DurationIsTheLargestKeyTimeAnywhereInTheTimelines) {
  const char* json = R"({
    "slots": [{"name": "s", "bone": "time"}],
    "animations": {
      "mixed": {
        "bones": {"time": {"rotate": [{"time": 0.2}], "translate": [{"time": 0.4, "x": 3}]}},
        "slots": {"s": {"color": [{"time": 1.75, "color": "ffffffff"}]}},
        "deform": {"default": {"s": {"a": [{"time": 2.5}, {"curve": [0, 1]}]}}},
        "drawOrder": [{"time": 1.0}]
      },
      "none": {},
      "keysAtZero": {"bones": {"b": {"rotate": [{"angle": 3}]}}},
      "eventsOnly": {"events": [{"name": "e", "time": 3.25}]}
    },
    "events": {"e": {}}
  })";
  SkeletonData* data = SkeletonData::parse(json, nullptr, 1, "t.json");
  ASSERT_NE(data, nullptr);
  EXPECT_FLOAT_EQ(data->findAnimation("mixed")->duration, 2.5f);
  EXPECT_FLOAT_EQ(data->findAnimation("none")->duration, 0);
  EXPECT_FLOAT_EQ(data->findAnimation("keysAtZero")->duration, 0);
  EXPECT_FLOAT_EQ(data->findAnimation("eventsOnly")->duration, 3.25f);
  EXPECT_EQ(data->animationNames(), (std::vector<std::string>{"mixed", "none", "keysAtZero", "eventsOnly"}));
}

TEST_F(SkeletonTest, FilesThatCannotBeLoadedGiveNoNode) {
  const std::string goodAtlas = fxFiles().atlas;
  const std::string goodJson = fxFiles().json;
  struct Bad {
    const char* what;
    std::string json;
    std::string atlas;
  };
  const std::vector<Bad> cases = {
      {"json missing", "", goodAtlas},
      {"atlas missing", goodJson, ""},
      {"json not JSON", "{\"slots\": [", goodAtlas},
      {"json not an object", "[1, 2]", goodAtlas},
      {"slot without a name", R"({"slots": [{"bone": "root"}]})", goodAtlas},
      {"skin names an unknown slot", R"({"skins": {"default": {"ghost": {"a": {}}}}})", goodAtlas},
      {"skins neither list nor object", R"({"skins": 3})", goodAtlas},
      {"undefined event key", R"({"animations": {"a": {"events": [{"name": "x", "time": 1}]}}})", goodAtlas},
      {"negative key time", R"({"animations": {"a": {"bones": {"b": {"rotate": [{"time": -1}]}}}}})", goodAtlas},
      {"key time as text", R"({"animations": {"a": {"bones": {"b": {"rotate": [{"time": "1"}]}}}}})", goodAtlas},
      {"key time beyond float", R"({"animations": {"a": {"drawOrder": [{"time": 1e300}]}}})", goodAtlas},
      {"atlas property before any page", goodJson, "size: 64,64\npage.png\n"},
      {"atlas without pages", goodJson, "\n\n  \n"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string base = "bad/" + std::to_string(i);
    if (!cases[i].json.empty()) fx::virtualFile(base + ".json", cases[i].json);
    if (!cases[i].atlas.empty()) fx::virtualFile(base + ".atlas", cases[i].atlas);
    logcap::clear();
    EXPECT_EQ(SkeletonAnimation::create(base + ".json", base + ".atlas"), nullptr);
    EXPECT_TRUE(logcap::contains("[SkeletonAnimation] no skeleton from \"" + base + ".json\""));
  }
  fx::virtualFile("bad/ok.json", goodJson);
  fx::virtualFile("bad/ok.atlas", goodAtlas);
  EXPECT_NE(SkeletonAnimation::create("bad/ok.json", "bad/ok.atlas"), nullptr) << "the same files, well formed";
}

}  // namespace

TEST_F(SkeletonTest, AtlasPagesComeFromTheTextureCacheWhenTheirImagesExist) {
  fx::virtualFile("anim/skeleton.png", fx::png(4, 4));
  engine::skel::Atlas* atlas = engine::skel::Atlas::load("anim/fx.atlas");
  ASSERT_NE(atlas, nullptr);
  ASSERT_EQ(atlas->pageImages().size(), 1u);
  engine::Texture2D* page = atlas->pageTexture(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page, engine::Director::getInstance()->getTextureCache()->getTextureForKey("anim/skeleton.png"));
  EXPECT_EQ(atlas->pageTexture(1), nullptr);

  // A page whose picture is missing leaves the atlas usable.
  fx::virtualSkeleton("anim/bare", fx::skeleton({{"idle", 1.0f, {}}}, {}, {}, fx::SkinLayout::Array, "none.png"));
  engine::skel::Atlas* bare = engine::skel::Atlas::load("anim/bare.atlas");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->pageTexture(0), nullptr);
}
