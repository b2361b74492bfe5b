#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "game/play/level_play.h"
#include "game/play/tests/board_fixtures.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

struct Recorder : PlayListener {
  std::vector<int> sounds;
  std::vector<int> fails;
  std::vector<int> scores;
  int moves = 0, shuffles = 0, refused = 0, accepted = 0, complete = -1, wandTips = 0, masked = 0, hints = 0;
  std::vector<int> bought;
  std::vector<TilePair> rockets;
  std::vector<std::string> log;
  void onPairMatched(int a, int b, int sound) override {
    sounds.push_back(sound);
    log.push_back("match " + std::to_string(a) + " " + std::to_string(b));
  }
  void onLevelFailed(int mode) override { fails.push_back(mode); }
  void onScore(int points, float) override { scores.push_back(points); }
  void onTilesMoved(const std::vector<TileMove>& m) override {
    ++moves;
    log.push_back("move " + std::to_string(m.size()));
  }
  void onTilesShuffled() override {
    ++shuffles;
    log.push_back("shuffle");
  }
  void onPairRefused(int, int) override { ++refused; }
  void onPairAccepted(int, int, const ConnectPath&, float) override { ++accepted; }
  void onLevelComplete(int stars) override { complete = stars; }
  void onWandTip() override { ++wandTips; }
  void onWandMasked() override { ++masked; }
  void onBuyTool(VirtualItemType type) override { bought.push_back(type); }
  void onRocketFired(int, const TilePair& p) override { rockets.push_back(p); }
  void onHintShown(const TilePair&, const ConnectPath&) override { ++hints; }
  void onToolPlaced(int tile, ToolKind kind) override {
    log.push_back("tool " + std::to_string(tile) + " " + std::to_string(static_cast<int>(kind)));
  }
};

struct Wallet : PlayServices {
  std::map<int, int> items;
  std::map<int, int> recorded;
  bool useItem(VirtualItemType type) override {
    if (items[type] < 1) return false;
    --items[type];
    return true;
  }
  void recordToolUse(VirtualItemType type) override { ++recorded[type]; }
};

struct Level {
  RandomSource rng;
  engine::RefPtr<PuzzleData> data;
  engine::RefPtr<GameState> state;
  Recorder rec;
  Wallet wallet;
  std::unique_ptr<LevelPlay> play;

  Level(const std::vector<std::string>& rows, uint32_t seed = 1,
        const std::function<void(PuzzleData&)>& configure = nullptr, LevelPlay::Options options = {})
      : rng(seed), data(fixtures::record(rows)) {
    if (configure) configure(*data);
    state = engine::RefPtr<GameState>(new GameState(data.get(), &rng));
    state->release();
    play = std::make_unique<LevelPlay>(state.get(), rng, &rec, &wallet, options);
    play->start(fixtures::facesOf(rows));
    settle();  // a board with fewer than two pairs shuffles first
  }
  LevelPlay* operator->() { return play.get(); }
  int at(int x, int y) { return play->board().tileAt({x, y}); }
  void tap(int x, int y) { play->tapCell({x, y}); }
  void run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) play->advance(kFrame);
  }
  // Frames until the board takes taps again (no animation, no move).
  void settle() {
    for (int i = 0; i < 600 && (play->touchesBlocked() || play->isMoving()); ++i) play->advance(kFrame);
    play->advance(kFrame);
  }
  void match(int x1, int y1, int x2, int y2) {
    tap(x1, y1);
    tap(x2, y2);
    settle();
  }
};

TEST(StepQueue, PendingKeysKeepTheirTimerAndStepsRunInLaterPasses) {
  StepQueue q;
  std::vector<std::string> ran;
  q.schedule("k", 0.0, 1.0f, [&] { ran.push_back("first"); });
  q.schedule("k", 0.5, 1.0f, [&] { ran.push_back("second"); });  // still pending: no second step
  q.schedule("k2", 0.5, 0.2f, [&] {
    ran.push_back("k2");
    // A step that ran is no longer pending: it may schedule its own key again.
    q.schedule("k2", 0.7, 0.f, [&] { ran.push_back("k2 again"); });
  });
  q.run(0.6);
  EXPECT_TRUE(ran.empty());
  q.run(0.7);
  EXPECT_EQ(ran, (std::vector<std::string>{"k2"})) << "a step never runs in the pass that scheduled it";
  q.run(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"k2", "k2 again", "first"}));
  EXPECT_TRUE(q.empty());
}

