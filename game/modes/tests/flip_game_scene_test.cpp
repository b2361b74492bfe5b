// The flip scene through the harness, entered the way the play route enters it and played by
// taps at the cards' screen positions: the memorise phase and its tap zone, a won game to the
// level-complete dialog, the time-out with its countdown and revive, the pause menu mid-turn,
// restart and give up with the way back to the chapter map.
#include "game/modes/flip_game_scene.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/render/particle_system.h"
#include "engine/render/sprite_frame_cache.h"
#include "game/dialogs/count_down_dialog.h"
#include "game/dialogs/done_dialog.h"
#include "game/dialogs/menu_dialog.h"
#include "game/dialogs/tests/dialog_support.h"
#include "app/resource_manager.h"
#include "app/settings.h"
#include "engine/base/clock.h"
#include "game/modes/flip_enter_dialog.h"
#include "game/modes/flip_how_to_play_dialog.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/modes/flip_tile.h"
#include "game/play/game_scene.h"
#include "game/play/game_tool_button.h"
#include "game/play/gift_puzzle.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/jigsaw_scene.h"

namespace {

class FlipSceneTest : public dialogs_test::DialogTest {
 protected:
  // The first level's flip game, once its cards are on the table.
  FlipGameScene* enter() {
    puzzle = WorldManager::shared()->getWorlds().front()->getPuzzle(0);
    EXPECT_NE(puzzle, nullptr);
    if (!puzzle) return nullptr;
    EXPECT_NE(FlipGameScene::start(puzzle), nullptr);
    FlipGameScene* f = nullptr;
    EXPECT_TRUE(h.runUntil([&] {
      f = FlipGameScene::getCurrent();
      return f && f->tileAt(0) != nullptr;
    }));
    return f;
  }

  void tapCell(FlipGameScene* f, int cell) { h.tap(f->cellCenter(cell)); }

  // The cards of each face.
  static std::vector<std::vector<int>> pairs(FlipGameScene* f) {
    std::map<int, std::vector<int>> m;
    const std::vector<int>& t = f->gameState()->tiles;
    for (size_t i = 0; i < t.size(); ++i) m[t[i]].push_back(static_cast<int>(i));
    std::vector<std::vector<int>> out;
    for (auto& [face, cells] : m) out.push_back(cells);
    return out;
  }

  // Past the memorise phase by a tap in the board zone.
  void startEarly(FlipGameScene* f) {
    tapCell(f, 0);
    ASSERT_TRUE(f->play()->started());
    h.step(30);
  }

  // The particle systems of that file now in the running scene.
  size_t particlesOf(const std::string& file) const {
    return h.findAll([&](engine::Node* n) {
              auto* p = dynamic_cast<engine::ParticleSystem*>(n);
              return p && p->getFile() == file;
            }).size();
  }

  Puzzle* puzzle = nullptr;
};

TEST_F(FlipSceneTest, OnlyATapInTheBoardZoneEndsTheMemorisePhaseAndItTurnsNoCard) {
  FlipGameScene* f = enter();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->gameState()->cols * f->gameState()->rows, 8);
  EXPECT_TRUE(f->tileAt(0)->isFaceUp());
  h.tapNode(f->getToolButton(kHints));
  EXPECT_FALSE(f->play()->started());
  EXPECT_FLOAT_EQ(f->gameState()->timeLeft, 32.f);
  tapCell(f, 3);
  EXPECT_TRUE(f->play()->started());
  h.step(30);
  for (int c = 0; c < 8; ++c) EXPECT_FALSE(f->tileAt(c)->isFaceUp()) << c;
  EXPECT_FALSE(f->tileAt(3)->isKnown());
}

TEST_F(FlipSceneTest, AWonGameIsSavedAndEndsInTheLevelCompleteDialog) {
  FlipGameScene* f = enter();
  ASSERT_NE(f, nullptr);
  startEarly(f);
  for (const std::vector<int>& p : pairs(f)) {
    tapCell(f, p[0]);
    tapCell(f, p[1]);
    h.step(30);
  }
  EXPECT_TRUE(f->play()->isWon());
  // The win show swallows taps and the back key.
  ASSERT_NE(f->touchShield(), nullptr);
  h.pressBack();
  EXPECT_EQ(open<MenuDialog>(), nullptr);
  ASSERT_TRUE(h.runUntil([&] { return open<DoneDialog>() != nullptr; }, 6));
  EXPECT_EQ(open<CountDownDialog>(), nullptr);
  EXPECT_TRUE(puzzle->isFinished());
  EXPECT_EQ(f->gameState()->score, 4 + 6 + 8 + 10 + static_cast<int>(f->gameState()->timeLeft));
  EXPECT_EQ(puzzle->getStars(), 3);
}

