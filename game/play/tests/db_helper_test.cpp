/*
 * Runs DbHelper on real SQLite files and reads the outcome back with rawQuery, so the table and
 * version are checked as they lie in the file and not as the helper reports them. A test first
 * lays down a file, or none, and only then calls openFile, because that call creates, upgrades or
 * sets aside the file. The checks draw on the rows, the number in user_version and the collected
 * errors. Version 4 is the target: a lower version is upgraded, a higher one is left alone.
 */
#include "game/play/db_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "framework/services/tests/test_support.h"

using ::testing::ElementsAre;
using svc_test::rawQuery;

namespace {

class ProgressDbTest : public svc_test::DbFixture {
 protected:
  std::string path() const { return folder.file(DbHelper::kFileName); }

  // Writes a file the way an older game left it.
  void makeFile(int version, const std::vector<std::string>& statements) {
    // An ASSERT that fails in this helper returns from the helper only; the calling test still
    // goes on to openFile.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
    for (const std::string& sql : statements)
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    ASSERT_EQ(sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // One string per row, columns joined by '|'. Sorting by key makes the result independent of the
  // order in which the rows were written.
  std::vector<std::string> rows() {
    return rawQuery(path(),
                    "SELECT puzzle_global_idx, stars, total_stars, failed, best_time, finish_at, finish_count, revives, "
                    "revert_used, hint_used, shuffle_used FROM puzzlesV2 ORDER BY puzzle_global_idx");
  }
  std::string version() { return rawQuery(path(), "PRAGMA user_version")[0]; }
};

// The table of versions 2 and 3, filled out of order: world 1 first, world 0 backwards.
const std::vector<std::string> kOldTable = {
    "CREATE TABLE puzzles (id INTEGER PRIMARY KEY AUTOINCREMENT, world_idx INTEGER, puzzle_idx INTEGER, stars INTEGER "
    "DEFAULT 0, total_stars INTEGER DEFAULT 0, failed INTEGER DEFAULT 0, best_time INTEGER DEFAULT 0, finish_at "
    "INTEGER DEFAULT 0, finish_count INTEGER DEFAULT 0, revives INTEGER DEFAULT 0, revert_used INTEGER DEFAULT 0, "
    "hint_used INTEGER DEFAULT 0, shuffle_used INTEGER DEFAULT 0)",
    "INSERT INTO puzzles (world_idx, puzzle_idx, stars, total_stars, failed, best_time, finish_at, finish_count, "
    "revives, revert_used, hint_used, shuffle_used) VALUES (1, 0, 1, 1, 4, 90, 1600000600, 1, 0, 0, 0, 0)",
    "INSERT INTO puzzles (world_idx, puzzle_idx, stars, total_stars, finish_count, best_time, finish_at) VALUES "
    "(0, 5, 3, 3, 1, 30, 1600000500), (0, 4, 2, 2, 1, 40, 1600000400), (0, 3, 3, 6, 2, 25, 1600000300), "
    "(0, 2, 1, 1, 1, 50, 1600000200), (0, 1, 3, 3, 1, 20, 1600000100)",
    "INSERT INTO puzzles (world_idx, puzzle_idx, stars, total_stars, failed, best_time, finish_at, finish_count, "
    "revives, revert_used, hint_used, shuffle_used) VALUES (0, 0, 3, 9, 2, 12, 1600000000, 3, 1, 2, 3, 4)",
};

// Keys count up by world, then puzzle: (0, 0) to (0, 5) become 0 to 5 and (1, 0) becomes 6,
// although it was inserted first. Columns an old row left out hold their default 0, such as the
// fourth field of key 1.
const std::vector<std::string> kMigrated = {
    "0|3|9|2|12|1600000000|3|1|2|3|4", "1|3|3|0|20|1600000100|1|0|0|0|0", "2|1|1|0|50|1600000200|1|0|0|0|0",
    "3|3|6|0|25|1600000300|2|0|0|0|0", "4|2|2|0|40|1600000400|1|0|0|0|0", "5|3|3|0|30|1600000500|1|0|0|0|0",
    "6|1|1|4|90|1600000600|1|0|0|0|0",
};

TEST_F(ProgressDbTest, ANewFileGetsTheTableAndVersionFourAndASecondStartChangesNothing) {
  {
    // The block destroys the first helper before the second one opens the same file.
    DbHelper db;
    db.openFile();
    EXPECT_TRUE(db.execSql("INSERT INTO puzzlesV2 (puzzle_global_idx, stars) VALUES (?, ?)", 3, 2));
  }
  EXPECT_EQ(version(), "4");
  DbHelper again;
  again.openFile();
  EXPECT_EQ(version(), "4");
  EXPECT_THAT(rows(), ElementsAre("3|2|0|0|0|0|0|0|0|0|0"));
  // Clearing removes rows only: rows() can still query puzzlesV2, and the version stays 4.
  again.clearAllData();
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(version(), "4");
  EXPECT_TRUE(dbErrors().empty());
}

class OldVersionTest : public ProgressDbTest, public ::testing::WithParamInterface<int> {};

TEST_P(OldVersionTest, RowsOfVersionsTwoAndThreeAreCarriedOverInWorldAndPuzzleOrder) {
  makeFile(GetParam(), kOldTable);
  DbHelper db;
  db.openFile();
  EXPECT_EQ(rows(), kMigrated);
  EXPECT_EQ(version(), "4");
  EXPECT_EQ(rawQuery(path(), "SELECT COUNT(1) FROM puzzles")[0], "7") << "the old table is left in the file";
  EXPECT_TRUE(dbErrors().empty());
  // Written afterwards by global index, as the game writes its rows.
  EXPECT_TRUE(db.execSql("INSERT OR REPLACE INTO puzzlesV2 (puzzle_global_idx, stars) VALUES (?, ?)", 7, 1));
  // Seven carried rows plus key 7, which was free, so REPLACE displaces nothing and 8 remain.
  EXPECT_EQ(rows().size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Versions, OldVersionTest, ::testing::Values(2, 3));

TEST_F(ProgressDbTest, AVersionOneFileStartsEmpty) {
  makeFile(1, {"CREATE TABLE puzzles (world INTEGER, level INTEGER, done INTEGER)",
               "INSERT INTO puzzles VALUES (0, 0, 1), (0, 1, 1)"});
  DbHelper db;
  db.openFile();
  EXPECT_TRUE(rows().empty());
  // Unlike with versions 2 and 3, the old table is dropped and its two rows are not carried over.
  EXPECT_EQ(rawQuery(path(), "SELECT name FROM sqlite_master WHERE name='puzzles'").size(), 0u);
  EXPECT_EQ(version(), "4");
}

TEST_F(ProgressDbTest, AnOldFileWithoutItsTableIsUpgradedToAnEmptyTable) {
  makeFile(3, {"CREATE TABLE other (x INTEGER)"});
  DbHelper db;
  db.openFile();
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(version(), "4");
  EXPECT_TRUE(dbErrors().empty());
}

TEST_F(ProgressDbTest, AFailingUpgradeKeepsTheOldRowsAndVersion) {
  // A puzzles table that lacks the counters: the copy fails, the step is rolled back as a whole.
  makeFile(3, {"CREATE TABLE puzzles (world_idx INTEGER, puzzle_idx INTEGER)", "INSERT INTO puzzles VALUES (0, 0)"});
  DbHelper db;
  db.openFile();
  // The rollback covers the new table and the version stamp together, so the file still reads as
  // version 3 with its one old row.
  EXPECT_EQ(version(), "3");
  EXPECT_EQ(rawQuery(path(), "SELECT COUNT(1) FROM sqlite_master WHERE name='puzzlesV2'")[0], "0");
  EXPECT_EQ(rawQuery(path(), "SELECT COUNT(1) FROM puzzles")[0], "1");
  EXPECT_FALSE(dbErrors().empty());
}

TEST_F(ProgressDbTest, AFileOfALaterVersionIsUsedAsItIsAndKeepsItsVersion) {
  makeFile(6, {"CREATE TABLE puzzlesV2 (puzzle_global_idx INTEGER PRIMARY KEY AUTOINCREMENT,stars INTEGER DEFAULT "
               "0,total_stars INTEGER DEFAULT 0,failed INTEGER DEFAULT 0,best_time INTEGER DEFAULT 0,finish_at "
               "INTEGER DEFAULT 0,finish_count INTEGER DEFAULT 0,revives INTEGER DEFAULT 0,revert_used INTEGER "
               "DEFAULT 0,hint_used INTEGER DEFAULT 0,shuffle_used INTEGER DEFAULT 0, wand_used INTEGER DEFAULT 0)",
               "INSERT INTO puzzlesV2 (puzzle_global_idx, stars, finish_count, wand_used) VALUES (0, 3, 1, 2)"});
  DbHelper db;
  db.openFile();
  EXPECT_EQ(version(), "6");
  // wand_used is not among the columns rows() reads, so the extra column does not show here.
  EXPECT_THAT(rows(), ElementsAre("0|3|0|0|0|0|1|0|0|0|0"));
  EXPECT_TRUE(engine::logcap::contains("newer than 4"));
  EXPECT_EQ(db.queryInt("SELECT stars FROM puzzlesV2 WHERE puzzle_global_idx=?", 0), 3);
}

TEST_F(ProgressDbTest, ACorruptFileIsReportedKeptBesideAndANewOneStoresTheNextResults) {
  const std::string junk = "this is not a database, but the player's file all the same";
  svc_test::writeFile(path(), junk);
  DbHelper db;
  db.openFile();
  EXPECT_FALSE(dbErrors().empty());
  EXPECT_EQ(db.queryInt("SELECT COUNT(1) FROM puzzlesV2"), 0);
  // The insert succeeds only if openFile has put a usable puzzlesV2 in place of the junk, whose
  // bytes now lie under the same name plus .bad.
  EXPECT_TRUE(db.execSql("INSERT INTO puzzlesV2 (puzzle_global_idx) VALUES (?)", 1));
  EXPECT_EQ(svc_test::readFile(path() + ".bad"), junk);
}

}  // namespace