// Two matchable pairs on top; two tiles of one face walled in below.
const std::vector<std::string> kSelect = {
    "22.33",
    "#####",
    "#1#1#",
    "#####",
};

TEST(LevelPlaySelection, TapRules) {
  Level l(kSelect);
  l.tap(0, 3);
  EXPECT_EQ(l->selected(), l.at(0, 3));
  l.tap(0, 3);
  EXPECT_EQ(l->selected(), -1) << "tapping the selected tile again deselects it";
  l.tap(0, 3);
  l.tap(3, 3);
  EXPECT_EQ(l->selected(), l.at(3, 3)) << "another face moves the selection";
  l.tap(1, 1);
  l.tap(3, 1);
  EXPECT_EQ(l->selected(), -1) << "same face, no path: neither stays selected";
  EXPECT_EQ(l.rec.refused, 1);
  EXPECT_TRUE(l->board().tile(l.at(1, 1)).shaking);
  l.tap(1, 1);
  EXPECT_EQ(l->selected(), -1) << "a shaking tile cannot be the first of a pair";
  l.run(LevelPlay::kShakeTime + 0.05f);
  l.tap(1, 1);
  EXPECT_EQ(l->selected(), l.at(1, 1));
  EXPECT_EQ(l.rec.accepted, 0);
}

TEST(LevelPlaySelection, MatchScoresPathLengthPlusOne) {
  // Neighbours: 2 points. Around the bottom through the ring: 1 + 5 + 1 = 7 long, 8 points.
  Level l({"333333", "122221"});
  l.tap(0, 0);
  l.tap(5, 0);
  EXPECT_TRUE(l->touchesBlocked()) << "touches wait for the match step";
  EXPECT_EQ(l->state().score, 0);
  l.tap(1, 1);  // swallowed
  EXPECT_EQ(l->selected(), l.at(0, 0));
  l.settle();
  EXPECT_EQ(l.rec.scores, (std::vector<int>{8}));
  EXPECT_EQ(l->state().tilesLeft, 10);
  EXPECT_EQ(l->state().matches, 1);
  EXPECT_EQ(l->board().tileAt({0, 0}), -1);
  l.match(0, 1, 1, 1);
  EXPECT_EQ(l.rec.scores, (std::vector<int>{8, 2}));
}

TEST(LevelPlaySelection, QuickMatchesClimbTheComboSounds) {
  Level l({"1122334455667788"});
  l.match(0, 0, 1, 0);
  l.match(2, 0, 3, 0);
  l.match(4, 0, 5, 0);
  l.match(6, 0, 7, 0);
  EXPECT_EQ(l->comboCount(), 4);
  l.run(4.1f);
  EXPECT_EQ(l->comboCount(), 0) << "a pause of 4 s ends the combo";
  l.match(8, 0, 9, 0);
  EXPECT_EQ(l.rec.sounds, (std::vector<int>{3, 39, 40, 41, 3}));
}

TEST(LevelPlayEnd, TheLastPairEndsTheLevelAtTheTapAndEarnsTheTimeBonus) {
  Level l({"11"}, 1, [](PuzzleData& d) {
    d.time = 100;
    d.maxScore = 50;
  });
  l.tap(0, 0);
  l.tap(1, 0);
  EXPECT_TRUE(l->isGameOver()) << "over the moment the final pair is chosen";
  l.run(1.f);
  EXPECT_FALSE(l->isLevelComplete());
  EXPECT_FLOAT_EQ(l->state().timeLeft, 100.f) << "the clock stands still once the level is over";
  l.run(2.5f);
  EXPECT_TRUE(l->isLevelComplete());
  EXPECT_EQ(l->state().score, 2 + 100);
  EXPECT_EQ(l.rec.complete, 3);
  EXPECT_EQ(l->finalStars(), 3);
  EXPECT_TRUE(l->isWon());
  EXPECT_EQ(l->getFinishProgress(), 100);
}

