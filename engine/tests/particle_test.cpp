#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/fixtures_anim.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;
namespace fx = engine::test::fixtures;

namespace {

struct ParticleTest : ::testing::Test {
  void SetUp() override { h.runScene(Scene::create()); }
  ParticleSystem* make(float duration, float life, float lifeVar, const std::string& name = "particle/p.plist") {
    fx::virtualFile(name, fx::particle(duration, life, lifeVar));
    ParticleSystem* p = ParticleSystem::create(name);
    EXPECT_NE(p, nullptr);
    return p;
  }
  // The frame (from 1) in which the condition first holds; 0 when it never does.
  int frameWhen(const std::function<bool()>& cond, int maxFrames, float dt) {
    for (int f = 1; f <= maxFrames; ++f) {
      h.step(1, dt);
      if (cond()) return f;
    }
    return 0;
  }
  Harness h;
};

TEST_F(ParticleTest, ReadsTheDescriptionFile) {
  fx::virtualFile("particle/star.plist", fx::particle(0.5f, 1.25f, 0.25f, 40, "particle/star.png"));
  ParticleSystem* p = ParticleSystem::create("particle/star.plist");
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
  EXPECT_FLOAT_EQ(p->getLife(), 1.25f);
  EXPECT_FLOAT_EQ(p->getLifeVar(), 0.25f);
  EXPECT_EQ(p->getTotalParticles(), 40);
  EXPECT_FLOAT_EQ(p->getEmissionRate(), 32) << "total over life when the file stores no rate";
  EXPECT_EQ(p->getTextureFileName(), "particle/star.png");
  EXPECT_EQ(p->getAnchorPoint(), Vec2(0, 0));
  EXPECT_TRUE(p->isActive());
  EXPECT_FALSE(p->isFinished());
}

TEST_F(ParticleTest, FinishesWhenInactiveForLifePlusVariance) {
  struct Case {
    float duration, life, lifeVar, dt;
    int inactiveFrame, finishedFrame;  // 0: never within 400 frames
  };
  const std::vector<Case> cases = {
      {0.5f, 1.0f, 0.2f, 0.1f, 5, 17},
      {0.5f, 1.0f, 0.2f, 1.f / 60, 30, 102},
      {0, 0, 0, 0.1f, 1, 1},
      {0.25f, 0.5f, 0, 1.0f, 1, 1},  // both fall inside one long frame
      {-1, 0.5f, 0.5f, 0.1f, 0, 0},  // endless
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "duration " << c.duration << " life " << c.life << "+" << c.lifeVar
                                    << " dt " << c.dt);
    ParticleSystem* p = make(c.duration, c.life, c.lifeVar);
    h.runningScene()->addChild(p);
    int inactive = 0, finished = 0;
    for (int f = 1; f <= 400 && !finished; ++f) {
      h.step(1, c.dt);
      if (!inactive && !p->isActive()) inactive = f;
      if (p->isFinished()) finished = f;
    }
    EXPECT_EQ(inactive, c.inactiveFrame);
    EXPECT_EQ(finished, c.finishedFrame);
    EXPECT_EQ(p->getParent(), h.runningScene()) << "stays without auto-remove";
    p->removeFromParent();
  }
}

TEST_F(ParticleTest, StopEndsEmissionAndTheParticlesLiveOn) {
  ParticleSystem* p = make(-1, 0.3f, 0.1f);
  h.runningScene()->addChild(p);
  h.step(10, 0.1f);
  EXPECT_TRUE(p->isActive());
  EXPECT_GT(p->getParticleCount(), 0);
  p->stopSystem();
  EXPECT_FALSE(p->isActive());
  EXPECT_EQ(frameWhen([p] { return p->isFinished(); }, 50, 0.1f), 4);
  EXPECT_EQ(p->getParticleCount(), 0);
}

TEST_F(ParticleTest, AutoRemoveLeavesTheParentWithCleanup) {
  const size_t before = Ref::liveCount();
  ParticleSystem* p = make(0.2f, 0.3f, 0);
  p->setAutoRemoveOnFinish(true);
  h.runningScene()->addChild(p);
  EXPECT_EQ(frameWhen([this] { return h.runningScene()->getChildren().empty(); }, 50, 0.1f), 5);
  h.step(2);
  EXPECT_EQ(Ref::liveCount(), before) << "the parent held the last reference";
}

