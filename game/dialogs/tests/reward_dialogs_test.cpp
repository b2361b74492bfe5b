// The lucky-spin wheel and the daily first win's box through the harness with the scriptable ad
// layer: the free spin, the video spin with every outcome and a stranger's video, a second press
// in the same frame, leaving in the middle of a spin; the box taken by video or closed, and a
// claim across midnight; a won flip game that meets the day's box before its level-complete
// dialog. Every prize must be credited once, when it is earned.
#include "game/dialogs/turntable_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/launch/tests/desktop_ads.h"
#include "app/settings.h"
#include "engine/base/clock.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "framework/services/tests/test_support.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/dialogs/daily_first_win_dialog.h"
#include "game/dialogs/done_dialog.h"
#include "game/dialogs/tests/dialog_support.h"
#include "game/modes/flip_game_scene.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"
#include "host/desktop_java_side.h"

using engine::java::AdAnswer;

namespace {

constexpr VirtualItemType kKinds[] = {kCoins, kChange, kHints, kRefresh, kWand};

class RewardDialogsTest : public dialogs_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine::java::DesktopJavaSide().install();
    ads.install();
    for (VirtualItemType t : kKinds) CoinManager::shared()->setInt(t, 10);
  }

  static std::map<VirtualItemType, int> held() {
    std::map<VirtualItemType, int> out;
    for (VirtualItemType t : kKinds) out[t] = CoinManager::shared()->getCount(t);
    return out;
  }
  static std::map<VirtualItemType, int> plus(std::map<VirtualItemType, int> base, const RewardItem& r) {
    base[r.type] += r.count;
    return base;
  }
  bool alive(engine::Node* n) const {
    return !h.findAll([n](engine::Node* m) { return m == n; }).empty();
  }
  CollectCoinDialog* shownCollect() const {
    for (engine::Node* n : h.findAll([](engine::Node* n) { return dynamic_cast<CollectCoinDialog*>(n) != nullptr; })) {
      auto* d = static_cast<CollectCoinDialog*>(n);
      if (d->isVisible() && !d->isDismissing()) return d;
    }
    return nullptr;
  }
  // Waits for the collect dialog of a prize and claims it.
  void claimPrize() {
    CollectCoinDialog* c = nullptr;
    ASSERT_TRUE(h.runUntil([&] { return (c = shownCollect()) != nullptr; }, 8));
    h.advance(0.6f);
    h.tapNode(c->getClaimButton());
    h.advance(0.5f);
  }
  TurntableDialog* openWheel(bool freeSpin) {
    auto* w = zorva::show<TurntableDialog>(freeSpin);
    if (w) h.advance(0.5f);
    return w;
  }
  static engine::Node* button(engine::Node* d, const char* id) { return zorva::findChildById<engine::Node>(d, id); }
  // The ways of every gain reported, coins and tools, in order.
  std::vector<std::string> gainWays() const {
    std::vector<std::string> out;
    for (const auto& e : events.events)
      if (e.name == "Coin_get" || e.name == "Prop_get") out.push_back(e.params.value("way", ""));
    return out;
  }
  size_t videosOf(int unit) const {
    size_t n = 0;
    for (const auto& s : ads.shown()) n += s.unit == unit;
    return n;
  }

  svc_test::EventRecorder events;
  engine::java::DesktopAds ads{gameAdNatives()};
};