TEST(LevelPlayEnd, ZeroMaximumScoreAndZeroTimeGiveNoFreeStarsAndNoDivision) {
  Level noMax({"11"}, 1, [](PuzzleData& d) { d.maxScore = 0; });
  noMax.match(0, 0, 1, 0);
  noMax.run(4.f);
  EXPECT_TRUE(noMax->isLevelComplete());
  EXPECT_EQ(noMax->finalStars(), 0);

  Level noTime({"1122"}, 1, [](PuzzleData& d) { d.time = 0; });
  noTime.tap(0, 0);
  noTime.run(0.1f);
  EXPECT_EQ(noTime.rec.fails, (std::vector<int>{LevelPlay::kFailModeTimeUp}));
  EXPECT_EQ(LevelPlay::flyingStarCount(0.f, 0), 0);
  EXPECT_EQ(LevelPlay::flyingStarCount(50.f, 0), 0);
  EXPECT_EQ(LevelPlay::flyingStarCount(200.f, 200), 13);
  EXPECT_EQ(LevelPlay::flyingStarCount(100.5f, 200), 7);
  EXPECT_EQ(LevelPlay::flyingStarCount(0.4f, 200), 0);
}

TEST(LevelPlayEnd, TimeOutFailsOnceAndARevivalRefillsTheClock) {
  Level l({"1122"}, 1, [](PuzzleData& d) { d.time = 5; });
  l.tap(0, 0);
  l.run(5.5f);
  EXPECT_EQ(l.rec.fails, (std::vector<int>{LevelPlay::kFailModeTimeUp}));
  EXPECT_EQ(l->state().fails, 1);
  EXPECT_FALSE(l->isUpdateRunning());
  l.tap(1, 0);
  EXPECT_EQ(l->selected(), l.at(0, 0)) << "taps are refused while failed";
  l->revive();
  EXPECT_FLOAT_EQ(l->state().timeLeft, 5.f);
  EXPECT_FLOAT_EQ(l->timer().remaining(), 5.f);
  EXPECT_EQ(l->state().revives, 1);
  l.run(1.f);
  EXPECT_EQ(l.rec.fails.size(), 1u);
  EXPECT_NEAR(l->state().timeLeft, 4.f, 0.05f);
}

TEST(LevelPlayMoves, ADueMoveIsConsumedButSkippedWithFewerThan15Tiles) {
  auto moveEveryMatch = [](PuzzleData& d) {
    d.moveDirs = {MoveDir::Left};
    d.moveStartMin = d.moveStartMax = 1;
  };
  Level few({"1.122334455667"}, 1, moveEveryMatch);  // 14 tiles
  few.match(0, 0, 2, 0);
  EXPECT_EQ(few.rec.moves, 0);
  EXPECT_EQ(few->state().nextMoveAt, 2) << "the due move was still drawn";

  Level many({"1.12233445566778"}, 1, moveEveryMatch);  // 16 tiles
  many.tap(0, 0);
  many.tap(2, 0);
  many.run(0.1f);
  EXPECT_TRUE(many->isMoving());
  many.settle();
  EXPECT_EQ(many.rec.moves, 1);
  EXPECT_FALSE(many->isMoving());
  EXPECT_GE(many->board().tileAt({0, 0}), 0) << "the row closed up to the left";
}

TEST(LevelPlayMoves, AStuckBoardShufflesAfterTheMatch) {
  // After the 3s leave, the 1s and 2s are walled in apart from each other.
  Level l({"#######", "#1#2#33", "#######", "#2#1###", "#######"}, 4);
  l.match(5, 3, 6, 3);
  EXPECT_GE(l.rec.shuffles, 1);
}

