/*
 * Checks the coin counter from outside: tests change the shared coin store, move the clock by hand
 * and read the number back from the label. They cover the first number shown, instant drops, timed
 * counting up, which counter is the current one, and the shake on a refused spend. The store is
 * shared by the whole process, so a test that expects an exact amount sets it first.
 */
#include "game/progression/coin_hud.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "engine/text/label.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "game/progression/coin_manager.h"

namespace {

engine::test::HarnessConfig withAssets() {
  engine::test::HarnessConfig config;
  config.assetRoots = {engine::test::assetsDir()};
  return config;
}

class CoinHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    java.install();
    // The database folder is pointed at the harness's writable directory before a test body uses
    // the store.
    zorva::BaseDbHelper::setFolder(h.writableDir());
    scene = engine::Scene::create();
    h.runScene(scene);
  }
  void TearDown() override { engine::logcap::setEcho(true); }

  static CoinManager& coins() { return *CoinManager::shared(); }
  // Sets the count without telling anyone, then tells the counters, as a change of the store would.
  static void changeTo(int n) {
    // setInt alone leaves existing counters on their old number; they react to notifyChanged. Some
    // tests use this gap on purpose.
    coins().setInt(kCoins, n);
    coins().notifyChanged(kCoins);
  }
  CoinHud* addHud() {
    CoinHud* hud = CoinHud::create();
    if (hud) scene->addChild(hud);
    return hud;
  }
  static std::string shown(CoinHud* hud) { return hud->getLabel()->getString(); }

  engine::test::Harness h{withAssets()};
  engine::test::JavaEnv java;
  engine::Scene* scene = nullptr;
};

TEST_F(CoinHudTest, ShowsTheHeldCoinsInItsLook) {
  // Set before the counter exists and without a notification, so the number can only appear if the
  // counter reads the store when it is created.
  coins().setInt(kCoins, 1234);
  CoinHud* hud = addHud();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(shown(hud), "1234");
  EXPECT_EQ(hud->getContentSize(), engine::Size(208, 81));
  EXPECT_FALSE(hud->isTouchEnabled());
  EXPECT_EQ(hud->getTag(), CoinHud::kTag);
  ASSERT_NE(hud->getClickMask(), nullptr);
  // The pressed look has the counter's shape: one picture of the label background.
  ASSERT_NE(hud->getClickMask()->getStencil(), nullptr);
  // The layout is forced first, so the stencil's children are counted in their settled state.
  hud->forceLayout();
  EXPECT_EQ(hud->getClickMask()->getStencil()->getChildrenCount(), 1);
  EXPECT_FALSE(engine::logcap::contains("cannot"));
}

TEST_F(CoinHudTest, FallsAtOnceAndCountsUpLinearlyWithinItsBounds) {
  // Rising by 10 is expected to take 0.5 seconds, while rising by 100 or by 4800 takes 0.6; a fall
  // takes no time.
  const struct {
    int from, to;
    float seconds;  // 0: at once
  } cases[] = {{500, 200, 0}, {200, 300, 0.6f}, {200, 210, 0.5f}, {200, 5000, 0.6f}};
  for (const auto& c : cases) {
    changeTo(c.from);
    CoinHud* hud = addHud();
    ASSERT_NE(hud, nullptr);
    changeTo(c.to);
    if (c.seconds == 0) {
      EXPECT_EQ(shown(hud), std::to_string(c.to)) << c.from << "->" << c.to;
    } else {
      h.advance(c.seconds / 2);
      const int half = std::stoi(shown(hud));
      const int mid = c.from + (c.to - c.from) / 2;
      // The tolerance is a tenth of the rise plus one. From 200 to 5000 the middle is 2600 and the
      // allowance 481, so a count that is not close to linear fails.
      EXPECT_NEAR(half, mid, (c.to - c.from) / 10 + 1) << c.from << "->" << c.to;
      // The two steps close in on the end of the count: for 0.6 seconds it is read at 0.55, still
      // short of the target, and at 0.65, when it must have arrived.
      h.advance(c.seconds / 2 - 0.05f);
      EXPECT_LT(std::stoi(shown(hud)), c.to) << c.from << "->" << c.to;
      h.advance(0.1f);
      EXPECT_EQ(shown(hud), std::to_string(c.to)) << c.from << "->" << c.to;
    }
    // Removed so that the next case starts with no counter from this one on the scene.
    hud->removeFromParent();
  }
}

