/*
 * Follows a player's progress through UserData: loading it, recording finishes, failures and tool
 * use, and answering what is open or current. The state lives in two places, the finished count in
 * Settings and a row per puzzle in the database, and a load takes whichever is further ahead. The
 * tests set the count, load, save results with a prepared GameState, and then compare the answers
 * with the raw table row and with the events and calls that the test services noted. The shipped
 * worlds fix the numbers used here, 360 puzzles in seven worlds.
 */
#include "game/play/user_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "engine/base/clock.h"
#include "framework/services/tests/test_support.h"
#include "game/play/db_helper.h"
#include "game/play/game_state.h"
#include "game/play/gift_puzzle.h"
#include "game/play/tests/level_test_support.h"
#include "game/play/world_data.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"

using ::testing::ElementsAre;
using svc_test::rawQuery;

namespace {

class ProgressTest : public level_test::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    useShippedWorlds();
  }
  UserData* user() { return UserData::shared(); }
  WorldData* world(int i) { return WorldManager::shared()->getWorldAt(i); }
  // Finds the first world that reaches the global index and turns it into a local one: 26 lies in
  // the second world, 24 to 47, and becomes 2. Indices from 360 up give null.
  Puzzle* puzzle(int globalIndex) {
    for (WorldData* w : WorldManager::shared()->getWorlds())
      if (globalIndex <= w->getLastPuzzleGlobalIndex()) return w->getPuzzle(globalIndex - w->getFirstPuzzleGlobalIndex());
    return nullptr;
  }
  void setFinished(int total) {
    // loadData reads this setting, so it has to be written first.
    Settings::set(Settings::kTotalFinished, total);
    user()->loadData();
  }
  void setPiecePending(bool pending) { services().items[kJigsaw] = pending ? 1 : 0; }
  // Reads the file with a query of its own instead of asking UserData. A row comes back as one
  // string in column order: 2|3|0|30|1700000000|2 means best stars 2, star total 3, no failures,
  // best time 30, the finish time and two finishes. Without a row the vector is empty.
  std::vector<std::string> row(int globalIndex) {
    return rawQuery(h.writablePath(DbHelper::kFileName),
                    "SELECT stars, total_stars, failed, best_time, finish_at, finish_count FROM puzzlesV2 WHERE "
                    "puzzle_global_idx=" +
                        std::to_string(globalIndex));
  }
  // A play state as the board leaves it at the end of a level.
  engine::RefPtr<GameState> played(Puzzle* p, float seconds, int score = 40) {
    // getData() is null until a record has been loaded, so this has to come before the GameState
    // is built from it.
    p->loadData(nullptr);
    engine::RefPtr<GameState> s(new GameState(p->getData(), &rng));
    s->release();
    s->elapsed = seconds;
    s->score = score;
    s->hintCount = 1;
    s->revives = 2;
    return s;
  }
  // The play states are given this member's address, so they must not be used after the fixture is
  // gone.
  RandomSource rng{7};
};

TEST_F(ProgressTest, ANewInstallStartsAtTheFirstPuzzle) {
  user()->loadData();
  EXPECT_EQ(user()->getTotalFinished(), 0);
  EXPECT_EQ(user()->getCurrentWorld(), world(0));
  EXPECT_EQ(user()->getCurrentPuzzle(), world(0)->getPuzzle(0));
  EXPECT_EQ(user()->getCurrentPuzzleIndex(), 0);
  EXPECT_FALSE(world(0)->getPuzzle(0)->isLocked());
  EXPECT_TRUE(world(0)->getPuzzle(1)->isLocked());
  EXPECT_TRUE(world(1)->isLocked());
  // The count is the total minus the world's first index, 0 - 24, and is not cut off at zero.
  EXPECT_EQ(world(1)->getFinishCount(), -24) << "a world not reached yet";
  EXPECT_EQ(WorldManager::shared()->getPrevWorld(), nullptr);
}

