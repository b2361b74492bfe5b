// The level-complete dialogs through the harness: a level of the shipped worlds entered as the
// play route enters it, its finish saved as the board saves it, then the dialog opened as the
// board's flow opens it and played by taps: the timeline to the continue button, the coins paid
// once whatever happens after, the spin wheel, the chapter map after a completed piece, the
// hidden level after the last world, the double-coins video, and the faults (the back key in the coin flight, a layout
// that cannot be read).
#include "game/dialogs/done_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/test/harness.h"
#include "engine/test/source_dir.h"
#include "engine/text/label.h"
#include "framework/services/db/user_property.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "game/dialogs/done_rv_button.h"
#include "game/dialogs/gift_puzzle_done_dialog.h"
#include "game/dialogs/game_play_flow.h"
#include "game/dialogs/level_complete.h"
#include "game/dialogs/turntable_dialog.h"
#include "game/dialogs/tests/dialog_support.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/progression/mini_event.h"
#include "game/progression/mini_event_dialogs.h"
#include "game/progression/tests/event_package_fixture.h"
#include "game/play/game_scene.h"
#include "game/play/gift_puzzle.h"
#include "game/play/play_flow.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/progression/jigsaw_scene.h"
#include "game/progression/mini_event.h"
#include "game/progression/tests/event_package_fixture.h"
#include "host/desktop_java_side.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"

namespace {

class Analytics : public StatsSink {
 public:
  Analytics() { Stats::setSink(this); }
  ~Analytics() override { Stats::setSink(nullptr); }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& [e, p] : events) n += e == name;
    return n;
  }
  nlohmann::json last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->first == name) return it->second;
    return nullptr;
  }
  void platformEvent(const std::string& name, const nlohmann::json* params) override {
    events.emplace_back(name, params ? *params : nlohmann::json());
  }
  void platformUserProperty(const std::string&, const std::string&) override {}
  void ownServiceEvent(const std::string&, const nlohmann::json*) override {}
  void ownServiceAppLaunch() override {}
  void ownServiceEnterBackground() override {}
  void ownServiceEnterForeground() override {}
  void attributionEvent(const std::string&) override {}
  std::vector<std::pair<std::string, nlohmann::json>> events;
};

// The board's flow as the game installs it for the level-complete dialog; the pause menu is only
// counted, so a back key that reached the board would show here.
class Flow : public PlayFlow {
 public:
  Flow() { playflow::install(this); }
  ~Flow() override { playflow::install(nullptr); }
  bool showLevelComplete(GameScene* scene, int stars) override { return openLevelComplete(scene, stars); }
  bool showCountDown(GameScene*, int) override { return false; }
  engine::Node* showPauseMenu(GameScene*) override {
    ++pauses;
    return nullptr;
  }
  bool openChapterMap(const std::string& transition) override { return GamePlayFlow::shared()->openChapterMap(transition); }
  int pauses = 0;
};