TEST_F(RewardDialogsTest, TheFreeSpinAndThenTheVideoSpinEachPayOnceWhenDrawnAndTheWheelCloses) {
  TurntableDialog* w = openWheel(true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(events.named("spin_free_show").size(), 1u);
  EXPECT_FALSE(button(w, "btn_claim")->isVisible());

  auto before = held();
  h.tapNode(button(w, "btn_spin"));
  h.tapNode(button(w, "btn_spin"));  // twice in one frame
  ASSERT_TRUE(w->isSpinning());
  EXPECT_FALSE(w->startLottery());
  const RewardItem first = w->getRewards()[static_cast<size_t>(w->getSelectedIndex())];
  EXPECT_EQ(held(), plus(before, first));  // credited at the draw, before the disc stops
  EXPECT_EQ(shownCollect(), nullptr);
  h.advance(3);
  EXPECT_EQ(shownCollect(), nullptr);  // still turning
  claimPrize();
  EXPECT_EQ(held(), plus(before, first));
  EXPECT_EQ(events.named("spin_free_click").size(), 1u);
  EXPECT_EQ(events.named("Ad_spin_show").size(), 1u);
  ASSERT_TRUE(h.runUntil([&] { return button(w, "btn_claim")->getOpacity() == 255; }, 3));

  before = held();
  h.tapNode(button(w, "btn_spin"));
  ASSERT_TRUE(h.runUntil([&] { return w->isSpinning(); }, 3));
  EXPECT_EQ(videosOf(kAdSpin), 1u);
  const RewardItem second = w->getRewards()[static_cast<size_t>(w->getSelectedIndex())];
  EXPECT_EQ(held(), plus(before, second));
  claimPrize();
  ASSERT_TRUE(h.runUntil([&] { return !alive(w); }, 3));  // the last spin's claim closes it
  EXPECT_EQ(held(), plus(before, second));
  EXPECT_EQ(gainWays(), (std::vector<std::string>{"free", "iaa"}));
  EXPECT_EQ(events.named("spin_close").size(), 0u);
}

// The wheel holds its sheet from init until it leaves the scene, and what it draws through a
// whole spin (rim, disc, hub, lights, sector highlight, key) is that sheet's, not a loose file.
TEST_F(RewardDialogsTest, TheWheelHoldsItsSheetWhileOpenAndDrawsItsPicturesFromIt) {
  const char* const kFrames[] = {"turntable/img_spin_bg.png",   "turntable/img_spin_board.png",
                                 "turntable/img_center_face.png", "turntable/img_light_off.png",
                                 "turntable/img_light_on.png",  "turntable/luckyspin_select.png",
                                 "turntable/btn_info.png",      "turntable/luckyspin_draw_key_1.png",
                                 "turntable/luckyspin_draw_key_2.png"};
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  EXPECT_EQ(cache->findFrame(kFrames[0]), nullptr);
  TurntableDialog* w = openWheel(true);
  ASSERT_NE(w, nullptr);
  for (const char* name : kFrames) EXPECT_NE(cache->findFrame(name), nullptr) << name;

  h.tapNode(button(w, "btn_spin"));
  ASSERT_TRUE(w->isSpinning());
  h.advance(5.2f);  // the key is on the disc and the sector highlight shows
  auto* rim = dynamic_cast<engine::Sprite*>(button(w, "spin_bg"));
  ASSERT_NE(rim, nullptr);
  std::vector<engine::Sprite*> drawn{rim};
  for (const char* id : {"spin_bg", "center_face", "spin_board"})
    for (engine::Node* c : button(w, id)->getChildren())
      if (auto* s = dynamic_cast<engine::Sprite*>(c)) drawn.push_back(s);
  EXPECT_GE(drawn.size(), 1u + 2 + 40 + 16 + 2);  // rim, disc and hub, lights, highlight and key
  for (engine::Sprite* s : drawn) EXPECT_TRUE(dialogs_test::fromSheet(s, "res/turntable")) << s->getName();

  claimPrize();
  ASSERT_TRUE(h.runUntil([&] { return button(w, "btn_claim")->getOpacity() == 255; }, 3));
  h.tapNode(button(w, "btn_claim"));
  ASSERT_TRUE(h.runUntil([&] { return !alive(w); }, 3));
  for (const char* name : kFrames) EXPECT_EQ(cache->findFrame(name), nullptr) << name;
  EXPECT_FALSE(logged("turntable/"));
  EXPECT_FALSE(logged("res/turntable"));
}

// The pointer ticks as the disc starts; the key comes onto the disc as it speeds up, turns
// through its two frames and fades out again before the disc stops.
TEST_F(RewardDialogsTest, ASpinTicksThePointerAndShowsTheKeyOnTheDiscOnlyWhileItSpeedsUp) {
  TurntableDialog* w = openWheel(true);
  ASSERT_NE(w, nullptr);
  auto* pointer = zorva::findChildById<zorva::SpineAnimation>(w, "pointer");
  ASSERT_NE(pointer, nullptr);
  engine::Node* disc = button(w, "spin_board");
  ASSERT_NE(disc, nullptr);
  h.tapNode(button(w, "btn_spin"));
  ASSERT_TRUE(w->isSpinning());
  const engine::skel::TrackEntry* tick = pointer->getSkeleton()->getCurrent(1);
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->getAnimationName(), "spin_pointer");
  h.advance(0.8f);
  EXPECT_EQ(disc->getChildByName("spin_key"), nullptr);
  h.advance(0.5f);
  auto* key = dynamic_cast<engine::Sprite*>(disc->getChildByName("spin_key"));
  ASSERT_NE(key, nullptr);
  EXPECT_GT(key->getOpacity(), 0);
  std::set<const engine::SpriteFrame*> looks;  // both frames lie on the wheel's one sheet
  for (int i = 0; i < 6; ++i) {
    looks.insert(key->getSpriteFrame());
    h.advance(0.05f);
  }
  EXPECT_EQ(looks.size(), 2u);
  h.advance(1.5f);
  EXPECT_TRUE(w->isSpinning());
  EXPECT_EQ(key->getOpacity(), 0);
  EXPECT_EQ(key->getParent(), disc);
}