TEST_F(ProgressTest, WithoutTheSettingFinishedRowsGiveTheCount) {
  DbHelper* db = DbHelper::shared();
  for (int g = 0; g < 7; ++g)
    db->execSql("INSERT INTO puzzlesV2 (puzzle_global_idx, finish_count, total_stars) VALUES (?, 1, 2)", g);
  // Rows of levels only ever failed count for nothing.
  db->execSql("INSERT INTO puzzlesV2 (puzzle_global_idx, failed) VALUES (7, 3), (8, 1)");
  user()->loadData();
  // The finished rows 0 to 6 give a total of 7 and 7 * 2 = 14 stars. The total is also written
  // back to the setting.
  EXPECT_EQ(user()->getTotalFinished(), 7);
  EXPECT_EQ(Settings::getInt(Settings::kTotalFinished, 0), 7);
  EXPECT_EQ(user()->getTotalStars(), 14);
  EXPECT_EQ(user()->getCurrentPuzzleIndex(), 7);
}

TEST_F(ProgressTest, AFinishWhoseCountWasLostIsCountedAtTheNextLoad) {
  // A level taken over from the cloud copy: no rows for the levels before it.
  setFinished(40);
  user()->saveFinished(puzzle(40), 3, played(puzzle(40), 9.f).get(), false);
  // Killed after the row was written, before the count was.
  Settings::set(Settings::kTotalFinished, 40);
  h.kill();
  user()->loadData();
  // The one finished row is at index 40, so the total follows from its position, 40 + 1; counting
  // rows would give 1.
  EXPECT_EQ(user()->getTotalFinished(), 41);
  EXPECT_EQ(Settings::getInt(Settings::kTotalFinished, 0), 41);
  EXPECT_TRUE(puzzle(40)->isFinished());

  // A failed row is no finish, and rows never lower a count that is ahead of them.
  user()->saveFailed(puzzle(41), 0);
  user()->loadData();
  EXPECT_EQ(user()->getTotalFinished(), 41);
  setFinished(60);
  EXPECT_EQ(user()->getTotalFinished(), 60);
}

TEST_F(ProgressTest, APendingJigsawPieceKeepsTheWorldCurrentAndOpensTheNextOne) {
  // The first world ends at global index 23.
  struct Case {
    int total;
    bool pending;
    int currentWorld;
    int currentPuzzle;
    int finishCountOfFirst;
    bool secondLocked, thirdLocked, needUnlock;
  };
  // The second world starts at 24. A pending piece keeps the first world current at totals 24 and
  // 28, but at 29 the second one takes over although the piece is still pending. At 48 the same
  // hold applies to the second world, which stays at its last puzzle, 47.
  const Case cases[] = {
      {23, false, 0, 23, 23, true, true, false},  {24, false, 1, 24, 24, false, true, false},
      {24, true, 0, 23, 24, false, true, true},   {28, true, 0, 23, 28, true, true, true},
      {29, true, 1, 29, 24, false, true, false},  {48, true, 1, 47, 24, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + (c.pending ? " with a piece pending" : ""));
    setPiecePending(c.pending);
    setFinished(c.total);
    EXPECT_EQ(user()->getCurWorldIndex(), c.currentWorld);
    EXPECT_EQ(user()->getCurrentPuzzleIndex(), c.currentPuzzle);
    EXPECT_EQ(world(0)->getFinishCount(), c.finishCountOfFirst);
    // A world held current by a piece does not count as finished, even with its 24 puzzles done.
    EXPECT_EQ(world(0)->isFinished(), c.currentWorld > 0);
    EXPECT_EQ(world(1)->isLocked(), c.secondLocked);
    EXPECT_EQ(world(2)->isLocked(), c.thirdLocked);
    EXPECT_EQ(user()->needUnlockNewWorld(), c.needUnlock);
    // Levels: finished ones are open, the current one is open, the one after it is locked.
    EXPECT_FALSE(puzzle(c.currentPuzzle)->isLocked());
    EXPECT_TRUE(puzzle(c.total + 1)->isLocked());
    EXPECT_EQ(puzzle(c.total - 1)->isFinished(), true);
    // The puzzle at the total is open just when it is the current one. With 24 finished and a
    // piece pending the current one is 23, so 24 stays locked although its world is open.
    EXPECT_EQ(puzzle(c.total)->isLocked(), puzzle(c.total) != puzzle(c.currentPuzzle));
  }
  // Relies on the state left by the last case, 48 with a piece pending.
  EXPECT_EQ(world(1)->getDefaultIndex(), 23) << "a current world with every puzzle done points at its last";
}