TEST(LevelPlayTools, RocketClearsAFurtherPairAndItsFinalPairEndsTheLevel) {
  Level l({"1122"});
  l->board().attachTool(l.at(0, 0), ToolKind::Clear);
  l.tap(0, 0);
  l.tap(1, 0);
  l->advance(kFrame);
  ASSERT_EQ(l.rec.rockets.size(), 1u);
  EXPECT_TRUE(l->isGameOver()) << "the rocket's pair is the last one";
  EXPECT_TRUE(l->touchesBlocked());
  l.run(1.1f);
  EXPECT_EQ(l->state().tilesLeft, 0);
  EXPECT_EQ(l.rec.sounds, (std::vector<int>{3, LevelPlay::kToolMatchSound}));
  l.run(4.f);
  EXPECT_TRUE(l->isLevelComplete());
  EXPECT_EQ(l.rec.fails.size(), 0u);
}

TEST(LevelPlayTools, RocketMatchNeitherMovesNorShufflesInItsOwnStep) {
  Level l({"1.1223344556677889"}, 1, [](PuzzleData& d) {
    d.moveDirs = {MoveDir::Left};
    d.moveStartMin = d.moveStartMax = 0;
  });
  l->board().attachTool(l.at(0, 0), ToolKind::Clear);
  l.tap(0, 0);
  l.tap(2, 0);
  l->advance(kFrame);
  EXPECT_FALSE(l->isMoving());
  EXPECT_EQ(l->state().nextMoveAt, 0) << "no move drawn for the rocket's own pair";
  l.settle();
  EXPECT_EQ(l.rec.moves, 1) << "the rocket's pair is a tool match that may move the board";
}

TEST(LevelPlayTools, BombAtZeroFailsTheLevelAndABombRevivalClearsEveryBomb) {
  Level l({"11223344"}, 1, [](PuzzleData& d) { d.bombConfig = {true, 1, 0, true, 3}; });
  ASSERT_EQ(l->bombs().size(), 1u);
  // A second bomb with time to spare keeps counting until the level fails.
  ASSERT_TRUE(l->createBomb(100));
  const int slow = l->bombs()[1];
  l->tapTile(slow);
  l->advance(kFrame);
  EXPECT_EQ(l->bombs(), (std::vector<int>{slow})) << "the bomb at zero fired on the first frame";
  EXPECT_TRUE(l->touchesBlocked());
  l.run(0.5f);
  EXPECT_TRUE(l.rec.fails.empty()) << "the level fails 1 s after the explosion";
  l.run(0.6f);
  EXPECT_EQ(l.rec.fails, (std::vector<int>{LevelPlay::kFailModeBomb}));
  const float frozen = l->board().tile(slow).bomb.remaining;
  l.run(1.f);
  EXPECT_EQ(l->board().tile(slow).bomb.remaining, frozen) << "the other bombs stop with the level";
  l->bombRevive();
  EXPECT_FALSE(l->isGameOver());
  EXPECT_TRUE(l->bombs().empty());
  EXPECT_EQ(l->board().tile(slow).tool, ToolKind::None);
  EXPECT_FALSE(l->touchesBlocked());
  EXPECT_TRUE(l->wandHasNothingToDo());
  EXPECT_EQ(l->bombsRegenerated(), 3) << "no bomb comes back for the rest of the level";
  EXPECT_EQ(l->state().revives, 1);
}

TEST(LevelPlayTools, BombsComeBackAtMostRegntCntTimesAndNotAfterTheLastPair) {
  Level l({"1122334455"}, 3, [](PuzzleData& d) {
    d.bombConfig = {true, 1, 100, true, 2};
  });
  ASSERT_EQ(l->bombs().size(), 1u);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(l->bombs().size(), 1u) << round;
    const int bomb = l->bombs()[0];
    const int partner = l->board().findSameTypeTile(bomb);
    l->tapTile(bomb);
    l->tapTile(partner);
    l.settle();
  }
  EXPECT_EQ(l->bombsRegenerated(), 2);
  EXPECT_TRUE(l->bombs().empty());

  Level last({"11"}, 1, [](PuzzleData& d) { d.bombConfig = {true, 1, 100, true, 5}; });
  ASSERT_EQ(last->bombs().size(), 1u);
  last.match(0, 0, 1, 0);
  EXPECT_EQ(last->bombsRegenerated(), 0) << "the bomb's pair was the last one on the board";
}

