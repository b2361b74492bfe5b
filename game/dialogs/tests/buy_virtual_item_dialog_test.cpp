// The buy-tool dialog through the harness, opened the way the board opens it (the tool offer
// installed by installGameHooks): its look for each tool, a purchase with enough and too few
// coins, and the rewarded video with every outcome, a stranger's video and a late reward.
#include "game/dialogs/buy_virtual_item_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base_game_scene.h"
#include "app/launch/tests/desktop_ads.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/tests/test_support.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "game/dialogs/tests/dialog_support.h"
#include "game/play/tool_offer.h"
#include "game/progression/coin_hud.h"
#include "game/progression/coin_manager.h"
#include "host/desktop_java_side.h"

using engine::java::AdAnswer;

namespace {

// A level scene with nothing but one tool button, where the fly-ins land.
class ToolScene : public BaseGameScene {
 public:
  using BaseGameScene::init;
  // Calls the init of BaseScene and passes over that of BaseGameScene, so no level is set up. The
  // cast gives the null a type, which picks the overload that takes a state.
  bool init() override {
    if (!BaseScene::init(static_cast<zorva::SceneState*>(nullptr))) return false;
    button = engine::Node::create();
    button->setName("btn_hints");
    button->setContentSize({120, 120});
    button->setPosition(500, 100);
    addChild(button);
    return true;
  }
  Puzzle* getPuzzle() override { return nullptr; }
  void restart() override {}
  void giveUp() override {}
  void revive() override {}
  GameToolButton* getToolButton(VirtualItemType) override { return nullptr; }
  void playNext() override {}
  void bombRevive() override {}
  int getFinishProgress() override { return 0; }
  void saveFailed() override {}
  void reportFailEvent(std::string) override {}
  zorva::SceneState* getState() override { return nullptr; }

  engine::Node* button = nullptr;
};

// Gives each test a running level scene, 1000 coins and no hints, with the ads' answers scripted.
// The sprites and buttons are found by their layout ids.
class BuyToolTest : public dialogs_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine::java::DesktopJavaSide().install();
    // Comes after the Java side, so that the scripted ads answer in place of the host's.
    ads.install();
    level = zorva::create<ToolScene>();
    ASSERT_NE(level, nullptr);
    h.runScene(level);
    h.step();
    coins().setInt(kCoins, 1000);
    coins().setInt(kHints, 0);
  }

  static CoinManager& coins() { return *CoinManager::shared(); }

  // Goes through the installed offer and not the dialog's own factory, so the hook is tested as
  // well. The result is null when no dialog of this type was opened.
  BuyVirtualItemDialog* open(VirtualItemType type) {
    auto* d = dynamic_cast<BuyVirtualItemDialog*>(tooloffer::show(type));
    if (d) h.advance(0.5f);  // past the pop-in
    return d;
  }
  static zorva::FlatButton* button(BuyVirtualItemDialog* d, const char* id) {
    return zorva::findChildById<zorva::FlatButton>(d, id);
  }
  static engine::Sprite* icon(BuyVirtualItemDialog* d, const char* id) { return zorva::findChildById<engine::Sprite>(d, id); }
  // The pointer is first looked for among the nodes on the stage and followed only when found
  // there, so this may be asked about a dialog that has already been freed.
  bool open(BuyVirtualItemDialog* d) const {
    return !h.findAll([d](engine::Node* n) { return n == d; }).empty() && !d->isDismissing();
  }

  svc_test::EventRecorder events;
  engine::java::DesktopAds ads{gameAdNatives()};
  ToolScene* level = nullptr;
};