TEST_F(FlipSceneTest, ATimeOutOpensTheCountdownOnceAndTheReviveRestoresTheWholeGame) {
  FlipGameScene* f = enter();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(h.runUntil([&] { return f->play()->started(); }, 12));
  ASSERT_TRUE(h.runUntil([&] { return open<CountDownDialog>() != nullptr; }, 34));
  EXPECT_TRUE(f->play()->isGameOver());
  EXPECT_FALSE(f->play()->isWon());
  h.advance(1);
  EXPECT_EQ(countOf<CountDownDialog>(), 1);
  // What the countdown calls after its rewarded video.
  BaseGameScene::getCurrent()->revive();
  EXPECT_FALSE(f->play()->isGameOver());
  EXPECT_FLOAT_EQ(f->gameState()->timeLeft, 32.f);
  EXPECT_EQ(f->gameState()->revives, 1);
}

TEST_F(FlipSceneTest, TheBackKeyMidTurnPausesTheClockAndTheTurnStillEnds) {
  FlipGameScene* f = enter();
  ASSERT_NE(f, nullptr);
  startEarly(f);
  const std::vector<std::vector<int>> p = pairs(f);
  tapCell(f, p[0][0]);
  tapCell(f, p[1][0]);
  h.pressBack();
  ASSERT_NE(open<MenuDialog>(), nullptr);
  const float left = f->gameState()->timeLeft;
  h.advance(2);
  EXPECT_FLOAT_EQ(f->gameState()->timeLeft, left);
  // The unequal pair went back down behind the menu.
  EXPECT_FALSE(f->tileAt(p[0][0])->isFaceUp());
  EXPECT_TRUE(f->tileAt(p[0][0])->isKnown());
  h.pressBack();
  h.advance(1);
  EXPECT_EQ(countOf<MenuDialog>(), 0);
  EXPECT_LT(f->gameState()->timeLeft, left);
}

TEST_F(FlipSceneTest, ThePauseMenuOpensTheFlipHowToPlayAndItsDemoPlaysInEightSecondCycles) {
  FlipGameScene* f = enter();
  ASSERT_NE(f, nullptr);
  startEarly(f);
  f->showMenuDialog();
  MenuDialog* menu = open<MenuDialog>();
  ASSERT_NE(menu, nullptr);
  h.advance(0.5f);
  tapButton("btn_tutorial", menu);
  FlipHowToPlayDialog* how = open<FlipHowToPlayDialog>();
  ASSERT_NE(how, nullptr);
  // 1.2 s: all down; 4.2 s: cells 5 and 6 go back, seen; 7.1 s: 5 and 10 leave; 8.0 s: back.
  h.advance(1.4f);
  for (int c = 0; c < 12; ++c) EXPECT_FALSE(how->demoTile(c)->isFaceUp()) << c;
  h.advance(2.1f);
  EXPECT_TRUE(how->demoTile(5)->isFaceUp());
  EXPECT_TRUE(how->demoTile(6)->isFaceUp());
  h.advance(1.0f);
  EXPECT_FALSE(how->demoTile(6)->isFaceUp());
  EXPECT_TRUE(how->demoTile(6)->isKnown());
  h.advance(3.6f);
  for (int c : {5, 6, 10}) {
    EXPECT_FALSE(how->demoTile(c)->isFaceUp()) << c;
    EXPECT_FALSE(how->demoTile(c)->isKnown()) << c;
  }
  h.tapNode(h.find("btn_close", how));
  EXPECT_TRUE(how->isDismissing());
}

TEST_F(FlipSceneTest, RestartKeepsTheBoardAndGiveUpReturnsToTheChapterMap) {
  FlipGameScene* f = enter();
  ASSERT_NE(f, nullptr);
  const int cols = f->gameState()->cols, rows = f->gameState()->rows;
  const size_t enters = analytics.named("Game_enter").size();
  f->restart();
  FlipGameScene* again = nullptr;
  ASSERT_TRUE(h.runUntil([&] {
    again = FlipGameScene::getCurrent();
    return again && again != f && again->tileAt(0);
  }));
  EXPECT_TRUE(again->isRestartScene());
  EXPECT_EQ(again->gameState()->cols, cols);
  EXPECT_EQ(again->gameState()->rows, rows);
  EXPECT_EQ(analytics.named("Game_enter").size(), enters);
  again->giveUp();
  ASSERT_TRUE(h.runUntil([&] { return dynamic_cast<JigsawScene*>(h.runningScene()) != nullptr; }));
  EXPECT_FALSE(puzzle->isFinished());
}