TEST_F(RewardDialogsTest, FromTheMapOnlyACompletedVideoOfItsOwnSpinsTheWheel) {
  TurntableDialog* w = openWheel(false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(events.named("Ad_spin_show").size(), 1u);
  const auto before = held();

  // Closed early, then failed: nothing spins and the button asks again.
  for (const AdAnswer answer : {AdAnswer::kClosedEarly, AdAnswer::kFailed}) {
    ads.push({true, answer});
    h.tapNode(button(w, "btn_spin"));
    h.advance(1);
    EXPECT_FALSE(w->isSpinning());
  }
  EXPECT_EQ(videosOf(kAdSpin), 2u);
  EXPECT_EQ(events.named("Ad_spin_click_from_jigsaw").size(), 2u);

  // Another dialog's video, watched to the end while the wheel is open.
  RewardedVideo stranger;
  bool strangerPaid = false;
  ASSERT_TRUE(stranger.request(kAdDailyFirstWin, [&](bool rewarded) { strangerPaid = rewarded; }));
  h.advance(1);
  EXPECT_TRUE(strangerPaid);
  EXPECT_FALSE(w->isSpinning());
  EXPECT_EQ(held(), before);

  h.tapNode(button(w, "btn_spin"));
  ASSERT_TRUE(h.runUntil([&] { return w->isSpinning(); }, 3));
  const RewardItem prize = w->getRewards()[static_cast<size_t>(w->getSelectedIndex())];
  claimPrize();
  ASSERT_TRUE(h.runUntil([&] { return !alive(w); }, 3));
  EXPECT_EQ(held(), plus(before, prize));
  EXPECT_EQ(gainWays(), std::vector<std::string>{"iaa"});
}

TEST_F(RewardDialogsTest, LeavingInTheMiddleOfASpinKeepsItsPrizeAndPaysItOnce) {
  TurntableDialog* w = openWheel(true);
  ASSERT_NE(w, nullptr);
  const auto before = held();
  h.tapNode(button(w, "btn_spin"));
  ASSERT_TRUE(w->isSpinning());
  const RewardItem prize = w->getRewards()[static_cast<size_t>(w->getSelectedIndex())];
  h.advance(2);
  engine::Director::getInstance()->replaceScene(engine::Scene::create());
  h.advance(8);
  EXPECT_FALSE(alive(w));
  EXPECT_EQ(held(), plus(before, prize));
}

TEST_F(RewardDialogsTest, TheFirstWinBoxPaysItsThreeRewardsOnceByVideoOrNothingWhenClosed) {
  struct Case {
    const char* what;
    std::vector<AdAnswer> answers;  // one a press of the claim button
    bool close;
    bool paid;
  };
  const Case cases[] = {
      {"watched", {AdAnswer::kCompleted}, false, true},
      {"failed, then watched", {AdAnswer::kClosedEarly, AdAnswer::kCompleted}, false, true},
      {"closed", {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = held();
    const size_t shownEvents = events.named("daily_first_win_dialog_show").size();
    auto* box = zorva::show<DailyFirstWinDialog>();
    ASSERT_NE(box, nullptr);
    const std::vector<RewardItem> rewards = box->getRewards();
    EXPECT_EQ(Settings::getInt(Settings::kLastFirstWinTime, 0), static_cast<int>(engine::clock::wallSeconds()));
    EXPECT_EQ(events.named("daily_first_win_dialog_show").size(), shownEvents + 1);
    h.advance(0.5f);
    for (const AdAnswer answer : c.answers) {
      ads.push({true, answer});
      h.tapNode(button(box, "btn_claim"));
      h.advance(1);
    }
    if (c.close) {
      h.advance(2.5f);  // the close button comes in late
      h.tapNode(button(box, "btn_close"));
    } else {
      claimPrize();
    }
    ASSERT_TRUE(h.runUntil([&] { return !alive(box); }, 3));
    auto expected = before;
    if (c.paid)
      for (const RewardItem& r : rewards) expected = plus(expected, r);
    EXPECT_EQ(held(), expected);
  }
  EXPECT_EQ(videosOf(kAdDailyFirstWin), 3u);
  EXPECT_EQ(gainWays(), std::vector<std::string>(6, "iaa"));
}

// The box opens on its three rewards, each in its slot; once open, its skeleton's events bring
// the light, the stars and the amounts.
TEST_F(RewardDialogsTest, TheFirstWinBoxOpensOnItsRewardsAndItsEventsBringTheLightStarsAndAmounts) {
  auto* box = zorva::show<DailyFirstWinDialog>();
  ASSERT_NE(box, nullptr);
  auto* spine = zorva::findChildById<zorva::SpineAnimation>(box, "spine_box");
  auto* title = zorva::findChildById<zorva::SpineAnimation>(box, "spine_title");
  ASSERT_TRUE(spine && title);
  const auto playing = [](zorva::SpineAnimation* s, int track) -> std::string {
    const engine::skel::TrackEntry* e = s->getSkeleton()->getCurrent(track);
    return e ? e->getAnimationName() : "";
  };
  EXPECT_EQ(playing(title, 1), "flag_2");
  EXPECT_EQ(playing(spine, 1), "box_daily_gift");
  const std::map<VirtualItemType, std::string> attachment = {
      {kCoins, "random_item_4"}, {kChange, "random_item_1"}, {kHints, "random_item_3"},
      {kRefresh, "random_item_2"}, {kWand, "random_item_5"}};
  const std::vector<RewardItem>& rewards = box->getRewards();
  ASSERT_EQ(rewards.size(), 3u);
  for (size_t i = 0; i < rewards.size(); ++i)
    EXPECT_EQ(spine->getSkeleton()->getAttachment("item" + std::to_string(i + 1)), attachment.at(rewards[i].type));
  const auto amounts = [&] {
    return h.findAll([](engine::Node* n) { return n->getName().rfind("reward_", 0) == 0; }).size();
  };
  EXPECT_EQ(amounts(), 0u);
  EXPECT_EQ(playing(spine, 2), "");
  h.advance(1);
  EXPECT_EQ(amounts(), 3u);
  EXPECT_EQ(playing(spine, 2), "light_loop_daily_gift");
  EXPECT_EQ(h.findAll([](engine::Node* n) { return dynamic_cast<engine::ParticleSystem*>(n) != nullptr; }).size(), 1u);
}

TEST_F(RewardDialogsTest, ABoxOpenedBeforeMidnightIsClaimedOnceAfterIt) {
  engine::clock::setWallBase(svc_test::localTime(2026, 5, 9, 23, 59, 58));
  const auto before = held();
  auto* box = zorva::show<DailyFirstWinDialog>();
  ASSERT_NE(box, nullptr);
  const std::vector<RewardItem> rewards = box->getRewards();
  const int shownAt = Settings::getInt(Settings::kLastFirstWinTime, 0);
  h.advance(3);  // past midnight
  h.tapNode(button(box, "btn_claim"));
  claimPrize();
  ASSERT_TRUE(h.runUntil([&] { return !alive(box); }, 3));
  auto expected = before;
  for (const RewardItem& r : rewards) expected = plus(expected, r);
  EXPECT_EQ(held(), expected);
  EXPECT_EQ(Settings::getInt(Settings::kLastFirstWinTime, 0), shownAt);  // the new day's box is still to come
}

TEST_F(RewardDialogsTest, NoBoxIsOpenedBeforeTheFirstLevelsAreDone) {
  bool went = false;
  EXPECT_FALSE(showDailyFirstWinBefore([&] { went = true; }));
  h.step(3);
  EXPECT_FALSE(went);
  EXPECT_TRUE(h.findAll([](engine::Node* n) { return dynamic_cast<DailyFirstWinDialog*>(n) != nullptr; }).empty());
}

// The hooks the game installs at launch put the box between a won flip game and its
// level-complete dialog, once a day, as for a board level.
TEST_F(RewardDialogsTest, AWonFlipGameMeetsTheDaysBoxFirstAndItsLevelCompleteDialogWhenTheBoxLeaves) {
  engine::clock::setWallBase(svc_test::localTime(2026, 5, 9, 12));
  Settings::set(Settings::kFirstLaunchTime, static_cast<int>(svc_test::localTime(2026, 5, 7, 12)));
  WorldData* world = WorldManager::shared()->getWorlds().front();
  for (int i = 0; i < 7; ++i) UserData::shared()->saveFinished(world->getPuzzle(i), 3, nullptr, false);
  // Plays the level's flip game to its win, pair by pair from the dealt faces.
  auto winFlip = [&](Puzzle* puzzle) {
    ASSERT_TRUE(FlipGameScene::start(puzzle));
    FlipGameScene* f = nullptr;
    ASSERT_TRUE(h.runUntil([&] {
      f = FlipGameScene::getCurrent();
      return f && f->tileAt(0) != nullptr;
    }));
    h.tap(f->cellCenter(0));  // ends the memorise phase
    h.step(30);
    std::map<int, std::vector<int>> byFace;
    const std::vector<int>& tiles = f->gameState()->tiles;
    for (size_t i = 0; i < tiles.size(); ++i) byFace[tiles[i]].push_back(static_cast<int>(i));
    for (const auto& [face, cells] : byFace) {
      h.tap(f->cellCenter(cells[0]));
      h.tap(f->cellCenter(cells[1]));
      h.step(30);
    }
    ASSERT_TRUE(f->play()->isWon());
  };

  winFlip(world->getPuzzle(7));
  DailyFirstWinDialog* box = nullptr;
  ASSERT_TRUE(h.runUntil([&] { return (box = open<DailyFirstWinDialog>()) != nullptr; }, 6));
  EXPECT_EQ(open<DoneDialog>(), nullptr);
  h.advance(3);
  EXPECT_EQ(open<DoneDialog>(), nullptr);  // the level-complete dialog waits for the box
  h.tapNode(button(box, "btn_close"));
  ASSERT_TRUE(h.runUntil([&] { return open<DoneDialog>() != nullptr; }, 3));
  EXPECT_EQ(events.named("daily_first_win_dialog_show").size(), 1u);

  // The day's box is used up: the next won flip game goes straight to its level-complete dialog.
  h.runScene(engine::Scene::create());
  winFlip(world->getPuzzle(8));
  ASSERT_TRUE(h.runUntil([&] { return open<DoneDialog>() != nullptr; }, 6));
  EXPECT_EQ(open<DailyFirstWinDialog>(), nullptr);
  EXPECT_EQ(events.named("daily_first_win_dialog_show").size(), 1u);
}

}  // namespace
