// The chapter map through the harness over the shipped worlds (24, 24, 54, 54, 54, 54 and 96
// levels): its pages for locked, growing, finished and after-last worlds with their captions and
// play button; the piece sequence end to end with and without the multiplier video; a finished
// world with its boxes; the prompts' order; the back key and a kill at each step.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/render/progress_timer.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "game/play/game_scene.h"
#include "game/play/gift_puzzle.h"
#include "game/progression/big_picture_boxes.h"
#include "game/progression/big_puzzle_finish_reward_dialog.h"
#include "game/progression/jigsaw_cell_finish_dialog.h"
#include "game/progression/tests/map/map_support.h"
#include "game/progression/reward_box.h"

namespace {

using map_test::MapTest;

std::string text(engine::Node* root, const char* id) {
  auto* l = zorva::findChildById<engine::Label>(root, id);
  return l ? l->getString() : "<none>";
}
bool shown(engine::Node* root, const char* id) {
  engine::Node* n = zorva::findChildById<engine::Node>(root, id);
  return n && n->isVisible();
}
std::string playText(JigsawScene* map) {
  auto* b = zorva::findChildById<zorva::FlatButton>(map, "btn_play");
  return b && b->getLabel() ? b->getLabel()->getString() : "<none>";
}

TEST_F(MapTest, PagesShowFinishedGrowingLockedAndFinalWorlds) {
  progressTo(24 + 12);  // the first world done, two pieces of the second
  pending(false);
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->getPager()->getItems().size(), 8u);  // seven worlds and the final page
  EXPECT_EQ(map->getPager()->getCurrentPageIndex(), 1);

  struct Case {
    int page;
    JigsawView::Face face;
    const char* play;
  };
  const bool flip = UserData::shared()->isNeedShowFilpGame();
  const Case cases[] = {
      {0, JigsawView::Face::kFull, "CONTINUE"},
      {1, JigsawView::Face::kJigsaw, flip ? "MEMORY FLIP" : "PLAY"},
      {2, JigsawView::Face::kLocked, "PLAY PREVIOUS"},
      {7, JigsawView::Face::kComingSoon, "PLAY PREVIOUS"},  // the final page keeps the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    showPage(map, c.page);
    EXPECT_EQ(page(map, c.page)->face(), c.face);
    EXPECT_EQ(playText(map), c.play);
  }
  if (flip) {
    const engine::Size size = zorva::findChildById<zorva::FlatButton>(map, "btn_play")->getContentSize();
    EXPECT_EQ(size.width, 518);
    EXPECT_EQ(size.height, 144);
  }
  JigsawView* growing = page(map, 1);
  EXPECT_EQ(growing->side(), 2);
  EXPECT_EQ(growing->shownCount(), 2);
  EXPECT_EQ(growing->cellCount(), 2);

  showPage(map, 1);
  EXPECT_EQ(text(map, "label_stage"), "LEVEL 37");
  EXPECT_TRUE(shown(map, "label_stage"));
  EXPECT_FALSE(shown(map, "label_name"));
  showPage(map, 0);
  EXPECT_TRUE(shown(map, "label_name"));
  EXPECT_EQ(text(map, "label_stage_small"), "STAGE 1");
  showPage(map, 7);
  EXPECT_FALSE(shown(map, "label_stage"));

  // Play on a locked page goes back to the current world and starts nothing.
  showPage(map, 2);
  map->play();
  ASSERT_TRUE(h.runUntil([&] { return map->getPager()->getCurrentPageIndex() == 1; }, 3));
  h.step(5);
  EXPECT_EQ(JigsawScene::getCurrent(), map);
  EXPECT_EQ(events("Big_puzzle_continue"), 0u);
}