class DoneDialogTest : public dialogs_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    engine::java::DesktopJavaSide().install();
    playflow::install(&flow);  // over the game's flow: the test counts the pause menus
  }

  static Puzzle* level(int globalIndex) {
    int i = globalIndex;
    for (WorldData* w : WorldManager::shared()->getWorlds()) {
      const int n = static_cast<int>(w->getPuzzles().size());
      if (i < n) return w->getPuzzles().at(static_cast<size_t>(i));
      i -= n;
    }
    return nullptr;
  }
  static int levelCount() {
    int n = 0;
    for (WorldData* w : WorldManager::shared()->getWorlds()) n += static_cast<int>(w->getPuzzles().size());
    return n;
  }

  // The count of finished levels, as a player who got this far has it.
  static void progressTo(int finished) {
    Settings::set(Settings::kTotalFinished, finished);
    UserData::shared()->loadData();
  }

  GameScene* enter(Puzzle* p) {
    h.runScene(engine::Scene::create());
    p->startPlay();
    GameScene* g = nullptr;
    EXPECT_TRUE(h.runUntil([&] {
      g = GameScene::getCurrent();
      return g && g->getPuzzle() == p && g->play()->board().cols() > 0;
    }));
    return g;
  }

  // The finish saved as the board saves it, then the dialog the board's flow opens.
  DoneDialog* win(GameScene* g, int stars) {
    UserData::shared()->saveFinished(g->getPuzzle(), stars, g->gameState(), false);
    flow.showLevelComplete(g, stars);
    return dialog();
  }

  DoneDialog* dialog() const {
    engine::Scene* s = engine::Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    if (s->isTransition()) s = s->getInScene();
    for (engine::Node* n : h.findAll([](engine::Node* n) { return dynamic_cast<DoneDialog*>(n) != nullptr; }, s))
      return static_cast<DoneDialog*>(n);
    return nullptr;
  }

  bool continueReady(DoneDialog* d) const {
    zorva::FlatButton* b = d->getContinueButton();
    return b && b->isVisible() && b->isTouchEnabled() && !d->isTouchBlocked();
  }

  // The coins a restarted process reads from the store.
  int storedCoins() const {
    zorva::UserProperty reopened;
    return CoinManager(&reopened).getCoins();
  }

  Analytics analytics;
  Flow flow;
};

TEST_F(DoneDialogTest, MainPathShowsTheResultPaysOnceAndContinuesToTheNextLevel) {
  progressTo(0);
  const int coins = CoinManager::shared()->getCoins();
  GameScene* g = enter(level(2));
  ASSERT_NE(g, nullptr);
  g->gameState()->setMiniEventTile(4);  // collected while no event runs: handed to the chapter map
  DoneDialog* d = win(g, 3);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->typeName(), "DoneDialog");
  // Paid as the dialog is made, before anything shows it.
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 12);
  EXPECT_EQ(analytics.count("Done_dialog_show"), 1u);
  auto* title = zorva::findChildById<engine::Label>(d, "level");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), "LEVEL 3");
  EXPECT_EQ(d->getContinueButton()->getLabel()->getString(), "LEVEL 4");
  EXPECT_FALSE(d->getContinueButton()->isVisible());

  ASSERT_TRUE(h.runUntil([&] { return continueReady(d); }, 6));
  auto* amount = zorva::findChildById<engine::Label>(d, "coin_amount");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->getString(), "12");
  h.tapNode(d->getContinueButton());
  ASSERT_TRUE(h.runUntil([&] {
    GameScene* next = GameScene::getCurrent();
    return next && next->getPuzzle() == level(3) && !dialog();
  }, 8));
  EXPECT_EQ(analytics.count("Done_continue_click"), 1u);
  EXPECT_EQ(analytics.last("Done_continue_click")["index"], 3);
  EXPECT_EQ(MiniEventManager::shared()->getInJigsawCount(), 4);
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 12);
  EXPECT_EQ(storedCoins(), coins + 12);
}

TEST_F(DoneDialogTest, ALevelThatFillsTheEventsLastStageShowsItsFinishBeforeTheNextLevel) {
  progressTo(6);
  event_fixture::readyPackage(9, event_fixture::config(nlohmann::json::array({event_fixture::stage(1, 4, 50)})));
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  ASSERT_NE(event, nullptr);
  event->start();
  GameScene* g = enter(level(6));
  ASSERT_NE(g, nullptr);
  g->gameState()->setMiniEventGame(true);
  g->gameState()->setMiniEventTile(4);
  DoneDialog* d = win(g, 3);
  ASSERT_NE(d, nullptr);
  CollectCoinDialog* reward = nullptr;
  ASSERT_TRUE(h.runUntil([&] { return (reward = open<CollectCoinDialog>()) != nullptr; }, 10));
  h.advance(0.6f);
  h.tapNode(reward->getClaimButton());
  MiniEventDoneDialog* finish = nullptr;
  ASSERT_TRUE(h.runUntil([&] { return (finish = open<MiniEventDoneDialog>()) != nullptr; }, 4));
  EXPECT_TRUE(event->isEnded());
  EXPECT_TRUE(Settings::getBool(Settings::kMiniEventHasShowFinish, false));
  // The next level waits for the finish to close.
  h.advance(1);
  EXPECT_EQ(GameScene::getCurrent(), g);
  h.tapNode(zorva::findChildById<zorva::FlatButton>(finish, "btn_open"));
  ASSERT_TRUE(h.runUntil([&] {
    GameScene* next = GameScene::getCurrent();
    return next && next->getPuzzle() == level(7) && !dialog();
  }, 8));
}

