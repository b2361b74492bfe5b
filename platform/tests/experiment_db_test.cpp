#include "platform/experiment_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "framework/services/db/data_ref.h"
#include "platform/ab_testing_manager.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

namespace {

// Counts the database errors the base class reports.
class ErrorSink : public StatsSink {
 public:
  int dbErrors = 0;
  void platformEvent(const std::string& name, const json*) override { dbErrors += name == "Db_error"; }
  void platformUserProperty(const std::string&, const std::string&) override {}
  void ownServiceEvent(const std::string&, const json*) override {}
  void ownServiceAppLaunch() override {}
  void ownServiceEnterBackground() override {}
  void ownServiceEnterForeground() override {}
  void attributionEvent(const std::string&) override {}
};

class ExperimentDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tm_abtesting_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern + "/";
    zorva::BaseDbHelper::setFolder(folder);
    Stats::setSink(&sink);
    engine::logcap::setEcho(false);
    engine::logcap::clear();
  }
  void TearDown() override {
    engine::AutoreleasePool::current().drain();
    Stats::setSink(nullptr);
    engine::logcap::setEcho(true);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::unique_ptr<ExperimentDB> openDb() {
    auto db = std::make_unique<ExperimentDB>();
    db->open(ExperimentDB::kFileName);
    return db;
  }
  // Rows of a statement run on a connection of its own, columns joined with '|'.
  std::vector<std::string> raw(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_open((folder + ExperimentDB::kFileName).c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
          const unsigned char* t = sqlite3_column_text(stmt, c);
          row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
        }
        rows.push_back(row);
      }
    } else {
      rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
  }
  static Experiment* experiment(int id, int state, std::map<int, int> conf = {}) {
    Experiment* e = Experiment::create();
    e->id = id;
    e->name = "exp" + std::to_string(id);
    e->start = 10;
    e->end = 12;
    e->groupName = "b";
    e->state = state;
    e->conf = std::move(conf);
    return e;
  }
  static zorva::DataRef* bytes(const std::string& text) {
    return zorva::DataRef::copy(text.data(), static_cast<int>(text.size()));
  }

  std::string folder;
  ErrorSink sink;
};