TEST_F(CoinHudTest, AChangeDuringACountComparesWithTheNumberShown) {
  changeTo(100);
  CoinHud* hud = addHud();
  changeTo(400);
  // Half of the 0.6 seconds from 100 to 400 shows about 250. The drop to about 230 is still above
  // 100, so comparing with the starting number would wrongly count up.
  h.advance(0.3f);
  const int midway = std::stoi(shown(hud));
  ASSERT_GT(midway, 150);
  ASSERT_LT(midway, 400);
  // Below what is shown (though above where the count started): drops at once.
  changeTo(midway - 20);
  EXPECT_EQ(shown(hud), std::to_string(midway - 20));
  // Waiting past the end of the first count proves that it was stopped and does not write over the
  // dropped number.
  h.advance(1);
  EXPECT_EQ(shown(hud), std::to_string(midway - 20));
}

TEST_F(CoinHudTest, OtherItemsLeaveTheNumberAlone) {
  changeTo(300);
  CoinHud* hud = addHud();
  // The store silently holds 50 from here on, so a counter that reacted to another item's
  // notification would leave 300 and give itself away.
  coins().setInt(kCoins, 50);
  for (VirtualItemType other : {kHints, kRefresh, kJigsaw}) coins().notifyChanged(other);
  h.advance(1);
  EXPECT_EQ(shown(hud), "300");
}

TEST_F(CoinHudTest, TheCurrentCounterFollowsConstructionAndLife) {
  EXPECT_EQ(CoinHud::getCurrent(), nullptr);
  CoinHud* screen = addHud();
  CoinHud* popup = addHud();
  // The counter created last is the current one, and removing it hands the role back to the one
  // before.
  EXPECT_EQ(CoinHud::getCurrent(), popup);
  // Both hear every change.
  coins().addCoins(5);
  // One second is longer than the longest count, so both counters have settled when they are
  // compared.
  h.advance(1);
  EXPECT_EQ(shown(screen), shown(popup));
  popup->removeFromParent();
  EXPECT_EQ(CoinHud::getCurrent(), screen);
  screen->removeFromParent();
  EXPECT_EQ(CoinHud::getCurrent(), nullptr);
}

TEST_F(CoinHudTest, ARefusedSpendShakesTheCurrentCounterOnly) {
  changeTo(10);
  CoinHud* screen = addHud();
  CoinHud* popup = addHud();
  EXPECT_FALSE(coins().useCoins(50, kWayNone));
  EXPECT_EQ(coins().getCoins(), 10);
  // The shake is the only action expected to run, so counting actions shows which of the two
  // counters received it.
  EXPECT_EQ(popup->runningActionCount(), 1u);
  EXPECT_EQ(screen->runningActionCount(), 0u);
  h.advance(0.1f);
  EXPECT_GT(popup->getScale(), 1.f);
  // At 0.1 seconds the counter is enlarged, and by 0.5 it must be back at scale 1; a leftover
  // would make it grow with each refusal.
  h.advance(0.4f);
  EXPECT_FLOAT_EQ(popup->getScale(), 1.f);
  EXPECT_EQ(shown(popup), "10");
  // With no counter left the refusal still changes nothing, and nothing is left to shake.
  popup->removeFromParent();
  screen->removeFromParent();
  EXPECT_FALSE(coins().useCoins(50, kWayNone));
  EXPECT_EQ(coins().getCoins(), 10);
}

}  // namespace