// After a flip game the next level is the world's next puzzle, or the next world's first.
TEST_F(FlipSceneTest, PlayNextStartsTheWorldsNextPuzzleOrTheNextWorldsFirst) {
  WorldData* first = WorldManager::shared()->getWorlds().front();
  WorldData* second = first->getNext();
  ASSERT_NE(second, nullptr);
  const int last = first->getPuzzleCount() - 1;
  const struct {
    Puzzle* from;
    Puzzle* to;
  } cases[] = {{first->getPuzzle(7), first->getPuzzle(8)}, {first->getPuzzle(last), second->getPuzzle(0)}};
  for (const auto& c : cases) {
    ASSERT_NE(FlipGameScene::start(c.from), nullptr);
    ASSERT_TRUE(h.runUntil([&] { return FlipGameScene::getCurrent() != nullptr; }));
    FlipGameScene::getCurrent()->playNext();
    ASSERT_TRUE(h.runUntil([&] { return GameScene::getCurrent() != nullptr; }));
    EXPECT_EQ(GameScene::getCurrent()->getPuzzle(), c.to) << c.from->getLevel();
  }
}

// Each match of a quick run shows the burst of its combo, its combo word (none for the first)
// and more flying stars per tile the longer the run.
TEST_F(FlipSceneTest, EachMatchShowsItsCombosBurstWordAndStars) {
  FlipGameScene* f = enter();
  ASSERT_NE(f, nullptr);
  startEarly(f);
  ASSERT_NE(f->comboAnimation(), nullptr) << "the combo words' skeleton is a placeholder of ours";
  const struct {
    int burst;
    const char* word;
    int starsPerTile;
  } matches[] = {{0, "", 2}, {1, "good", 3}, {1, "great", 4}, {2, "excellent", 5}};
  const std::vector<std::vector<int>> p = pairs(f);
  ASSERT_EQ(p.size(), std::size(matches));
  for (size_t k = 0; k < p.size(); ++k) {
    SCOPED_TRACE(k);
    const size_t burstsBefore = particlesOf("particle/merge_particle_" + std::to_string(matches[k].burst) + ".plist");
    tapCell(f, p[k][0]);
    tapCell(f, p[k][1]);
    h.advance(FlipPlay::kMatchDelay + 0.05f);
    EXPECT_EQ(particlesOf("particle/merge_particle_" + std::to_string(matches[k].burst) + ".plist"), burstsBefore + 2);
    engine::skel::TrackEntry* word = f->comboAnimation()->getSkeleton()->getCurrent(1);
    EXPECT_EQ(word ? word->getAnimationName() : "", matches[k].word);
    std::vector<engine::Node*> flights = h.findAll([](engine::Node* n) { return n->getName() == "flying_stars"; }, f);
    ASSERT_FALSE(flights.empty());
    EXPECT_EQ(flights.back()->getChildrenCount(), 2 * matches[k].starsPerTile);
  }
}

// The win sends one star per 8 % of the whole seconds left from the time bar, none with less
// than a second left; the title and the lit stars' lights come either way.
TEST_F(FlipSceneTest, TheWinsStarsLeaveTheTimeBarOnlyWithWholeSecondsLeft) {
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late);
    FlipGameScene* f = enter();
    ASSERT_NE(f, nullptr);
    startEarly(f);
    const std::vector<std::vector<int>> p = pairs(f);
    for (size_t k = 0; k + 1 < p.size(); ++k) {
      tapCell(f, p[k][0]);
      tapCell(f, p[k][1]);
    }
    if (late) {
      ASSERT_TRUE(h.runUntil([&] { return f->gameState()->timeLeft < 0.9f; }, 40));
    }
    tapCell(f, p.back()[0]);
    tapCell(f, p.back()[1]);
    ASSERT_TRUE(h.runUntil([&] { return f->gameState()->tilesLeft == 0; }, 1));
    const int expected = LevelPlay::flyingStarCount(f->gameState()->timeLeft, f->gameState()->getTime());
    EXPECT_EQ(expected > 0, !late);
    engine::Node* bonus = h.find("bonus_stars", f);
    EXPECT_EQ(bonus ? static_cast<int>(bonus->getChildrenCount()) : 0, expected);
    EXPECT_NE(h.find("level_complete", f), nullptr);
    // The lit stars shine once before the level-complete dialog.
    ASSERT_TRUE(h.runUntil([&] { return h.find("star_light", f) != nullptr; }, 4));
    ASSERT_TRUE(h.runUntil([&] { return open<DoneDialog>() != nullptr; }, 6));
    h.runScene(engine::Scene::create());
  }
}