TEST_F(ExperimentDbTest, ANewFileHasTheFourTablesAtVersionOneAndReopeningChangesNothing) {
  {
    auto db = openDb();
    EXPECT_EQ(db->getVersion(), 1);
    EXPECT_EQ(db->queryPrefs("cacheEnd"), 0);
    db->updatePrefs("cacheEnd", 45);
  }
  const auto tables = raw("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  EXPECT_THAT(tables, ElementsAre("apply_list", "experiments", "prefs", "puzzles"));
  auto db = openDb();
  EXPECT_EQ(db->getVersion(), 1);
  EXPECT_EQ(db->queryPrefs("cacheEnd"), 45);
  EXPECT_EQ(sink.dbErrors, 0);
}

TEST_F(ExperimentDbTest, ExperimentsKeepTheirConfAsPackedPairsAndFinishedOnesStayBehind) {
  auto db = openDb();
  db->insertExperiment(experiment(5, Experiment::kRunning, {{11, 501}, {12, 501}}));
  db->insertExperiment(experiment(3, Experiment::kNew, {{11, 501}}));
  db->insertExperiment(experiment(4, Experiment::kFinished, {{10, 400}}));
  db->insertExperiment(experiment(6, Experiment::kReady));
  EXPECT_THAT(raw("SELECT id, hex(conf) FROM experiments WHERE id IN (3, 6) ORDER BY id"),
              ElementsAre("3|91920BCD01F5", "6|90"));

  engine::RefVector<Experiment> list;
  db->queryOngoingExperiment(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.at(0)->id, 3);
  EXPECT_EQ(list.at(1)->id, 5);
  EXPECT_EQ(list.at(2)->id, 6);
  EXPECT_THAT(list.at(1)->conf, ElementsAre(Pair(11, 501), Pair(12, 501)));
  EXPECT_EQ(list.at(1)->state, Experiment::kRunning);
  EXPECT_EQ(list.at(1)->groupName, "b");
  EXPECT_TRUE(list.at(2)->conf.empty());

  // A second insert of a known id fails and leaves the row; a state update reaches it.
  Experiment* again = experiment(3, Experiment::kNew, {{12, 999}});
  db->insertExperiment(again);
  EXPECT_EQ(sink.dbErrors, 1);
  again->state = Experiment::kReady;
  EXPECT_TRUE(db->updateExperimentState(again));
  EXPECT_THAT(raw("SELECT state, hex(conf) FROM experiments WHERE id=3"), ElementsAre("1|91920BCD01F5"));
}

TEST_F(ExperimentDbTest, ADamagedConfSkipsOnlyItsExperiment) {
  auto db = openDb();
  db->insertExperiment(experiment(1, Experiment::kNew, {{10, 100}}));
  db->insertExperiment(experiment(2, Experiment::kNew, {{11, 200}}));
  db->insertExperiment(experiment(3, Experiment::kNew, {{12, 300}}));
  // Not MessagePack, a pair with a text, a pair of three.
  for (const char* blob : {"X'C1'", "X'9192 0BA178'", "X'9193 0B0C0D'"}) {
    SCOPED_TRACE(blob);
    engine::logcap::clear();
    sqlite3* raw_db = nullptr;
    sqlite3_open((folder + ExperimentDB::kFileName).c_str(), &raw_db);
    std::string hex = blob;
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    sqlite3_exec(raw_db, ("UPDATE experiments SET conf=" + hex + " WHERE id=2").c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(raw_db);
    engine::RefVector<Experiment> list;
    db->queryOngoingExperiment(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(0)->id, 1);
    EXPECT_EQ(list.at(1)->id, 3);
    EXPECT_TRUE(engine::logcap::contains("experiment 2 has a damaged conf"));
  }
  EXPECT_THAT(raw("SELECT COUNT(1) FROM experiments"), ElementsAre("3"));
}

TEST_F(ExperimentDbTest, ApplyListRowsAreReplacedPerLevelAndReadFromALevelOn) {
  auto db = openDb();
  db->insertApplyList({{3, 501}, {7, 502}, {12, 800}});
  db->insertApplyList({{12, 900}});
  db->insertApplyList({});
  EXPECT_THAT(raw("SELECT idx, puzzle_id FROM apply_list ORDER BY idx"), ElementsAre("3|501", "7|502", "12|900"));
  std::map<int, int> from10;
  db->queryApplyList(10, from10);
  EXPECT_THAT(from10, ElementsAre(Pair(12, 900)));
  EXPECT_EQ(db->queryAppliedPuzzleId(7), 502);
  EXPECT_EQ(db->queryAppliedPuzzleId(8), 0);

  // A long list goes in one statement of bound values.
  std::map<int, int> many;
  for (int level = 100; level < 1100; ++level) many[level] = level * 10;
  db->insertApplyList(many);
  EXPECT_THAT(raw("SELECT COUNT(1), SUM(puzzle_id) FROM apply_list WHERE idx >= 100"),
              ElementsAre("1000|5995000"));
  EXPECT_EQ(sink.dbErrors, 0);
}

TEST_F(ExperimentDbTest, PuzzlesAreCachedByIdAndAListCountsEachPuzzleOnce) {
  auto db = openDb();
  EXPECT_TRUE(db->isPuzzleCached(std::vector<int>{}));
  db->insertPuzzle(501, bytes(std::string("\x81\xa4" "data\x01", 7)));
  EXPECT_TRUE(db->isPuzzleCached(501));
  EXPECT_FALSE(db->isPuzzleCached(std::vector<int>{501, 502}));
  EXPECT_TRUE(db->isPuzzleCached(std::vector<int>{501, 501})) << "one puzzle used for two levels";
  db->insertPuzzle(502, bytes("second"));
  EXPECT_TRUE(db->isPuzzleCached(std::vector<int>{502, 501, 502}));

  zorva::DataRef* data = db->queryPuzzleData(501);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data().text(), std::string("\x81\xa4" "data\x01", 7));
  // A second insert of a stored id fails; the stored bytes stay.
  db->insertPuzzle(501, bytes("other"));
  EXPECT_EQ(sink.dbErrors, 1);
  EXPECT_EQ(db->queryPuzzleData(501)->data().text(), std::string("\x81\xa4" "data\x01", 7));

  EXPECT_TRUE(db->removePuzzle(501));
  EXPECT_EQ(db->queryPuzzleData(501), nullptr);
  EXPECT_FALSE(db->isPuzzleCached(std::vector<int>{501, 502}));
}

TEST_F(ExperimentDbTest, AFileOfAnOlderVersionGainsTheMissingTablesAndKeepsItsRows) {
  {
    // Written before the file carried a schema version: experiments and puzzles only.
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open((folder + ExperimentDB::kFileName).c_str(), &old), SQLITE_OK);
    const std::string conf = "X'91920BCD01F5'";
    ASSERT_EQ(sqlite3_exec(old,
                           ("CREATE TABLE experiments (id INTEGER NOT NULL PRIMARY KEY,name TEXT,start INTEGER NOT "
                            "NULL,end INTEGER NOT NULL,groupName TEXT NOT NULL,conf BLOB,state INTEGER NOT NULL "
                            "DEFAULT 0);"
                            "INSERT INTO experiments VALUES (3, 'lvl10', 10, 12, 'b', " +
                            conf +
                            ", 2);"
                            "CREATE TABLE puzzles (id INTEGER NOT NULL PRIMARY KEY,data BLOB);"
                            "INSERT INTO puzzles VALUES (501, X'80');")
                               .c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(old);
  }
  auto db = openDb();
  EXPECT_EQ(db->getVersion(), 1);
  EXPECT_EQ(sink.dbErrors, 0);
  engine::RefVector<Experiment> list;
  db->queryOngoingExperiment(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.at(0)->state, Experiment::kRunning);
  EXPECT_THAT(list.at(0)->conf, ElementsAre(Pair(11, 501)));
  EXPECT_TRUE(db->isPuzzleCached(501));
  db->insertApplyList({{20, 700}});
  db->updatePrefs("cacheEnd", 40);
  EXPECT_EQ(db->queryPrefs("cacheEnd"), 40);
  EXPECT_EQ(db->queryAppliedPuzzleId(20), 700);
}

}  // namespace
