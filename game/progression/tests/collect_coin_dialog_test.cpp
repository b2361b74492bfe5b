// The collect dialog through the harness: its rows for each shape of reward, the credit that
// lands as the dialog opens (never on CLAIM, never twice), and CLAIM closing it once.
#include "game/progression/collect_coin_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "engine/text/label.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "game/progression/coin_manager.h"

namespace {

// The harness is a member built together with the fixture, so its configuration has to be ready
// before SetUp runs.
engine::test::HarnessConfig withAssets() {
  engine::test::HarnessConfig config;
  config.assetRoots = {engine::test::assetsDir()};
  return config;
}

// The kinds whose counts are set and compared here; jigsaw pieces and IQ times are not tracked.
constexpr VirtualItemType kKinds[] = {kCoins, kChange, kHints, kRefresh, kWand};

// The dialog pays into the shared CoinManager, so the tests watch that one instead of building
// their own.
class CollectDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    engine::logcap::clear();
    java.install();
    zorva::BaseDbHelper::setFolder(h.writableDir());
    // Starting from 10 rather than 0 lets a wrongly subtracted reward show up as a lower count.
    for (VirtualItemType t : kKinds) CoinManager::shared()->setInt(t, 10);
    // A scene must be running, because the dialog attaches itself to it.
    h.runScene(engine::Scene::create());
  }
  void TearDown() override { engine::logcap::setEcho(true); }

  static std::map<VirtualItemType, int> held() {
    std::map<VirtualItemType, int> out;
    for (VirtualItemType t : kKinds) out[t] = CoinManager::shared()->getCount(t);
    return out;
  }

  struct Row {
    engine::Vec2 at;  // from the centre of the screen
    std::string amount;
  };
  // Collects the rows under one dialog in tree order. Positions are taken from the screen's
  // centre, so the expected values do not depend on the visible size. A row without an amount
  // label gives "?", which fails the comparison instead of dereferencing null.
  std::vector<Row> rows(CollectCoinDialog* d) const {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    std::vector<Row> out;
    for (engine::Node* n : h.findAll([](engine::Node* n) { return dynamic_cast<CollectItem*>(n) != nullptr; }, d)) {
      auto* amount = zorva::findChildById<engine::Label>(n, "amount");
      out.push_back({n->getPosition() - engine::Vec2{visible.width / 2, visible.height / 2},
                     amount ? amount->getString() : "?"});
    }
    return out;
  }

  engine::test::Harness h{withAssets()};
  engine::test::JavaEnv java;
};

TEST_F(CollectDialogTest, EachRewardShowsItsRowsAndIsCreditedAsTheDialogOpens) {
  struct Case {
    const char* what;
    std::vector<int> counts;  // by item kind; empty for the coins form with `coins`
    int coins;
    std::vector<engine::Vec2> at;
    std::vector<std::string> amounts;
    std::map<VirtualItemType, int> gained;
  };
  // One row stands alone, three form one above two with the right one first, and four form a two
  // by two block. Rows follow the order of the item kinds: {50, 1, 0, 2, 0, 0, 1} gives 50 coins,
  // 1 change, 2 refreshes and 1 wand.
  const Case cases[] = {
      {"coins alone", {}, 100, {{0, 100}}, {"100"}, {{kCoins, 100}}},
      {"three tools", {0, 3, 3, 3, 0, 0, 0}, 0, {{0, 150}, {100, -100}, {-100, -100}}, {"3", "3", "3"},
       {{kChange, 3}, {kHints, 3}, {kRefresh, 3}}},
      {"four kinds", {50, 1, 0, 2, 0, 0, 1}, 0, {{-100, 150}, {100, 150}, {-100, -100}, {100, -100}},
       {"50", "1", "2", "1"}, {{kCoins, 50}, {kChange, 1}, {kRefresh, 2}, {kWand, 1}}},
      {"zero and negative entries get no row and pay nothing", {0, -2, 0, 4, 0, 0, 0}, 0, {{0, 100}}, {"4"},
       {{kRefresh, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each case, since the credits of earlier cases stay in the shared manager.
    const std::map<VirtualItemType, int> before = held();
    CollectCoinDialog* d = c.counts.empty() ? showCollectAnimation(c.coins, kWayIaa) : showCollectAnimation(c.counts, kWayFree);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getParent(), h.runningScene());
    EXPECT_EQ(d->getLocalZOrder(), 600);
    const std::vector<Row> r = rows(d);
    ASSERT_EQ(r.size(), c.at.size());
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].at, c.at[i]) << i;
      EXPECT_EQ(r[i].amount, c.amounts[i]) << i;
    }
    // Credited before anything is pressed.
    for (VirtualItemType t : kKinds) {
      // A kind missing from gained must keep its count, so a payment to the wrong kind fails too.
      const auto g = c.gained.find(t);
      EXPECT_EQ(held().at(t), before.at(t) + (g == c.gained.end() ? 0 : g->second)) << t;
    }
    d->removeFromParent();
  }
  EXPECT_FALSE(engine::logcap::contains("[Collect]"));
}

TEST_F(CollectDialogTest, ANonPositiveCoinRewardShowsItsRowButTakesNothing) {
  const int coins = CoinManager::shared()->getCoins();
  CollectCoinDialog* d = showCollectAnimation(-30, kWayFree);
  ASSERT_NE(d, nullptr);
  // The coins form keeps its row for -30, unlike the list form, which leaves out entries that are
  // not positive.
  EXPECT_EQ(rows(d).size(), 1u);
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins);
}

TEST_F(CollectDialogTest, ClaimPressedTwiceAnswersOnceClosesAndPaysNothingMore) {
  CollectCoinDialog* d = showCollectAnimation(100, kWayIaa);
  ASSERT_NE(d, nullptr);
  std::vector<int> results;
  d->setCallback([&](int r) { results.push_back(r); });
  // Read after the dialog has opened, so the 100 coins are already included and the last check
  // shows that CLAIM adds nothing.
  const int coins = CoinManager::shared()->getCoins();
  zorva::FlatButton* claim = d->getClaimButton();
  ASSERT_NE(claim, nullptr);
  h.step();
  EXPECT_FALSE(h.isShown(claim));  // it comes in after the rows
  h.advance(0.6f);
  ASSERT_TRUE(h.isShown(claim));
  EXPECT_EQ(claim->getContentSize(), engine::Size(300, 100));
  // The point is kept before the first tap, because that tap hides the button and the second must
  // land on the same spot.
  const engine::Vec2 at = h.worldCenter(claim);
  h.tap(at);
  h.tap(at);
  EXPECT_EQ(results, std::vector<int>{CollectCoinDialog::kClaimed});
  EXPECT_FALSE(claim->isVisible());
  EXPECT_TRUE(d->isDismissing());
  // Gives the closing time to finish. The dialog is gone from the tree afterwards, so d is not
  // used past this point.
  h.advance(1);
  EXPECT_TRUE(h.findAll([](engine::Node* n) { return dynamic_cast<CollectCoinDialog*>(n) != nullptr; }).empty());
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins);
}

}  // namespace