// The offer and the scene each hold the board's and the flip mode's sheets while they are up,
// and every card draws its body, face and covers from the flip sheet; once the offer closes, and
// once the game is left for the chapter map, the flip sheet is gone.
TEST_F(FlipSceneTest, TheOfferAndTheSceneEachHoldTheFlipSheetAndEveryCardDrawsFromIt) {
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  const auto sheetLoaded = [cache] { return cache->findFrame("flip/bg.png") && cache->findFrame("flip_tile/img_60.png"); };
  // Every picture of the card, the card itself among them, is a frame of the flip sheet.
  const auto drawsFromSheet = [](FlipTile* tile) {
    if (!dialogs_test::fromSheet(tile, "res/flip")) return false;
    size_t pictures = 0;
    for (engine::Node* c : tile->getChildren())
      if (auto* s = dynamic_cast<engine::Sprite*>(c)) {
        if (!dialogs_test::fromSheet(s, "res/flip")) return false;
        ++pictures;
      }
    return pictures == 3;  // the face and the two covers
  };
  EXPECT_FALSE(sheetLoaded());
  auto* offer = zorva::show<FlipEnterDialog>();
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(sheetLoaded());
  EXPECT_TRUE(drawsFromSheet(offer->demoTile(0)));
  offer->dismiss();
  ASSERT_TRUE(h.runUntil([&] { return open<FlipEnterDialog>() == nullptr && countOf<FlipEnterDialog>() == 0; }));
  EXPECT_FALSE(sheetLoaded());

  FlipGameScene* f = enter();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(sheetLoaded());
  for (size_t i = 0; i < f->gameState()->tiles.size(); ++i)
    EXPECT_TRUE(drawsFromSheet(f->tileAt(static_cast<int>(i)))) << "cell " << i;
  startEarly(f);
  EXPECT_TRUE(drawsFromSheet(f->tileAt(1)));  // turned down after the preview
  f->giveUp();
  ASSERT_TRUE(h.runUntil([&] { return dynamic_cast<JigsawScene*>(h.runningScene()) != nullptr; }));
  EXPECT_FALSE(sheetLoaded());
  for (const char* name : {"flip/", "flip_tile/", "res/flip"}) EXPECT_FALSE(logged(name)) << name;
}

TEST_F(FlipSceneTest, ACardKeepsItsCoverMarksAndADismissalGoesOneSecondAfterItsDelay) {
  // A card outside the scene still needs the sheets the scene holds.
  struct HeldSheets {
    HeldSheets() { ResourceManager::shared()->requestResources(FlipTile::sheets()); }
    ~HeldSheets() { ResourceManager::shared()->releaseResources(FlipTile::sheets()); }
  } held;
  FlipTile* t = zorva::make<FlipTile>(scene, 6, 95.f);
  ASSERT_NE(t, nullptr);
  t->flip(true, false);  // already up: nothing runs
  EXPECT_EQ(t->runningActionCount(), 0u);
  t->flip(false, true);
  h.advance(0.2f);
  EXPECT_FALSE(t->isKnown());
  ASSERT_NE(t->shownCover(), nullptr);
  t->flip(true, false);
  t->flip(false, false);
  h.advance(0.2f);
  EXPECT_TRUE(t->isKnown());
  t->flip(true, false);
  t->flip(false, true);  // a later hint keeps the seen mark
  h.advance(0.2f);
  EXPECT_TRUE(t->isKnown());
  t->retain();
  t->dismiss(0.5f, nullptr);
  t->dismiss(0.2f, nullptr);  // a smaller delay is ignored
  h.advance(1.4f);
  EXPECT_NE(t->getParent(), nullptr);
  h.advance(0.2f);
  EXPECT_EQ(t->getParent(), nullptr);
  t->release();
}

// The play route over the seventh level, the first one the offer is made for, with the remote
// switch as given.
class FlipOfferTest : public FlipSceneTest {
 protected:
  void TearDown() override {
    Puzzle::setFlipRoute(nullptr);
    FlipSceneTest::TearDown();
  }
  Puzzle* seventhLevel(int flipSwitch) {
    engine::java::DesktopJavaConfig config = engine::java::DesktopJavaConfig::standard();
    config.intConfig["flip_open_switch"] = flipSwitch;
    engine::java::DesktopJavaSide(config).install();
    Puzzle::setTutorialSceneMaker(nullptr);
    Puzzle::setFlipRoute(&FlipEnterDialog::offerBefore);
    // Today's first-win box is taken, so a win goes straight to its level-complete dialog.
    Settings::set(Settings::kLastFirstWinTime, static_cast<int>(engine::clock::wallSeconds()));
    WorldData* world = WorldManager::shared()->getWorlds().front();
    for (int i = 0; i < 6; ++i) UserData::shared()->saveFinished(world->getPuzzle(i), 3, nullptr, false);
    Puzzle* p = world->getPuzzle(6);
    EXPECT_EQ(UserData::shared()->getCurrentPuzzle(), p);
    return p;
  }
};