// A kill (the process ends between two frames, nothing more runs) at each step of the sequence:
// what a restarted process reads holds the coins exactly once, and the run that goes on pays
// nothing more when the coins land.
TEST_F(DoneDialogTest, CoinsAreCreditedExactlyOnceAtEveryStepOfTheSequence) {
  struct Step {
    const char* name;
    float seconds;       // after the dialog opened
    bool tapContinue;    // the continue button tapped first
  };
  const Step steps[] = {
      {"opened", 0, false},       {"stars flying", 0.8f, false}, {"bars filling", 1.6f, false},
      {"waiting", 4, false},      {"coins flying", 0.3f, true},  {"coins landed", 1.2f, true},
      {"dismissed", 3, true},
  };
  progressTo(6);
  int expected = CoinManager::shared()->getCoins();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // A replay of a finished level: it pays its coins again, and nothing else is due.
    GameScene* g = enter(level(2));
    ASSERT_NE(g, nullptr);
    DoneDialog* d = win(g, 2);
    ASSERT_NE(d, nullptr);
    expected += 9;
    if (s.tapContinue) {
      ASSERT_TRUE(h.runUntil([&] { return continueReady(d); }, 6));
      h.tapNode(d->getContinueButton());
    }
    h.advance(s.seconds);
    EXPECT_EQ(storedCoins(), expected);
    h.advance(4);
    h.settle();
    EXPECT_EQ(storedCoins(), expected);
    EXPECT_EQ(CoinManager::shared()->getCoins(), expected);
  }
}

TEST_F(DoneDialogTest, TheBackKeyDuringTheCoinFlightClosesNothingAndTheRunGoesOn) {
  progressTo(0);
  const int coins = CoinManager::shared()->getCoins();
  GameScene* g = enter(level(2));
  ASSERT_NE(g, nullptr);
  DoneDialog* d = win(g, 1);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(h.runUntil([&] { return continueReady(d); }, 6));
  h.tapNode(d->getContinueButton());
  h.step(10);
  h.pressBack();
  h.step();
  h.pressBack();
  EXPECT_EQ(dialog(), d);
  EXPECT_FALSE(d->isDismissing());
  ASSERT_TRUE(h.runUntil([&] {
    GameScene* next = GameScene::getCurrent();
    return next && next->getPuzzle() == level(3) && !dialog();
  }, 8));
  EXPECT_EQ(flow.pauses, 0);
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 6);
  EXPECT_EQ(analytics.count("Done_continue_click"), 1u);
}

TEST_F(DoneDialogTest, ASixthFinishPaysAPieceAndTheChapterMapPlacesIt) {
  progressTo(5);
  CoinManager::shared()->clearJigsaw();
  GameScene* g = enter(level(5));
  ASSERT_NE(g, nullptr);
  DoneDialog* d = win(g, 3);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->needShowJigsawAnim());
  EXPECT_EQ(CoinManager::shared()->getCount(kJigsaw), 1);
  // The map comes in under the dialog, which moves with it.
  ASSERT_TRUE(h.runUntil([&] { return JigsawScene::getCurrent() && dialog() == d; }, 8));
  ASSERT_TRUE(h.runUntil([&] { return continueReady(d); }, 6));
  h.tapNode(d->getContinueButton());
  ASSERT_TRUE(h.runUntil([&] { return !dialog() && CoinManager::shared()->getCount(kJigsaw) == 0; }, 8));
  EXPECT_EQ(JigsawScene::getCurrent()->placedPieces(), 1);
}