TEST_F(ProgressTest, TheLastWorldFinishedMeansEveryWorldIsDone) {
  setFinished(359);
  EXPECT_FALSE(user()->isAllWorldsDone());
  setFinished(360);
  EXPECT_TRUE(user()->isAllWorldsDone());
  EXPECT_EQ(user()->getCurrentWorld(), world(6));
  // With nothing left to play, the last world stays current but its default index goes back to 0
  // instead of pointing at its last puzzle.
  EXPECT_EQ(world(6)->getDefaultIndex(), 0);
  EXPECT_EQ(WorldManager::shared()->getPrevWorld(), world(5));
}

TEST_F(ProgressTest, TheFlipModeIsOfferedAtItsPuzzlesAndNotAfterASkip) {
  engine::java::installDesktopEnv();
  int flipSwitch = 1;
  // The stub ignores the key and reads flipSwitch by reference, so changing the variable later
  // changes the config without another define.
  engine::java::JavaRegistry::instance().define(mellix::kJavaClass, "getIntConfig", "(Ljava/lang/String;)I",
                                                [&](const auto&) { return engine::java::JValue{int32_t{flipSwitch}}; });
  struct Case {
    int total;
    bool offered;
  };
  for (const Case c : {Case{0, false}, Case{6, true}, Case{7, false}, Case{24, true}, Case{54, false},
                       Case{60, true}}) {
    SCOPED_TRACE(c.total);
    setFinished(c.total);
    EXPECT_EQ(user()->isNeedShowFilpGame(), c.offered);
  }
  Settings::set(Settings::kLastFlipSkipPuzzleIndex, 60);
  EXPECT_FALSE(user()->isNeedShowFilpGame());
  // A skip counts for the total it was stored with: 60 silences the offer at 60, while 59 does
  // not.
  Settings::set(Settings::kLastFlipSkipPuzzleIndex, 59);
  EXPECT_TRUE(user()->isNeedShowFilpGame());
  flipSwitch = 0;
  EXPECT_FALSE(user()->isNeedShowFilpGame());

  // The config still answers 0 here, so the wand's appearance at 21 does not depend on that
  // switch.
  setFinished(20);
  EXPECT_FALSE(user()->isNeedShowWandTool());
  setFinished(21);
  EXPECT_TRUE(user()->isNeedShowWandTool());
}