TEST(LevelPlayTools, PlacementFollowsTheQuestionSwitch) {
  auto both = [](PuzzleData& d) {
    d.bombConfig = {true, 1, 50, false, 0};
    d.secretConfig = {true, 1, 0, false, 0};
  };
  struct Case {
    int q;
    size_t bombs;
    int secrets;
  };
  for (const Case c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, 1, 1}}) {
    LevelPlay::Options o;
    o.playQuestionSwitch = c.q;
    Level l({"11223344"}, 1, both, o);
    int secrets = 0;
    for (const BoardTile& t : l->board().tiles()) secrets += t.tool == ToolKind::Secret;
    EXPECT_EQ(l->bombs().size(), c.bombs) << c.q;
    EXPECT_EQ(secrets, c.secrets) << c.q;
  }
}

TEST(LevelPlayTools, ACoveredTileTappedSecondIsScoredAfterItOpens) {
  Level l({"1122"});
  l->board().attachTool(l.at(1, 0), ToolKind::Secret);
  l.tap(0, 0);
  l.tap(1, 0);
  l.run(0.1f);
  EXPECT_EQ(l->state().score, 0);
  l.run(0.2f);
  EXPECT_EQ(l->state().score, 2);
}

TEST(LevelPlayTools, HintSpendsOnlyWhenItCanShowAPair) {
  Level l({"1122", "3..."});
  l.wallet.items[kHints] = 2;
  l.match(0, 1, 1, 1);  // the pair list of the start no longer holds
  l->pressHint();
  EXPECT_EQ(l.rec.hints, 1);
  const TilePair h = l->hint();
  EXPECT_TRUE(l->board().tile(h.first).onBoard && l->board().tile(h.second).onBoard);
  EXPECT_EQ(l->board().tile(h.first).face(), 2);
  l->pressHint();
  EXPECT_EQ(l.rec.hints, 2);
  EXPECT_EQ(l->state().hintCount, 2);
  EXPECT_EQ(l.wallet.recorded[kHints], 2);
  // None in stock: the offer opens and the clock stands still until it closes.
  l->pressHint();
  EXPECT_EQ(l.rec.bought, (std::vector<int>{kHints}));
  EXPECT_FALSE(l->isUpdateRunning());
  l->resume();
  EXPECT_TRUE(l->isUpdateRunning());

  // No pair on the board: nothing happens and nothing is spent.
  Level stuck({"#####", "#1#1#", "#####"});
  stuck.wallet.items[kHints] = 1;
  stuck.run(1.f);
  stuck->onHintClick();
  EXPECT_EQ(stuck.rec.hints, 0);
  EXPECT_EQ(stuck.wallet.items[kHints], 1);
}

TEST(LevelPlayTools, RefreshClearsTheSelectionAndShufflesOnTheNextTick) {
  Level l({"1122", "3344"}, 2);
  l.wallet.items[kRefresh] = 1;
  l.tap(0, 0);
  l->pressRefresh();
  EXPECT_EQ(l->selected(), -1);
  EXPECT_EQ(l.rec.shuffles, 0);
  l->advance(kFrame);
  EXPECT_EQ(l.rec.shuffles, 1);
  EXPECT_TRUE(l->touchesBlocked());
  l.run(0.85f);
  EXPECT_FALSE(l->touchesBlocked());
  EXPECT_EQ(l->state().refreshCount, 1);
}

TEST(LevelPlayTools, WandWithoutBombsShowsItsTipAndSpendsNothing) {
  Level l({"1122"});
  l.wallet.items[kWand] = 1;
  EXPECT_EQ(l.rec.masked, 1) << "a level without bombs starts with the wand masked";
  l->pressWand();
  EXPECT_EQ(l.rec.wandTips, 1);
  EXPECT_EQ(l.wallet.items[kWand], 1);
  EXPECT_EQ(l->state().wandCount, 0);
}