TEST_F(ParticleTest, ResetEmitsAgainFromTheStart) {
  ParticleSystem* p = make(0.2f, 0.3f, 0);
  h.runningScene()->addChild(p);
  EXPECT_EQ(frameWhen([p] { return p->isFinished(); }, 50, 0.1f), 5);
  h.step(5, 0.1f);
  p->resetSystem();
  EXPECT_TRUE(p->isActive());
  EXPECT_FALSE(p->isFinished());
  EXPECT_FLOAT_EQ(p->getElapsed(), 0);
  EXPECT_EQ(frameWhen([p] { return !p->isActive(); }, 50, 0.1f), 2);
  EXPECT_EQ(frameWhen([p] { return p->isFinished(); }, 50, 0.1f), 3);
}

TEST_F(ParticleTest, APooledSystemSurvivesCleanupAndFinishesAgainWhenReused) {
  ParticleSystem* made = make(0.2f, 0.3f, 0);
  RefPtr<ParticleSystem> pool(made);  // the pool's reference
  ParticleSystem* p = pool.get();
  p->setAutoRemoveOnFinish(true);
  p->schedule([](float) {}, 10.f, "later");
  for (int use = 0; use < 3; ++use) {
    SCOPED_TRACE(use);
    ASSERT_EQ(p->getParent(), nullptr) << "free for reuse";
    p->resetSystem();
    p->setRotation(0);
    h.runningScene()->addChild(p);
    EXPECT_EQ(frameWhen([p] { return p->getParent() == nullptr; }, 50, 0.1f), 5);
    EXPECT_TRUE(p->isFinished());
    EXPECT_FALSE(p->isScheduled("later")) << "removed with cleanup";
  }
  // Detached, it stands still.
  p->resetSystem();
  h.step(20, 0.1f);
  EXPECT_TRUE(p->isActive());
  EXPECT_FLOAT_EQ(p->getElapsed(), 0);
}

TEST_F(ParticleTest, DrawsOneCommand) {
  struct Collector : Renderer {
    void addCommand(const DrawCommand& c) override { commands.push_back(c); }
    std::vector<DrawCommand> commands;
  } collector;
  Director::getInstance()->setRenderer(&collector);
  ParticleSystem* p = make(-1, 1, 0, "particle/fire.plist");
  h.runningScene()->addChild(p);
  h.step(1);
  Director::getInstance()->setRenderer(nullptr);
  ASSERT_EQ(collector.commands.size(), 1u);
  EXPECT_EQ(collector.commands[0].kind, "particle");
  EXPECT_EQ(collector.commands[0].resource, "particle/fire.plist");
}

TEST_F(ParticleTest, AMissingOrMalformedFileGivesNoSystem) {
  const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  struct Bad {
    const char* what;
    std::string text;  // empty: no file
  };
  const std::vector<Bad> cases = {
      {"missing", ""},
      {"not a property list", "maxParticles = 5"},
      {"an array at the top", head + "<array><integer>1</integer></array></plist>"},
      {"no maxParticles", head + "<dict><key>duration</key><real>1</real></dict></plist>"},
      {"negative maxParticles", head + "<dict><key>maxParticles</key><integer>-3</integer></dict></plist>"},
      {"duration as text", head +
                               "<dict><key>maxParticles</key><integer>3</integer>"
                               "<key>duration</key><string>1</string></dict></plist>"},
      {"life not a number", head +
                                "<dict><key>maxParticles</key><integer>3</integer>"
                                "<key>particleLifespan</key><real>nan</real></dict></plist>"},
      {"texture not text", head +
                               "<dict><key>maxParticles</key><integer>3</integer>"
                               "<key>textureFileName</key><integer>3</integer></dict></plist>"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string name = "bad/" + std::to_string(i) + ".plist";
    if (!cases[i].text.empty()) fx::virtualFile(name, cases[i].text);
    logcap::clear();
    EXPECT_EQ(ParticleSystem::create(name), nullptr);
    EXPECT_TRUE(logcap::contains("[ParticleSystem] \"" + name + "\"") ||
                logcap::contains("[ParticleSystem] cannot read \"" + name + "\""));
  }
}

}  // namespace