TEST_F(MapTest, ASavedStateReopensItsPageAndABadOneTheFirst) {
  progressTo(30);
  pending(false);
  struct Case {
    const char* name;
    nlohmann::json values;
    int page;
  };
  const Case cases[] = {
      {"saved page", {{"pageIndex", 3}}, 3},
      {"no page", nlohmann::json::object(), 0},
      {"not an object", nlohmann::json::array({5}), 0},
      {"a text", {{"pageIndex", "4"}}, 0},
      {"beyond the last world", {{"pageIndex", 40}}, 6},
      {"the final page", {{"pageIndex", 7}}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.runScene(engine::Scene::create());
    zorva::SceneState* state = zorva::makeState<JigsawScene>();
    state->values = c.values;
    auto* map = zorva::create<JigsawScene>(state);
    ASSERT_NE(map, nullptr);
    h.runScene(map);
    h.step(2);
    EXPECT_EQ(map->getPager()->getCurrentPageIndex(), c.page);
    zorva::SceneState* saved = map->getState();
    EXPECT_EQ(saved->values["pageIndex"], c.page);
  }
}

TEST_F(MapTest, EscapeAndBackspaceGoHomeAndOtherKeysDoNothing) {
  progressTo(30);
  pending(false);
  const std::pair<engine::KeyCode, int> keys[] = {
      {engine::KeyCode::Enter, 0}, {engine::KeyCode::Space, 0}, {engine::KeyCode::Back, 1}, {engine::KeyCode::Backspace, 1}};
  for (auto [key, home] : keys) {
    SCOPED_TRACE(static_cast<int>(key));
    homes = 0;
    h.advance(1);  // the way home of the case before
    ASSERT_NE(openMap(), nullptr);
    h.keyDown(key);
    h.keyUp(key);
    h.step();
    EXPECT_EQ(homes, home);
  }
}

TEST_F(MapTest, EveryWorldDoneOpensTheHiddenStageAndPlayStartsTheHiddenLevel) {
  progressTo(360);
  pending(false);
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getPager()->getCurrentPageIndex(), 7);
  EXPECT_EQ(page(map, 7)->face(), JigsawView::Face::kHiddenStage);
  EXPECT_TRUE(shown(map, "label_stage"));
  EXPECT_EQ(text(map, "label_stage"), "HIDDEN STAGE");
  auto* stage = zorva::findChildById<engine::Label>(map, "label_stage");
  EXPECT_LE(stage->getContentSize().width * stage->getScaleX(), 300.5f);
  showPage(map, 3);  // from any page
  map->play();
  ASSERT_EQ(events("Big_puzzle_continue"), 1u);
  EXPECT_EQ(lastEvent("Big_puzzle_continue")["level"], "99-999");
  ASSERT_TRUE(h.runUntil([] { return GameScene::getCurrent() != nullptr; }, 8));
}

TEST_F(MapTest, TheStarBarShowsTheStarsSinceTheLastGift) {
  progressTo(16);
  for (int i = 0; i < 16; ++i) {
    Puzzle* p = WorldManager::shared()->getWorldAt(0)->getPuzzle(i);
    UserPuzzleStats s = UserData::shared()->loadPuzzleStats(p);
    s.stars = s.totalStars = i < 15 ? 3 : 2;
    s.finishCount = 1;
    UserData::shared()->savePuzzleStats(p, s);
  }
  UserData::shared()->loadData();
  ASSERT_EQ(UserData::shared()->getTotalStars(), 47);
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(text(map, "label_gift_progress"), "7/20");
  auto* bar = zorva::findChildById<engine::ProgressTimer>(map, "gift_progress");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 35);
}

// The piece of the 30th finish (the first of the second world): paid with the piece, shown by
// the dialog, its coins flown once.
class PieceTest : public MapTest {
 protected:
  JigsawScene* arrive() {
    progressTo(30);
    pending(true);
    coins = CoinManager::shared()->getCoins();
    JigsawScene* map = openMap();
    if (map) map->showJigsawAnim(0);
    return map;
  }
  JigsawCellFinishDialog* waitDialog() {
    JigsawCellFinishDialog* d = nullptr;
    EXPECT_TRUE(h.runUntil([&] { return (d = find<JigsawCellFinishDialog>()) != nullptr; }, 6));
    return d;
  }
  bool sequenceOver(JigsawScene* map) {
    auto* play = zorva::findChildById<zorva::FlatButton>(map, "btn_play");
    return !map->sequenceRunning() && !find<zorva::DialogBase>() && play && play->isTouchEnabled();
  }
  int coins = 0;
};