TEST_F(DoneDialogTest, AFullSpinBarOpensTheWheelAndTheResultGoesOnWhenItCloses) {
  progressTo(2);
  // 19 stars before this level's three: the bar fills, and two stars go on to the fresh one.
  for (int i = 0; i < 6; ++i) {
    Puzzle* p = level(i);
    UserPuzzleStats s = UserData::shared()->loadPuzzleStats(p);
    s.stars = 3;
    s.totalStars = i < 5 ? 3 : 4;
    s.finishCount = 1;
    UserData::shared()->savePuzzleStats(p, s);
  }
  progressTo(6);
  GameScene* g = enter(level(6));
  ASSERT_NE(g, nullptr);
  DoneDialog* d = win(g, 3);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->result().spinProgress, 19);
  EXPECT_TRUE(d->needShowSpinReward());
  TurntableDialog* wheel = nullptr;
  ASSERT_TRUE(h.runUntil([&] {
    const auto found = h.findAll([](engine::Node* n) { return dynamic_cast<TurntableDialog*>(n) != nullptr; });
    wheel = found.empty() ? nullptr : static_cast<TurntableDialog*>(found.front());
    return wheel != nullptr;
  }, 6));
  EXPECT_TRUE(wheel->hasFreeSpin());
  h.step(60);
  EXPECT_FALSE(d->getContinueButton()->isVisible());  // the result waits for the wheel
  // The free spin, its prize claimed, then the wheel's close button.
  h.tapNode(zorva::findChildById<engine::Node>(wheel, "btn_spin"));
  CollectCoinDialog* prize = nullptr;
  ASSERT_TRUE(h.runUntil([&] {
    const auto found = h.findAll([](engine::Node* n) { return dynamic_cast<CollectCoinDialog*>(n) != nullptr; });
    prize = found.empty() ? nullptr : static_cast<CollectCoinDialog*>(found.front());
    return prize && prize->isVisible() && prize->getClaimButton() && prize->getClaimButton()->isVisible();
  }, 10));
  h.step(30);
  h.tapNode(prize->getClaimButton());
  engine::Node* close = zorva::findChildById<engine::Node>(wheel, "btn_claim");
  ASSERT_TRUE(h.runUntil([&] { return close->isVisible() && close->getOpacity() == 255; }, 6));
  h.tapNode(close);
  ASSERT_TRUE(h.runUntil([&] { return continueReady(d); }, 6));
  EXPECT_EQ(analytics.count("spin_close"), 1u);
  EXPECT_EQ(zorva::findChildById<engine::Label>(d, "label_spin_progress")->getString(), "2/20");
}

TEST_F(DoneDialogTest, AfterTheLastWorldAHiddenLevelEndsInItsOwnDialogAndLeadsToAnother) {
  progressTo(levelCount());
  ASSERT_TRUE(UserData::shared()->isAllWorldsDone());
  const int coins = CoinManager::shared()->getCoins();
  const int pieces = CoinManager::shared()->getCount(kJigsaw);
  GiftPuzzle* hidden = GiftPuzzle::create();
  ASSERT_NE(hidden, nullptr);
  engine::RefPtr<Puzzle> keep(hidden);
  GameScene* g = enter(hidden);
  ASSERT_NE(g, nullptr);
  DoneDialog* d = win(g, 3);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->typeName(), "GiftPuzzleDoneDialog");
  EXPECT_EQ(d->result().jigsawProgress, 0);
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 12);
  EXPECT_EQ(CoinManager::shared()->getCount(kJigsaw), pieces);
  EXPECT_EQ(zorva::findChildById<engine::Label>(d, "level")->getString(), "HIDDEN LEVEL");
  EXPECT_FALSE(zorva::findChildById<engine::Node>(d, "jigsaw")->isVisible());
  ASSERT_TRUE(h.runUntil([&] { return continueReady(d); }, 6));
  EXPECT_FALSE(zorva::findChildById<engine::Node>(d, "jigsaw_progress_bg")->isVisible());
  h.tapNode(d->getContinueButton());
  ASSERT_TRUE(h.runUntil([&] {
    GameScene* next = GameScene::getCurrent();
    return next && next != g && dynamic_cast<GiftPuzzle*>(next->getPuzzle()) && !dialog();
  }, 8));
  EXPECT_EQ(analytics.last("Done_continue_click")["level"], "99-999");
  EXPECT_EQ(JigsawScene::getCurrent(), nullptr);
}