TEST(LevelPlayTools, WandMatchesBombsAndItsFinalPairEndsTheLevelAtOnce) {
  Level l({"1122"}, 1, [](PuzzleData& d) { d.bombConfig = {true, 2, 60, false, 0}; });
  ASSERT_EQ(l->bombs().size(), 2u);
  l.wallet.items[kWand] = 1;
  l->pressWand();
  EXPECT_TRUE(l->isWandActive());
  EXPECT_TRUE(l->isGameOver()) << "the second pair chosen empties the board";
  l->onWandClick();  // busy: ignored
  EXPECT_EQ(l.wallet.items[kWand], 0);
  EXPECT_EQ(l->state().wandCount, 1);
  EXPECT_EQ(l.wallet.recorded[kWand], 1);
  l.run(1.f);
  EXPECT_EQ(l->state().tilesLeft, 0);
  EXPECT_EQ(l->state().score, 0) << "wand pairs score nothing";
  EXPECT_FALSE(l->isWandActive());
  l.run(4.f);
  EXPECT_TRUE(l->isLevelComplete());
  EXPECT_TRUE(l.rec.fails.empty());
}

// A bot that taps the first pair the hint's search finds, recording every tap with its time.
struct Tap {
  double at;
  IVec2 a, b;
};

std::vector<Tap> playByBot(Level& l) {
  std::vector<Tap> taps;
  for (int frame = 0; frame < 60 * 600 && !l->isLevelComplete(); ++frame) {
    if (l->isGameOver() && !l->isWon()) l->revive();
    if (!l->touchesBlocked() && !l->isMoving() && frame % 7 == 0) {
      const std::vector<TilePair>& pairs = l->board().autoFindMatchs();
      if (!pairs.empty()) {
        const TilePair p = pairs[pairs.size() / 2];
        taps.push_back({l->now(), l->board().tile(p.first).cell, l->board().tile(p.second).cell});
        l->tapTile(p.first);
        l->tapTile(p.second);
      }
    }
    l->advance(kFrame);
  }
  return taps;
}

void replay(Level& l, const std::vector<Tap>& taps) {
  size_t next = 0;
  for (int frame = 0; frame < 60 * 600 && !l->isLevelComplete(); ++frame) {
    if (l->isGameOver() && !l->isWon()) l->revive();
    while (next < taps.size() && taps[next].at <= l->now()) {
      l->tapCell(taps[next].a);
      l->tapCell(taps[next].b);
      ++next;
    }
    l->advance(kFrame);
  }
}

const std::vector<std::string> kReplayBoard = {
    "12345678",
    "23456781",
    "3456#812",
    "45678123",
    "56781234",
    "6#812345",
    "78123456",
    "81234567",
    "12345678",
    "23456781",
};

void replayRules(PuzzleData& d) {
  d.time = 60;
  d.moveSet = 0;
  d.moveDirs = {MoveDir::Left, MoveDir::Down};
  d.moveStartMin = 2;
  d.moveStartMax = 4;
  d.moveIntervalMin = 1;
  d.moveIntervalMax = 3;
  d.bombConfig = {true, 2, 25, true, 2};
  d.clearConfig = {true, 2, 0, true, 1};
}

TEST(LevelPlayReplay, TheSameSeedAndTapsGiveTheSameLevel) {
  Level first(kReplayBoard, 42, replayRules);
  const std::vector<Tap> taps = playByBot(first);
  ASSERT_TRUE(first->isLevelComplete()) << first->state().tilesLeft << " tiles left, over " << first->isGameOver()
                                        << " blocked " << first->touchesBlocked() << " moving " << first->isMoving();
  EXPECT_GT(first.rec.moves, 0);
  EXPECT_FALSE(first.rec.rockets.empty());

  Level second(kReplayBoard, 42, replayRules);
  replay(second, taps);
  ASSERT_TRUE(second->isLevelComplete());
  EXPECT_EQ(second.rec.log, first.rec.log);
  EXPECT_EQ(second->state().score, first->state().score);
  EXPECT_EQ(second->finalStars(), first->finalStars());
  EXPECT_EQ(second->state().matches, first->state().matches);
  EXPECT_EQ(second->state().revives, first->state().revives);
  EXPECT_EQ(second->state().elapsed, first->state().elapsed);
  EXPECT_EQ(second->now(), first->now());

  // Another seed deals other tools and moves.
  Level other(kReplayBoard, 43, replayRules);
  replay(other, taps);
  EXPECT_NE(other.rec.log, first.rec.log);
}

}  // namespace