TEST_F(PieceTest, ThePieceIsPaidAtOnceAndTheDialogClosedPaysNothingMore) {
  JigsawScene* map = arrive();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(storedCount(kJigsaw), 0);
  EXPECT_EQ(storedCoins(), coins + 50);
  EXPECT_TRUE(map->sequenceRunning());
  JigsawCellFinishDialog* d = waitDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(events("Ad_jigsaw_sliding_show"), 1u);
  h.advance(2.5f);  // the close button fades in
  h.tapNode(zorva::findChildById<engine::Node>(d, "btn_close"));
  ASSERT_TRUE(h.runUntil([&] { return sequenceOver(map); }, 6));
  EXPECT_EQ(events("Jigsaw_sliding_resault_1"), 1u);
  h.advance(3);
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 50);
  EXPECT_EQ(storedCoins(), coins + 50);
  EXPECT_EQ(page(map, 1)->cellCount(), 1);
  EXPECT_EQ(map->placedPieces(), 1);
  // A second call (a map entered again while the first ran) finds nothing pending.
  map->showJigsawAnim(0);
  EXPECT_FALSE(map->sequenceRunning());
  EXPECT_EQ(storedCoins(), coins + 50);
}

// While it runs the map finds every picture of the sequence in its sheets (the pages', its own,
// the tutorial's hand) or in the files beside them; leaving lets its own sheets go.
TEST_F(PieceTest, EveryPictureOfTheSequenceIsFoundAndTheSheetsGoWithTheMap) {
  signInDue = true;  // the coins fly straight to the counter
  JigsawScene* map = arrive();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(h.runUntil([&] { return !map->sequenceRunning(); }, 8));
  h.advance(3);
  for (const char* missing : {"[SpriteFrameCache]", "[TextureCache]", "not loaded", "[Jigsaw]", "bitmap font not found"})
    EXPECT_FALSE(engine::logcap::contains(missing)) << missing;
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  for (const char* frame : {"big_lv/frame_overlay.png", "puzzle_piece_4_thick.png", "big_lv/img_jigsaw.png",
                            "mini_event/bg_chapter_event.png", "tutorial/finger4.png"})
    EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
  h.runScene(engine::Scene::create());
  h.step(2);
  EXPECT_EQ(cache->getSpriteFrameByName("puzzle_piece_1.png"), nullptr);
  EXPECT_EQ(cache->getSpriteFrameByName("big_lv/img_jigsaw.png"), nullptr);
}

TEST_F(PieceTest, TheVideoPaysTheMultiplierOnceAndOnlyForItsOwnRequest) {
  JigsawScene* map = arrive();
  ASSERT_NE(map, nullptr);
  JigsawCellFinishDialog* d = waitDialog();
  ASSERT_NE(d, nullptr);
  // The pointer passes its marks; the claim freezes it on the next one, and the video pays the
  // mark in effect when it answers.
  h.advance(1);
  EXPECT_GE(d->getMultiplier(), 2);
  h.tapNode(zorva::findChildById<engine::Node>(d, "btn_claim"));
  EXPECT_TRUE(d->isClaimPressed());
  ASSERT_TRUE(h.runUntil([&] { return storedCoins() > coins + 50; }, 3));
  const int m = d->getMultiplier();
  EXPECT_EQ(zorva::findChildById<zorva::FlatButton>(d, "btn_claim")->getLabel()->getString(), " +" + std::to_string(50 * m));
  EXPECT_EQ(storedCoins(), coins + 50 * m);
  ASSERT_TRUE(h.runUntil([&] { return sequenceOver(map); }, 6));
  EXPECT_EQ(events("Jigsaw_sliding_resault_" + std::to_string(m)), 1u);
  h.advance(3);
  EXPECT_EQ(storedCoins(), coins + 50 * m);
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 50 * m);
}