TEST_F(FlipOfferTest, TheOfferLeadsFromPlayToTheLevelCompleteDialogAndIsNotMadeTwice) {
  Puzzle* p = seventhLevel(1);
  p->startPlay();
  FlipEnterDialog* offer = open<FlipEnterDialog>();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(analytics.named("Flip_popup_show").size(), 1u);
  // The demo turns its cards down after 1.2 s.
  h.advance(1.5f);
  EXPECT_FALSE(offer->demoTile(0)->isFaceUp());
  tapButton("btn_play", offer);
  FlipGameScene* f = nullptr;
  ASSERT_TRUE(h.runUntil([&] {
    f = FlipGameScene::getCurrent();
    return f && f->tileAt(0);
  }));
  EXPECT_EQ(f->getPuzzle(), p);
  startEarly(f);
  for (const std::vector<int>& cells : pairs(f)) {
    tapCell(f, cells[0]);
    tapCell(f, cells[1]);
    h.step(30);
  }
  ASSERT_TRUE(h.runUntil([&] { return open<DoneDialog>() != nullptr; }, 6));
  EXPECT_TRUE(p->isFinished());
}

TEST_F(FlipOfferTest, AnAcceptedOfferStartsAtOnceNextTimeAndSkipOrTheSwitchOffPlaysTheLevel) {
  Puzzle* p = seventhLevel(1);
  Settings::set(Settings::kLastFlipChoosePuzzleIndex, p->getGlobalIndex());
  p->startPlay();
  ASSERT_TRUE(h.runUntil([&] { return FlipGameScene::getCurrent() != nullptr; }));

  Settings::set(Settings::kLastFlipChoosePuzzleIndex, -1);
  h.runScene(engine::Scene::create());
  p->startPlay();
  FlipEnterDialog* offer = open<FlipEnterDialog>();
  ASSERT_NE(offer, nullptr);
  h.advance(0.5f);
  tapButton("btn_skip", offer);
  ASSERT_TRUE(h.runUntil([&] { return GameScene::getCurrent() != nullptr; }));
  EXPECT_EQ(Settings::getInt(Settings::kLastFlipSkipPuzzleIndex, -1), p->getGlobalIndex());

  Settings::set(Settings::kLastFlipSkipPuzzleIndex, -1);
  seventhLevel(0);
  h.runScene(engine::Scene::create());
  p->startPlay();
  EXPECT_EQ(open<FlipEnterDialog>(), nullptr);
  ASSERT_TRUE(h.runUntil([&] { return GameScene::getCurrent() != nullptr; }));
}

// Once every world is done the current puzzle is the last one, finished: the offer's play has
// no flip game to start and skip goes on to the hidden level.
TEST_F(FlipOfferTest, WhenEveryWorldIsDonePlayStaysAndSkipOpensTheHiddenLevel) {
  for (WorldData* w : WorldManager::shared()->getWorlds())
    for (int i = 0; i < w->getPuzzleCount(); ++i) UserData::shared()->saveFinished(w->getPuzzle(i), 3, nullptr, false);
  ASSERT_TRUE(UserData::shared()->isAllWorldsDone());
  Puzzle* last = UserData::shared()->getCurrentPuzzle();
  ASSERT_NE(last, nullptr);
  FlipEnterDialog* offer = zorva::show<FlipEnterDialog>();
  ASSERT_NE(offer, nullptr);
  h.advance(0.5f);
  tapButton("btn_play", offer);
  h.advance(1);
  EXPECT_EQ(FlipGameScene::getCurrent(), nullptr);
  EXPECT_EQ(open<FlipEnterDialog>(), offer);
  EXPECT_EQ(Settings::getInt(Settings::kLastFlipChoosePuzzleIndex, -1), last->getGlobalIndex());

  tapButton("btn_skip", offer);
  ASSERT_TRUE(h.runUntil([&] { return GameScene::getCurrent() != nullptr; }));
  EXPECT_NE(dynamic_cast<GiftPuzzle*>(GameScene::getCurrent()->getPuzzle()), nullptr);
  EXPECT_EQ(Settings::getInt(Settings::kLastFlipSkipPuzzleIndex, -1), last->getGlobalIndex());
}

}  // namespace