// A layout that cannot be read: no dialog, the coins paid all the same, one log line, and the
// player is carried on to the next level rather than left on a finished board.
TEST_F(DoneDialogTest, AnUnreadableLayoutPaysAndGoesOnWithoutADialog) {
  const std::string fixture = h.writablePath("broken");
  std::filesystem::create_directories(fixture + "/layout");
  std::ofstream(fixture + "/layout/done_dialog.xml") << "<Container id=\"done_dialog\"";
  h.files().setSearchPaths({fixture + "/", engine::test::assetsDir()});
  progressTo(0);
  const int coins = CoinManager::shared()->getCoins();
  GameScene* g = enter(level(2));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(win(g, 3), nullptr);
  EXPECT_EQ(engine::logcap::count("[DoneDialog] the dialog cannot be built"), 1u);
  EXPECT_EQ(storedCoins(), coins + 12);
  ASSERT_TRUE(h.runUntil([&] {
    GameScene* next = GameScene::getCurrent();
    return next && next->getPuzzle() == level(3);
  }, 6));
}

// The double-coins video: offered beside the continue button when the host's config lets it,
// paid once for the dialog's own request only, and no longer heard once the player continues.
TEST_F(DoneDialogTest, TheDoubleCoinsVideoPaysOnlyItsOwnRequestOnce) {
  for (bool offered : {false, true}) {
    SCOPED_TRACE(offered);
    engine::java::DesktopJavaConfig config = engine::java::DesktopJavaConfig::standard();
    config.intConfig["done_rv_first_show"] = offered ? 1 : 0;
    config.intConfig["done_rv_coin_limit"] = 1000;
    engine::java::DesktopJavaSide(config).install();
    ads.install();  // the scripted ad layer over the host's
    progressTo(2);
    GameScene* g = enter(level(2));
    ASSERT_NE(g, nullptr);
    CoinManager::shared()->setInt(kCoins, 0);
    DoneDialog* d = win(g, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->needShowRv(), offered);
    ASSERT_TRUE(h.runUntil([&] { return continueReady(d); }, 6));
    auto* rv = dynamic_cast<DoneRvButton*>(h.find("rv_button", d));
    EXPECT_EQ(rv != nullptr, offered);
    if (!rv) continue;
    EXPECT_EQ(rv->getRvState(), DoneRvButton::kRvStateDone);

    // A completion nobody asked for pays nothing.
    AdManager::shared()->onRewardAdCompleted();
    AdManager::shared()->onRewardAdClosed();
    h.advance(0.5f);
    EXPECT_EQ(storedCoins(), 12);

    h.tapNode(rv);
    h.advance(0.6f);
    CollectCoinDialog* collect = open<CollectCoinDialog>();
    ASSERT_NE(collect, nullptr);
    EXPECT_EQ(storedCoins(), 112);  // credited as the dialog shows, before the claim
    h.tapNode(collect->getClaimButton());
    h.advance(1);
    // The same video told again pays nothing more.
    AdManager::shared()->onRewardAdCompleted();
    AdManager::shared()->onRewardAdClosed();
    h.advance(0.5f);
    EXPECT_EQ(storedCoins(), 112);

    // A second video still running when the player continues is not paid.
    ads.push({true, engine::java::AdAnswer::kNoAnswer});
    h.tapNode(rv);
    h.tapNode(d->getContinueButton());
    AdManager::shared()->onRewardAdCompleted();
    AdManager::shared()->onRewardAdClosed();
    ASSERT_TRUE(h.runUntil([&] {
      GameScene* next = GameScene::getCurrent();
      return next && next->getPuzzle() == level(3) && !dialog();
    }, 8));
    EXPECT_EQ(storedCoins(), 112);
    EXPECT_EQ(CoinManager::shared()->getCoins(), 112);
  }
}