TEST_F(ProgressTest, AFirstFinishAReplayAndAFailureAreRecorded) {
  user()->loadData();
  Puzzle* first = puzzle(0);
  // Times are cut to whole seconds, 47.9 to 47, in the row as well as in the event.
  user()->saveFinished(first, 2, played(first, 47.9f).get(), false);
  EXPECT_THAT(row(0), ElementsAre("2|2|0|47|1700000000|1"));
  EXPECT_EQ(user()->getTotalFinished(), 1);
  EXPECT_EQ(Settings::getInt(Settings::kTotalFinished, 0), 1);
  EXPECT_EQ(user()->getTotalStars(), 2);
  EXPECT_EQ(user()->getWorldStars().at(0), 2);
  EXPECT_TRUE(user()->isFirstFinish(first));
  EXPECT_THAT(analytics.properties, ElementsAre(std::pair<std::string, std::string>("max_lv", "1")));
  EXPECT_TRUE(analytics.has("Level_clear_1"));
  ASSERT_EQ(analytics.named("Game_finish").size(), 1u);
  EXPECT_EQ(analytics.named("Game_finish")[0].params,
            nlohmann::json({{"level", "01-001"}, {"index", 1}, {"stars", 2}, {"duration", 47}, {"score", 40},
                            {"revive", 2}, {"change", 0}, {"hint", 1}, {"wand", 0}, {"refresh", 0},
                            {"game_type", "classic"}, {"failed", 0}}));
  EXPECT_THAT(services().preloads, ElementsAre(1));
  EXPECT_THAT(services().adLevels, ElementsAre(1));

  // Replays: fewer stars keep the best, every star adds to the total, a faster time is kept.
  analytics.clear();
  // The last argument marks a flip game, which shows up as the game_type of the first event after
  // the clear.
  user()->saveFinished(first, 1, played(first, 30.2f).get(), true);
  // Best stars stay at max(2, 1) = 2, the star total grows to 2 + 1 = 3, and the best time drops
  // to min(47, 30) = 30.
  EXPECT_THAT(row(0), ElementsAre("2|3|0|30|1700000000|2"));
  user()->saveFinished(first, 3, played(first, 60.f).get(), false);
  EXPECT_THAT(row(0), ElementsAre("3|6|0|30|1700000000|3"));
  EXPECT_EQ(user()->getTotalFinished(), 1);
  // World stars go by the puzzle's best result, so this is 3 and not the 6 of total_stars.
  EXPECT_EQ(user()->getWorldStars().at(0), 3);
  EXPECT_FALSE(analytics.has("Level_clear_1"));
  EXPECT_EQ(analytics.named("Game_finish")[0].params["game_type"], "flip");
  EXPECT_THAT(services().preloads, ElementsAre(1)) << "experiments are preloaded after first finishes only";

  // Two failures and a restart, then a finish.
  Puzzle* second = puzzle(1);
  user()->saveFailed(second, 0);
  user()->saveFailed(second, 0);
  user()->addRetryCount();
  // A restart counts as a retry but not as a failure: 2 + 1 retries against 2 failures. The finish
  // below resets the retries and leaves the failures in the row.
  EXPECT_EQ(user()->getRetryCount(), 3);
  EXPECT_EQ(user()->getFailedCount(second), 2);
  EXPECT_EQ(user()->getTotalFinished(), 1) << "a failure finishes nothing";
  // This sends the event and leaves the row alone; the row checked at the end still has the 2
  // failures from saveFailed.
  user()->reportFailEvent(second, played(second, 12.7f).get(), "timeout", false);
  EXPECT_EQ(analytics.named("Game_failed").back().params,
            nlohmann::json({{"level", "01-002"}, {"index", 2}, {"duration", 12}, {"change", 0}, {"hint", 1},
                            {"refresh", 0}, {"wand", 0}, {"game_type", "classic"}, {"revive", 2},
                            {"reason", "timeout"}}));
  user()->saveFinished(second, 3, played(second, 20.f).get(), false);
  EXPECT_EQ(user()->getRetryCount(), 0);
  EXPECT_EQ(analytics.named("Game_finish").back().params["failed"], 2);
  EXPECT_THAT(row(1), ElementsAre("3|3|2|20|1700000000|1"));
}

TEST_F(ProgressTest, FirstFinishesLateInTheGameSendOnlyTheirOwnEvents) {
  setFinished(23);
  user()->saveFinished(puzzle(23), 3, played(puzzle(23), 10.f).get(), false);
  // Event numbers start at 1, so index 23 is reported as 24. The first finish after it, number 25,
  // no longer sends a Level_clear event.
  EXPECT_TRUE(analytics.has("Level_clear_24"));
  EXPECT_TRUE(analytics.has("Big_puzzle_finish_1")) << "the first world's last puzzle";
  analytics.clear();
  user()->saveFinished(puzzle(24), 3, played(puzzle(24), 10.f).get(), false);
  EXPECT_EQ(user()->getTotalFinished(), 25);
  EXPECT_FALSE(analytics.has("Level_clear_25"));
  EXPECT_FALSE(analytics.has("Big_puzzle_finish_2"));
}

TEST_F(ProgressTest, FinishTimesBeyond2038AreKept) {
  // Larger than 2147483647, the most a signed 32-bit number can hold, so the time needs 64 bits
  // all the way into the table and back.
  engine::clock::setWallBase(4102444800);  // 2100-01-01
  user()->loadData();
  user()->saveFinished(puzzle(0), 1, played(puzzle(0), 5.f).get(), false);
  EXPECT_EQ(user()->loadPuzzleStats(puzzle(0)).finishTime, 4102444800);
  EXPECT_EQ(row(0)[0], "1|1|0|5|4102444800|1");
}

