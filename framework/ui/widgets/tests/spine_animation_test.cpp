#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/test/fixtures_anim.h"
#include "framework/ui/widgets/external_calls.h"
#include "framework/ui/widgets/spine_animation.h"
#include "widget_test_support.h"

namespace fx = engine::test::fixtures;
using zorva::SpineAnimation;

namespace {

class SpineAnimationTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fx::virtualSkeleton("spine/box", fx::skeleton({{"idle", 0.5f}, {"open", 1.0f}, {"fx", 0.25f}}));
  }

  SpineAnimation* makeBox() {
    SpineAnimation* box = zorva::ext::makeNode<SpineAnimation>(scene(), "spine/box.json", "");
    EXPECT_NE(box, nullptr);
    return box;
  }

  // Frame times at which an entry started on the track.
  void recordStarts(SpineAnimation* box, int track) {
    starts.clear();
    box->getSkeleton()->setStartListener([this, track](engine::skel::TrackEntry* e) {
      if (e->getTrackIndex() == track) starts.push_back(engine::clock::frameTime());
    });
  }

  std::vector<double> starts;
};

TEST_F(SpineAnimationTest, TheAtlasNameFollowsTheJsonFileUnlessGiven) {
  const fx::SkeletonFiles files = fx::skeleton({{"idle", 1.0f}});
  fx::virtualSkeleton("spine/icon_alert", files);
  fx::virtualFile("spine/noext", files.json);
  fx::virtualFile("spine/noext.atlas", files.atlas);
  fx::virtualFile("packs/custom.atlas", files.atlas);

  struct Case {
    const char* json;
    const char* atlas;
    const char* loaded;
  };
  const Case cases[] = {
      {"spine/icon_alert.json", "", "spine/icon_alert.atlas"},
      {"spine/noext", "", "spine/noext.atlas"},
      {"spine/icon_alert.json", "packs/custom.atlas", "packs/custom.atlas"},
  };
  for (const Case& c : cases) {
    SpineAnimation* node = zorva::ext::makeNode<SpineAnimation>(scene(), c.json, c.atlas);
    ASSERT_NE(node, nullptr) << c.json;
    ASSERT_NE(node->getSkeleton()->getAtlas(), nullptr);
    EXPECT_NE(node->getSkeleton()->getAtlas()->getFile().find(c.loaded), std::string::npos) << c.json;
    EXPECT_EQ(node->getChildrenCount(), 1);
    EXPECT_EQ(node->getContentSize(), (engine::Size{0, 0}));
  }
  EXPECT_EQ(SpineAnimation::atlasFor("anim.v2/bomb"), "anim.atlas") << "a dot in a folder name counts";

  EXPECT_EQ(zorva::ext::makeNode<SpineAnimation>(scene(), "spine/missing.json", ""), nullptr);
  EXPECT_TRUE(engine::logcap::contains("SpineAnimation: cannot load spine/missing.json"));
}

// The wait between the end of one play and the start of the next, over many plays.
TEST_F(SpineAnimationTest, RandomIdleWaitsWholeSecondsBetweenPlays) {
  struct Case {
    int minInterval;
    int maxInterval;
    std::set<int> waits;
  };
  const Case cases[] = {{3, 3, {3}}, {2, 5, {2, 3, 4}}, {5, 2, {5, 6, 7}}};
  for (const Case& c : cases) {
    SpineAnimation* box = makeBox();
    recordStarts(box, 0);
    box->randomAnimation(0, {"idle"}, c.minInterval, c.maxInterval);
    ASSERT_NE(box->getSkeleton()->getCurrent(0), nullptr) << "plays at once";
    EXPECT_EQ(box->getSkeleton()->getCurrent(0)->getAnimationName(), "idle");
    EXPECT_FALSE(box->getSkeleton()->getCurrent(0)->getLoop());

    h().runUntil([&] { return starts.size() >= 16; }, 200);
    std::set<int> seen;
    for (size_t i = 1; i < starts.size(); ++i) seen.insert(static_cast<int>(std::lround(starts[i] - starts[i - 1] - 0.5)));
    EXPECT_EQ(seen, c.waits) << c.minInterval << " .. " << c.maxInterval;
    box->removeFromParent();
  }
}

TEST_F(SpineAnimationTest, RandomIdleIgnoresOtherTracksAndAnEmptyList) {
  SpineAnimation* box = makeBox();
  std::vector<std::string> completed;
  box->setOnCompleteCallback([&](const std::string& name) { completed.push_back(name); });
  box->randomAnimation(0, {}, 1, 2);
  EXPECT_EQ(box->getSkeleton()->getCurrent(0), nullptr) << "an empty list plays nothing";
  box->setAnimation(1, "fx", false);
  h().advance(0.5f);
  EXPECT_EQ(completed, std::vector<std::string>{"fx"}) << "and leaves the listener in place";

  box->randomAnimation(0, {"open"}, 1, 1);
  h().advance(0.5f);
  box->setAnimation(1, "fx", false);
  h().advance(0.4f);  // fx completes on track 1 while open still plays on track 0
  EXPECT_FALSE(box->getSkeleton()->isScheduled("random_play"));
  h().advance(0.2f);  // open completes
  EXPECT_TRUE(box->getSkeleton()->isScheduled("random_play"));
}

TEST_F(SpineAnimationTest, ACompletionCallbackStopsTheIdlePlayerAndHearsEveryTrack) {
  SpineAnimation* box = makeBox();
  recordStarts(box, 0);
  box->randomAnimation(0, {"idle"}, 1, 1);
  std::vector<std::string> completed;
  box->setOnCompleteCallback([&](const std::string& name) { completed.push_back(name); });
  box->setAnimation(1, "fx", false);
  h().advance(3.0f);
  EXPECT_EQ(completed, (std::vector<std::string>{"fx", "idle"}));
  EXPECT_EQ(starts.size(), 1u) << "no play after the listener was replaced";
  EXPECT_FALSE(box->getSkeleton()->isScheduled("random_play"));

  box->setColor(engine::Color3B::RED);
  EXPECT_EQ(box->getColor(), engine::Color3B::RED);
  EXPECT_EQ(box->getSkeleton()->getColor(), engine::Color3B::RED);
}

}  // namespace