// A running event at its last stage, one event tile short: the level's collection fills it.
class DoneDialogEventTest : public DoneDialogTest {
 protected:
  void TearDown() override {
    MiniEventManager::setFinishDialogOpener(nullptr);
    DoneDialogTest::TearDown();
  }

  GameScene* lastStageBoard() {
    event_fixture::readyPackage(9, event_fixture::config(nlohmann::json::array({event_fixture::stage(1, 2, 50)}),
                                                         nlohmann::json::array({{{"begin", 0}, {"end", 99}}})));
    MiniEvent* ev = MiniEventManager::shared()->getActiveEvent();
    if (!ev) {
      ADD_FAILURE() << "no event";
      return nullptr;
    }
    ev->start();
    MiniEventManager::shared()->collectMiniEventTiles(1);
    progressTo(0);
    GameScene* g = enter(level(2));
    if (g) g->gameState()->setMiniEventTile(1);
    return g;
  }

  // The stage's reward claimed once its dialog can be tapped.
  void claimStage() {
    CollectCoinDialog* c = nullptr;
    ASSERT_TRUE(h.runUntil([&] {
      auto found = h.findAll([](engine::Node* n) { return dynamic_cast<CollectCoinDialog*>(n) != nullptr; });
      c = found.empty() ? nullptr : static_cast<CollectCoinDialog*>(found.back());
      return c && c->getClaimButton();
    }, 10));
    h.advance(0.6f);
    h.tapNode(c->getClaimButton());
  }

  bool onNextLevel() const {
    GameScene* next = GameScene::getCurrent();
    return next && next->getPuzzle() == level(3) && !dialog();
  }

  static void expectEnded() {
    MiniEvent* ev = MiniEventManager::shared()->getActiveEvent();
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->getState(), 2);
    EXPECT_TRUE(Settings::getBool(Settings::kMiniEventHasShowFinish, false));
    EXPECT_FALSE(ev->shouldShowEventFinish()) << "the finish comes once";
  }
};

TEST_F(DoneDialogEventTest, TheLastStageBringsTheFinishOnceAndTheRoadGoesOnWhenItLeaves) {
  engine::RefPtr<engine::Node> finish;
  int opened = 0;
  MiniEventManager::setFinishDialogOpener([&](float) -> engine::Node* {
    ++opened;
    finish = engine::Node::create();
    engine::Director::getInstance()->getRunningScene()->addChild(finish.get(), 500);
    return finish.get();
  });
  GameScene* g = lastStageBoard();
  ASSERT_NE(g, nullptr);
  ASSERT_NE(win(g, 3), nullptr);
  claimStage();
  ASSERT_TRUE(h.runUntil([&] { return opened > 0; }, 8));
  expectEnded();
  h.advance(3);
  EXPECT_NE(dialog(), nullptr) << "the result waits for the finish to leave";
  EXPECT_EQ(GameScene::getCurrent(), g);
  finish->removeFromParent();
  ASSERT_TRUE(h.runUntil([&] { return onNextLevel(); }, 8));
  EXPECT_EQ(opened, 1);
}

TEST_F(DoneDialogEventTest, AFinishThatCannotBeShownEndsTheEventAndGoesOnAtOnce) {
  MiniEventManager::setFinishDialogOpener([](float) -> engine::Node* { return nullptr; });
  GameScene* g = lastStageBoard();
  ASSERT_NE(g, nullptr);
  ASSERT_NE(win(g, 3), nullptr);
  claimStage();
  ASSERT_TRUE(h.runUntil([&] { return onNextLevel(); }, 8));
  expectEnded();
}

}  // namespace