TEST_F(ProgressTest, ToolAndReviveCountersGoIntoTheRow) {
  user()->loadData();
  Puzzle* p = puzzle(3);
  // This puzzle has no row yet, so the first counter has to create one. Its finish count stays 0,
  // so using tools does not make the puzzle finished.
  EXPECT_TRUE(user()->addReviveCount(p));
  EXPECT_TRUE(user()->addHintToolUsed(p));
  EXPECT_TRUE(user()->addHintToolUsed(p));
  EXPECT_TRUE(user()->addChangeToolUsed(p));
  EXPECT_TRUE(user()->addRefreshToolUsed(p));
  // Reports success although nothing is stored for the wand.
  EXPECT_TRUE(user()->addWandToolUsed(p));
  const UserPuzzleStats s = user()->loadPuzzleStats(p);
  EXPECT_EQ(s.globalIndex, 3);
  EXPECT_EQ(s.revives, 1);
  EXPECT_EQ(s.hintUsed, 2);
  EXPECT_EQ(s.changeUsed, 1);
  EXPECT_EQ(s.refreshUsed, 1);
  EXPECT_EQ(s.wandUsed, 0) << "the table has no column for the wand";
  EXPECT_EQ(s.finishCount, 0);
}

TEST_F(ProgressTest, ClearingWipesTheProgressAndTheNextLoadStartsFromOne) {
  setFinished(5);
  user()->saveFinished(puzzle(5), 3, played(puzzle(5), 9.f).get(), false);
  user()->clear();
  EXPECT_EQ(user()->getTotalFinished(), 0);
  EXPECT_EQ(user()->getTotalStars(), 0);
  EXPECT_TRUE(user()->getWorldStars().empty());
  EXPECT_TRUE(row(5).empty());
  user()->loadData();
  // After a clear the load arrives at 1, unlike a new install, which loads as 0.
  EXPECT_EQ(user()->getTotalFinished(), 1);
}

TEST_F(ProgressTest, AHiddenLevelIsRecordedUnderItsWorldsFirstPuzzle) {
  setFinished(360);
  GiftPuzzle* gift = GiftPuzzle::create();
  ASSERT_NE(gift, nullptr);
  // Holds the puzzle for the rest of the test, since the release pool lets go of a gift that
  // nobody holds.
  engine::RefPtr<GiftPuzzle> hold(gift);
  const int g = gift->getGlobalIndex();
  // These are the first global indices of the fifth, sixth and seventh worlds, from which hidden
  // levels are drawn.
  EXPECT_TRUE(g == 156 || g == 210 || g == 264);
  user()->saveFinished(gift, 2, played(gift, 15.f).get(), false);
  EXPECT_EQ(row(g)[0], "2|2|0|15|1700000000|1");
  // The stars go under the gift's own world index, 99, while its row uses the global index of a
  // real world's first puzzle.
  EXPECT_EQ(user()->getWorldStars().at(99), 2);
  EXPECT_EQ(user()->getTotalFinished(), 360);
  EXPECT_EQ(analytics.named("Game_finish")[0].params["level"], "99-999");
  EXPECT_EQ(analytics.named("Game_finish")[0].params["index"], g + 1);
  EXPECT_TRUE(services().preloads.empty()) << "no first finish";
}

TEST_F(ProgressTest, ACorruptProgressFileLosesNothingAndTheCountGoesOn) {
  const std::string junk = "not a database";
  svc_test::writeFile(h.writablePath(DbHelper::kFileName), junk);
  // The count comes from Settings and survives the unreadable file; stars live in the table and
  // therefore read as 0.
  setFinished(4);
  EXPECT_EQ(user()->getTotalStars(), 0);
  EXPECT_EQ(user()->getStarsOfPuzzle(puzzle(2)), 0);
  user()->saveFinished(puzzle(4), 3, played(puzzle(4), 9.f).get(), false);
  EXPECT_EQ(user()->getTotalFinished(), 5);
  EXPECT_EQ(Settings::getInt(Settings::kTotalFinished, 0), 5);
  EXPECT_EQ(user()->getStarsOfPuzzle(puzzle(4)), 3) << "the new file keeps the next result";
  // The unreadable file is set aside with its bytes unchanged, and a new one takes its place.
  EXPECT_EQ(svc_test::readFile(h.writablePath(DbHelper::kFileName) + ".bad"), junk);
  EXPECT_TRUE(analytics.has("Db_error"));
}

}  // namespace