TEST_F(PieceTest, AFailedVideoKeepsTheDialogAndClosingStillEndsTheSequence) {
  ads.push({true, engine::java::AdAnswer::kClosedEarly});
  JigsawScene* map = arrive();
  ASSERT_NE(map, nullptr);
  JigsawCellFinishDialog* d = waitDialog();
  ASSERT_NE(d, nullptr);
  h.advance(1);
  h.tapNode(zorva::findChildById<engine::Node>(d, "btn_claim"));
  h.step(10);
  EXPECT_EQ(find<JigsawCellFinishDialog>(), d);
  EXPECT_EQ(storedCoins(), coins + 50);
  d->close();
  ASSERT_TRUE(h.runUntil([&] { return sequenceOver(map); }, 6));
  EXPECT_EQ(storedCoins(), coins + 50);
}

TEST_F(PieceTest, ADuePromptSendsTheCoinsStraightAndOpensInItsOrder) {
  struct Case {
    const char* name;
    bool signIn, rateUs;
    std::vector<std::string> prompts;
  };
  const Case cases[] = {
      {"nothing due", false, false, {}},
      {"rate us", false, true, {"rate_us"}},
      {"sign in before rate us", true, true, {"sign_in"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    signInDue = c.signIn;
    Settings::set(Settings::kRateUsClicked, !c.rateUs);
    Settings::set(Settings::kRateUsShownCount, 0);
    JigsawScene* map = arrive();
    ASSERT_NE(map, nullptr);
    if (c.prompts.empty()) {
      JigsawCellFinishDialog* d = waitDialog();
      ASSERT_NE(d, nullptr);
      d->close();
    }
    ASSERT_TRUE(h.runUntil([&] { return sequenceOver(map); }, 8));
    EXPECT_EQ(find<JigsawCellFinishDialog>(), nullptr);
    EXPECT_EQ(prompts, c.prompts);
    if (c.rateUs && !c.signIn) {
      EXPECT_EQ(Settings::getInt(Settings::kRateUsShownCount, 0), 2);
    }
    EXPECT_EQ(storedCoins(), coins + 50);
  }
  // The last case's gate skipped to the threshold 20 (30 levels finished) and was not opened.
  EXPECT_EQ(Settings::getInt(Settings::kRateUsShownCount, 0), 1);
  EXPECT_EQ(Settings::getInt(Settings::kLoginGuideShownCount, 0), 1);
  EXPECT_EQ(events("guide_login_show"), 1u);
}

TEST_F(PieceTest, TheBackKeyAtEveryStepLeavesTheSequenceWhole) {
  JigsawScene* map = arrive();
  ASSERT_NE(map, nullptr);
  // Arrival: the blocker holds the back key.
  h.pressBack();
  h.step();
  EXPECT_EQ(homes, 0);
  JigsawCellFinishDialog* d = waitDialog();
  ASSERT_NE(d, nullptr);
  h.pressBack();
  h.step(3);
  EXPECT_EQ(find<JigsawCellFinishDialog>(), d);
  EXPECT_FALSE(d->isDismissing());
  EXPECT_EQ(homes, 0);
  d->close();
  ASSERT_TRUE(h.runUntil([&] { return sequenceOver(map); }, 6));
  EXPECT_EQ(storedCoins(), coins + 50);
  // Once the map is quiet the back key goes home.
  h.pressBack();
  h.step();
  EXPECT_EQ(homes, 1);
}

// A kill (nothing more runs) at each step: the restarted process holds the piece taken once and
// its coins paid once, and its map shows the piece in place with nothing pending.
TEST_F(PieceTest, AKillAtEveryStepCountsThePieceOnceAndPaysItsCoinsOnce) {
  const float steps[] = {0, 0.4f, 1.5f, 3, 6};
  int expected = 0;
  bool first = true;
  for (float at : steps) {
    SCOPED_TRACE(at);
    JigsawScene* map = arrive();
    ASSERT_NE(map, nullptr);
    if (first) expected = coins;
    first = false;
    expected += 50;
    h.advance(at);
    h.kill();
    EXPECT_EQ(storedCoins(), expected);
    EXPECT_EQ(storedCount(kJigsaw), 0);
    UserData::shared()->loadData();
    JigsawScene* again = openMap();
    ASSERT_NE(again, nullptr);
    again->showJigsawAnim(0);
    EXPECT_FALSE(again->sequenceRunning());
    EXPECT_EQ(page(again, 1)->shownCount(), 1);
    EXPECT_EQ(storedCoins(), expected);
  }
}

// The second world's last level: its piece completes the world, pays straight and opens the boxes.
class WorldDoneTest : public MapTest {
 protected:
  JigsawScene* complete() {
    progressTo(48);
    pending(true);
    coins = CoinManager::shared()->getCoins();
    JigsawScene* map = openMap();
    if (map) {
      EXPECT_TRUE(map->isUnlockPending());
      map->showJigsawAnim(0);
    }
    return map;
  }
  BigPuzzleFinishRewardDialog* waitBoxes() {
    BigPuzzleFinishRewardDialog* d = nullptr;
    EXPECT_TRUE(h.runUntil([&] { return (d = find<BigPuzzleFinishRewardDialog>()) != nullptr; }, 10));
    return d;
  }
  static int sum(const std::vector<RewardItem>& items, VirtualItemType type) {
    int n = 0;
    for (const RewardItem& r : items) n += r.type == type ? r.count : 0;
    return n;
  }
  int coins = 0;
};

TEST_F(WorldDoneTest, TheBoxesPayAsTheyOpenAndTheMapMovesOn) {
  JigsawScene* map = complete();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getPager()->getCurrentPageIndex(), 1);
  EXPECT_EQ(storedCoins(), coins + 50);
  ASSERT_TRUE(h.runUntil([&] { return zorva::findChildById<engine::Node>(map, "name_reveal") != nullptr; }, 4));
  BigPuzzleFinishRewardDialog* d = waitBoxes();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(find<JigsawCellFinishDialog>(), nullptr);
  // The name was revealed and is back on the scene with the finished world's name.
  EXPECT_EQ(zorva::findChildById<engine::Node>(map, "name_reveal"), nullptr);
  auto* name = zorva::findChildById<engine::Label>(map, "label_name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getParent(), map);
  EXPECT_TRUE(name->isVisible());
  ASSERT_EQ(d->getBoxRewards().size(), 3u);
  ASSERT_EQ(d->getBoxes().size(), 3u);
  // A world of 24 levels: 50 coins, 150 and 250 in value.
  EXPECT_EQ(d->getBestReward().size(), 3u);
  h.advance(3);
  const int before = storedCoins();
  d->onBoxTapped(d->getBoxes()[1]);
  EXPECT_EQ(d->getOpenedCount(), 1);
  EXPECT_EQ(storedCoins(), before + sum(d->getBoxRewards()[0], kCoins));
  EXPECT_EQ(events("bigPic_finish_rewards_open_click"), 1u);
  // The second box for video 18, whose answer opens it.
  d->onBoxTapped(d->getBoxes()[0]);
  ASSERT_TRUE(h.runUntil([&] { return d->getOpenedCount() == 2; }, 3));
  EXPECT_EQ(storedCoins(), before + sum(d->getBoxRewards()[0], kCoins) + sum(d->getBoxRewards()[1], kCoins));
  ASSERT_FALSE(ads.shown().empty());
  EXPECT_EQ(ads.shown().back().unit, static_cast<int>(kAdBigPicFinished1));
  // Back key and a tap on an opened box change nothing.
  h.pressBack();
  d->onBoxTapped(d->getBoxes()[1]);
  h.step(5);
  EXPECT_EQ(find<BigPuzzleFinishRewardDialog>(), d);
  EXPECT_EQ(d->getOpenedCount(), 2);
  const int paid = storedCoins();
  h.advance(2.5f);
  auto* close = zorva::findChildById<zorva::FlatButton>(d, "btn_close");
  ASSERT_TRUE(close && close->isVisible());
  h.tapNode(close);
  ASSERT_TRUE(h.runUntil([&] { return !find<BigPuzzleFinishRewardDialog>() && !map->sequenceRunning(); }, 6));
  EXPECT_EQ(storedCoins(), paid);  // closing pays nothing more
  ASSERT_TRUE(h.runUntil([&] { return map->getPager()->getCurrentPageIndex() == 2; }, 4));
  EXPECT_EQ(page(map, 2)->face(), JigsawView::Face::kJigsaw);
  EXPECT_EQ(events("bigPic_finish_rewards_close"), 1u);
}

TEST_F(WorldDoneTest, AKillWhileTheBoxesShowKeepsWhatWasOpened) {
  JigsawScene* map = complete();
  ASSERT_NE(map, nullptr);
  BigPuzzleFinishRewardDialog* d = waitBoxes();
  ASSERT_NE(d, nullptr);
  h.advance(3);
  d->onBoxTapped(d->getBoxes()[0]);
  const int paid = storedCoins();
  h.kill();
  EXPECT_EQ(storedCoins(), paid);
  EXPECT_EQ(storedCount(kJigsaw), 0);
  UserData::shared()->loadData();
  JigsawScene* again = openMap();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->isUnlockPending());
  EXPECT_EQ(again->getPager()->getCurrentPageIndex(), 2);
}

// A kill at each step of the boxes: the restarted process (its stores reopened from the same
// files) keeps the drawn boxes and what was opened; the map opened after it brings back the same
// boxes with the opened ones open, and across kill and restart each box pays exactly once.
TEST_F(WorldDoneTest, AKillAtEveryStepOfTheBoxesPaysEachBoxOnceAcrossTheRestart) {
  const VirtualItemType kinds[] = {kCoins, kChange, kHints, kRefresh, kWand};
  struct Case {
    const char* name;
    bool waitForBoxes;  // else killed during the name's reveal, before the boxes are drawn
    int openBefore;     // boxes opened before the kill
    bool closed;        // the boxes were closed before the kill
  };
  const Case cases[] = {
      {"during the reveal", false, 0, false}, {"boxes shown", true, 0, false}, {"free box open", true, 1, false},
      {"two open", true, 2, false},           {"closed", true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<VirtualItemType, int> before;
    JigsawScene* map = complete();
    ASSERT_NE(map, nullptr);
    for (VirtualItemType k : kinds) before[k] = storedCount(k);
    EXPECT_EQ(before[kCoins], coins + 50);
    nlohmann::json drawn;
    if (c.waitForBoxes) {
      BigPuzzleFinishRewardDialog* d = waitBoxes();
      ASSERT_NE(d, nullptr);
      drawn = d->getBoxRewards();
      h.advance(3);
      for (int i = 0; i < c.openBefore; ++i) {
        d->onBoxTapped(d->getBoxes()[static_cast<size_t>(i)]);
        ASSERT_TRUE(h.runUntil([&] { return d->getOpenedCount() == i + 1; }, 3));
      }
      if (c.closed) d->claimRewards();
    } else {
      h.advance(1);
    }
    h.kill();
    {
      zorva::UserProperty reopened;
      CoinManager coins(&reopened);
      BigPictureBoxes kept(&reopened, &coins);
      EXPECT_EQ(kept.isDue(), !c.closed);
      BigPictureDraw draw;
      EXPECT_EQ(kept.load(draw), c.waitForBoxes && !c.closed);
      if (kept.load(draw)) {
        EXPECT_EQ(nlohmann::json(draw.boxes), drawn);
        EXPECT_EQ(draw.opened, c.openBefore);
      }
    }
    UserData::shared()->loadData();
    JigsawScene* again = openMap();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPager()->getCurrentPageIndex(), 2);
    if (c.closed) {
      h.advance(1);
      EXPECT_EQ(find<BigPuzzleFinishRewardDialog>(), nullptr);
      EXPECT_FALSE(again->sequenceRunning());
      continue;
    }
    BigPuzzleFinishRewardDialog* d = waitBoxes();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(again->sequenceRunning());
    EXPECT_EQ(d->getOpenedCount(), c.openBefore);
    if (c.waitForBoxes) {
      EXPECT_EQ(nlohmann::json(d->getBoxRewards()), drawn);
    }
    int open = 0;
    for (RewardBoxItem* box : d->getBoxes()) open += box->isOpened() ? 1 : 0;
    EXPECT_EQ(open, c.openBefore);
    h.advance(3);
    for (RewardBoxItem* box : d->getBoxes()) {
      if (box->isOpened()) continue;
      const int n = d->getOpenedCount();
      d->onBoxTapped(box);
      ASSERT_TRUE(h.runUntil([&] { return d->getOpenedCount() == n + 1; }, 3));
    }
    // Every box once since the piece was paid.
    for (VirtualItemType k : kinds) {
      int paid = 0;
      for (const auto& box : d->getBoxRewards()) paid += sum(box, k);
      EXPECT_EQ(storedCount(k), before[k] + paid) << k;
    }
    h.advance(2.5f);
    h.tapNode(zorva::findChildById<engine::Node>(d, "btn_close"));
    ASSERT_TRUE(h.runUntil([&] { return !find<BigPuzzleFinishRewardDialog>() && !again->sequenceRunning(); }, 6));
    h.advance(1);
    EXPECT_EQ(again->getPager()->getCurrentPageIndex(), 2);
    EXPECT_FALSE(BigPictureBoxes::shared()->isDue());
  }
}

// The kept draw is read back only whole: anything else is not taken for boxes (the dialog then
// draws them again), and the boxes stay due.
TEST_F(MapTest, AKeptDrawIsReadBackOnlyWhole) {
  const std::string box = R"([{"type":2,"count":1},{"type":0,"count":50}])";
  const std::string boxes = "[" + box + "," + box + "," + box + "]";
  const std::pair<std::string, bool> records[] = {
      {R"({"best":)" + box + R"(,"boxes":)" + boxes + R"(,"opened":2})", true},
      {"{}", false},
      {"not json", false},
      {R"({"best":)" + box + R"(,"boxes":[)" + box + R"(],"opened":0})", false},
      {R"({"best":)" + box + R"(,"boxes":)" + boxes + R"(,"opened":4})", false},
      {R"({"best":[{"type":4,"count":1}],"boxes":)" + boxes + R"(,"opened":0})", false},
      {R"({"best":[{"type":2,"count":0}],"boxes":)" + boxes + R"(,"opened":0})", false},
      {R"({"best":[],"boxes":)" + boxes + R"(,"opened":0})", false},
  };
  for (const auto& [record, whole] : records) {
    SCOPED_TRACE(record);
    zorva::UserProperty::shared()->set("bigPictureBoxes", record);
    BigPictureDraw draw;
    EXPECT_EQ(BigPictureBoxes::shared()->load(draw), whole);
    EXPECT_TRUE(BigPictureBoxes::shared()->isDue());
    if (whole) {
      EXPECT_EQ(draw.opened, 2);
      EXPECT_EQ(draw.boxes.size(), 3u);
    }
  }
}

TEST_F(WorldDoneTest, TheLastWorldsBoxesAreWorthItsOwnSize) {
  progressTo(360);
  pending(true);
  JigsawScene* map = openMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getPager()->getCurrentPageIndex(), 6);
  map->showJigsawAnim(0);
  BigPuzzleFinishRewardDialog* d = waitBoxes();
  ASSERT_NE(d, nullptr);
  // 96 levels: the coin box holds 150 coins (the world before, of 54, would give 100).
  int coinBox = 0;
  for (const auto& box : d->getBoxRewards())
    if (box.size() == 1) coinBox = sum(box, kCoins);
  EXPECT_EQ(coinBox, 150);
}

TEST(JigsawCellFinishDialogAlone, SlideMarksSetTheMultiplierAndOtherNamesKeepIt) {
  JigsawCellFinishDialog d;
  EXPECT_EQ(d.getMultiplier(), 1);
  const std::pair<const char*, int> marks[] = {{"other", 1}, {"times2", 2}, {"times5", 5}, {"", 5}, {"times3", 3}};
  for (auto [name, m] : marks) {
    d.onSlideEvent(name);
    EXPECT_EQ(d.getMultiplier(), m) << name;
  }
}

}  // namespace