TEST_F(BuyToolTest, EachToolsOfferShowsItsTitlePriceAndPicturesAndIsCounted) {
  struct Case {
    VirtualItemType type;
    const char* title;
    const char* event;
    const char* picture;
  };
  const Case cases[] = {
      {kChange, "MORE CHANGE", "Ad_change_show", "common/img_change.png"},
      {kHints, "MORE HINTS", "Ad_hints_show", "common/img_hint.png"},
      {kRefresh, "MORE REFRESH", "Ad_refresh_show", "common/img_refresh.png"},
      {kWand, "MORE WANDS", "Ad_wand_show", "common/img_wand.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Emptied for each tool, so that the count of one below belongs to this opening alone.
    events.events.clear();
    BuyVirtualItemDialog* d = open(c.type);
    ASSERT_NE(d, nullptr);
    auto* title = zorva::findChildById<engine::Label>(d->getFrame(), "title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), zorva::L_STR(c.title));
    EXPECT_EQ(d->getFrame()->getContentSize(), engine::Size(700, 594));
    ASSERT_NE(button(d, "btn_buy"), nullptr);
    EXPECT_EQ(button(d, "btn_buy")->getText(), "300");
    // The dialog shows the tool twice, once for each offer: the first picture goes with the video,
    // the second with the coins.
    for (const char* id : {"tool_name1", "tool_name2"}) {
      ASSERT_NE(icon(d, id), nullptr) << id;
      EXPECT_EQ(icon(d, id)->getResourceName(), c.picture) << id;
    }
    EXPECT_EQ(events.named(c.event).size(), 1u);
    // While the dialog is open, its own coin counter is the current one.
    EXPECT_EQ(CoinHud::getCurrent(), d->getCoinHud());
    d->removeFromParent();
  }
  EXPECT_FALSE(logged("[BuyTool]"));
}

TEST_F(BuyToolTest, ThreeToolsForEnoughCoinsFlyInFromTheCoinOfferAndTheDialogCloses) {
  // Exactly the price, so the purchase has to go through and leave 300 - 300 = 0.
  coins().setInt(kCoins, 300);
  BuyVirtualItemDialog* d = open(kHints);
  ASSERT_NE(d, nullptr);
  // Both pictures are fetched before the tap, because the one that flies leaves the dialog and
  // could no longer be found under it.
  engine::Sprite* flying = icon(d, "tool_name2");
  engine::Sprite* other = icon(d, "tool_name1");
  h.tapNode(button(d, "btn_buy"));
  EXPECT_EQ(coins().getCoins(), 0);
  EXPECT_EQ(coins().getCount(kHints), 3);  // credited before the flight
  ASSERT_EQ(events.named("Coin_used").size(), 1u);
  EXPECT_EQ(events.named("Prop_get").size(), 1u);
  // The picture itself moves over to the scene, so its flight can go on while the dialog closes.
  EXPECT_EQ(flying->getParent(), level);
  EXPECT_NE(other->getParent(), level);
  EXPECT_TRUE(d->isDismissing());
  h.advance(1);
  // Still three after the flight, so the landing doesn't credit them a second time.
  EXPECT_EQ(coins().getCount(kHints), 3);
}

TEST_F(BuyToolTest, TooFewCoinsShakeTheDialogsCounterSpendNothingAndKeepTheDialog) {
  // One coin short of the price of 300.
  coins().setInt(kCoins, 299);
  BuyVirtualItemDialog* d = open(kHints);
  ASSERT_NE(d, nullptr);
  CoinHud* hud = d->getCoinHud();
  ASSERT_NE(hud, nullptr);
  h.tapNode(button(d, "btn_buy"));
  h.advance(0.1f);
  EXPECT_NE(hud->getScale(), 1.f);  // the not-enough shake
  EXPECT_EQ(coins().getCoins(), 299);
  EXPECT_EQ(coins().getCount(kHints), 0);
  EXPECT_TRUE(events.named("Coin_used").empty());
  EXPECT_TRUE(open(d));
}

TEST_F(BuyToolTest, OnlyAFinishedVideoOfItsOwnRequestPaysOneTool) {
  struct Case {
    const char* what;
    AdAnswer answer;
    int frames;
    int tools;
  };
  // The first three answers arrive within 6 frames. With no answer the request has to time out, so
  // that case runs the time-out at 60 frames a second and 30 frames more.
  const Case cases[] = {
      {"watched to the end", AdAnswer::kCompleted, 6, 1},
      {"closed early", AdAnswer::kClosedEarly, 6, 0},
      {"failed", AdAnswer::kFailed, 6, 0},
      {"no answer", AdAnswer::kNoAnswer, static_cast<int>(AdManager::kAnswerTimeout * 60) + 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    coins().setInt(kHints, 0);
    BuyVirtualItemDialog* d = open(kHints);
    ASSERT_NE(d, nullptr);
    engine::Sprite* flying = icon(d, "tool_name1");
    // The answer has to be queued before the tap, which requests the video at once.
    ads.push({true, c.answer});
    h.tapNode(button(d, "btn_video"));
    ASSERT_EQ(ads.shown().back().unit, kAdHints);
    h.step(c.frames);
    EXPECT_EQ(coins().getCount(kHints), c.tools);
    // The dialog closes only when it has paid; after the other outcomes it stays open, so the
    // player can try again.
    EXPECT_EQ(open(d), c.tools == 0);
    if (c.tools > 0) {
      EXPECT_EQ(flying->getParent(), level);
    }
    // Only the unpaid cases leave a dialog to remove. The paid one closes by itself and may be
    // gone by now.
    if (open(d)) d->removeFromParent();
    h.advance(1);
  }
}

TEST_F(BuyToolTest, AStrangersVideoOrAVideoEndingAfterTheDialogClosedPaysNothing) {
  BuyVirtualItemDialog* d = open(kHints);
  ASSERT_NE(d, nullptr);
  // Another caller's video, even of the dialog's own unit.
  RewardedVideo stranger;
  ads.push({true, AdAnswer::kCompleted});
  // The video runs to its end, but the result belongs to the handler of this request, so the open
  // dialog must not take it as its own.
  ASSERT_TRUE(stranger.request(kAdHints, [](bool) {}));
  h.step(6);
  // Handed straight to the dialog: a reward for the change unit, while this dialog was opened for
  // hints.
  d->onRewardReceived(kAdChange);
  EXPECT_EQ(coins().getCount(kHints), 0);
  EXPECT_TRUE(open(d));
  // The dialog's own video ends after the player closed the dialog.
  ads.push({true, AdAnswer::kCompleted});
  h.tapNode(button(d, "btn_video"));
  zorva::FlatButton* close = zorva::findChildById<zorva::FlatButton>(d->getFrame(), "btn_close");
  ASSERT_NE(close, nullptr);
  // Closed between the request and its answer, which arrives during the frames below.
  h.tapNode(close);
  h.step(6);
  h.advance(1);
  // Only the count is checked, since the dialog may have been freed by this time.
  EXPECT_EQ(coins().getCount(kHints), 0);
}

}  // namespace
