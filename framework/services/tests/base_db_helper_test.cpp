#include "framework/services/db/base_db_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/file_system.h"
#include "framework/services/db/data_ref.h"
#include "test_support.h"

using nlohmann::json;
using svc_test::rawQuery;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// A database whose schema steps are given as SQL lists: `create` for a new file, and for each
// version v in `upgrades` the statements that bring v - 1 up to v.
class SchemaDb : public zorva::BaseDbHelper {
 public:
  SchemaDb(int version, std::vector<std::string> create, std::map<int, std::vector<std::string>> upgrades = {})
      : BaseDbHelper(version), version_(version), create_(std::move(create)), upgrades_(std::move(upgrades)) {}

  std::vector<std::string> calls;

 protected:
  void createTables() override {
    calls.push_back("create");
    for (const auto& sql : create_) execSql(sql);
  }
  void updateTables(int from) override {
    calls.push_back("update " + std::to_string(from));
    for (const auto& [to, statements] : upgrades_)
      if (to > from && to <= version_)
        for (const auto& sql : statements) execSql(sql);
  }

 private:
  int version_;
  std::vector<std::string> create_;
  std::map<int, std::vector<std::string>> upgrades_;
};

const std::vector<std::string> kCreateV2 = {"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"};

class BaseDbHelperTest : public svc_test::DbFixture {
 protected:
  std::string path() const { return folder.file("test.db"); }
  std::string version() const { return rawQuery(path(), "PRAGMA user_version")[0]; }
};

TEST_F(BaseDbHelperTest, NewFileIsCreatedAndReopeningUpdatesFromTheCurrentVersion) {
  {
    SchemaDb db(2, kCreateV2);
    db.open("test.db");
    EXPECT_THAT(db.calls, ElementsAre("create"));
    EXPECT_EQ(db.getVersion(), 2);
    EXPECT_TRUE(db.execSql(std::string("INSERT INTO t (id, name) VALUES (?, ?)"), 1, std::string("kept")));
  }
  SchemaDb again(2, kCreateV2);
  again.open("test.db");
  EXPECT_THAT(again.calls, ElementsAre("update 2"));
  EXPECT_EQ(version(), "2");
  EXPECT_THAT(rawQuery(path(), "SELECT id, name FROM t"), ElementsAre("1|kept"));
  EXPECT_TRUE(dbErrors().empty());
}

TEST_F(BaseDbHelperTest, OlderFileIsUpgradedAndItsVersionRaised) {
  {
    SchemaDb v2(2, kCreateV2);
    v2.open("test.db");
    v2.execSql(std::string("INSERT INTO t (id, name) VALUES (1, 'a')"));
  }
  SchemaDb v4(4, {}, {{3, {"ALTER TABLE t ADD COLUMN score INTEGER DEFAULT 0"}},
                      {4, {"CREATE TABLE u (k TEXT)"}}});
  v4.open("test.db");
  EXPECT_THAT(v4.calls, ElementsAre("update 2"));
  EXPECT_EQ(version(), "4");
  EXPECT_THAT(rawQuery(path(), "SELECT id, name, score FROM t"), ElementsAre("1|a|0"));
  EXPECT_TRUE(dbErrors().empty());
}

TEST_F(BaseDbHelperTest, FailedUpgradeIsRolledBackAndKeepsTheStoredVersion) {
  {
    SchemaDb v2(2, kCreateV2);
    v2.open("test.db");
    v2.execSql(std::string("INSERT INTO t (id, name) VALUES (1, 'a')"));
  }
  {
    SchemaDb v4(4, {}, {{3, {"ALTER TABLE t ADD COLUMN score INTEGER DEFAULT 0"}},
                        {4, {"ALTER TABLE missing ADD COLUMN x INTEGER"}}});
    v4.open("test.db");
  }
  EXPECT_EQ(version(), "2");
  // The first step of the upgrade went back with the failed one.
  EXPECT_THAT(rawQuery(path(), "SELECT score FROM t")[0], HasSubstr("no such column"));
  EXPECT_THAT(rawQuery(path(), "SELECT id, name FROM t"), ElementsAre("1|a"));
  EXPECT_TRUE(engine::logcap::contains("[DB] schema not brought up to date"));
  auto errors = dbErrors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].params["type"], "prepare");
  EXPECT_EQ(errors[1].params["type"], "schema");
  EXPECT_THAT(errors[1].params["err"].get<std::string>(), HasSubstr("update from 2 failed"));

  // A fixed release upgrades the same file later.
  SchemaDb fixed(4, {}, {{3, {"ALTER TABLE t ADD COLUMN score INTEGER DEFAULT 0"}}, {4, {"CREATE TABLE u (k TEXT)"}}});
  fixed.open("test.db");
  EXPECT_EQ(version(), "4");
  EXPECT_THAT(rawQuery(path(), "SELECT id, name, score FROM t"), ElementsAre("1|a|0"));
}

TEST_F(BaseDbHelperTest, FailedCreationLeavesANewFileAtVersionZero) {
  {
    SchemaDb db(1, {"CREATE TABLE a (x INTEGER)", "CREATE TABLE a (x INTEGER)"});
    db.open("test.db");
  }
  EXPECT_EQ(version(), "0");
  EXPECT_TRUE(rawQuery(path(), "SELECT name FROM sqlite_master").empty());
  SchemaDb db(1, {"CREATE TABLE a (x INTEGER)"});
  db.open("test.db");
  EXPECT_THAT(db.calls, ElementsAre("create"));
  EXPECT_EQ(version(), "1");
}

TEST_F(BaseDbHelperTest, FileThatIsNoDatabaseIsSetAsideAndANewOneServes) {
  const std::string garbage(4096, 'x');
  svc_test::writeFile(path(), garbage);
  svc_test::writeFile(path() + ".bad", "an older damaged copy");
  SchemaDb db(1, {"CREATE TABLE a (x INTEGER)"});
  db.open("test.db");
  EXPECT_THAT(db.calls, ElementsAre("create"));
  EXPECT_EQ(db.getVersion(), 1);
  EXPECT_TRUE(db.execSql(std::string("INSERT INTO a (x) VALUES (?)"), 7));
  EXPECT_EQ(db.queryInt(std::string("SELECT x FROM a")), 7);
  EXPECT_EQ(svc_test::readFile(path() + ".bad"), garbage) << "the damaged bytes are kept beside";
  EXPECT_TRUE(engine::logcap::contains("test.db is not a database; set aside as test.db.bad"));
  // Only the failed version read is reported; the new file works.
  std::vector<std::string> reported;
  for (const auto& e : dbErrors())
    reported.push_back(e.params["type"].get<std::string>() + ": " + e.params["err"].get<std::string>());
  EXPECT_THAT(reported, ElementsAre("step: file is not a database"));
}

TEST_F(BaseDbHelperTest, FileThatCannotBeOpenedIsReportedWithItsResultCode) {
  zorva::BaseDbHelper::setFolder(folder.file("missing/folder"));
  SchemaDb db(1, {"CREATE TABLE a (x INTEGER)"});
  db.open("test.db");
  EXPECT_FALSE(db.isOpen());
  EXPECT_TRUE(db.calls.empty());
  EXPECT_TRUE(engine::logcap::contains("failed to open db"));
  ASSERT_EQ(dbErrors().size(), 1u);
  EXPECT_EQ(dbErrors()[0].params, (json{{"type", "open"}, {"err", std::to_string(SQLITE_CANTOPEN)}}));
  // Every later statement fails at prepare and is reported again.
  EXPECT_FALSE(db.execSql(std::string("SELECT 1")));
  EXPECT_EQ(db.queryInt(std::string("SELECT 1")), 0);
  EXPECT_EQ(dbErrors().size(), 3u);
  EXPECT_EQ(dbErrors()[2].params["type"], "prepare");

  zorva::BaseDbHelper::setFolder("");
  SchemaDb nowhere(1, {"CREATE TABLE a (x INTEGER)"});
  nowhere.open("test.db");
  EXPECT_FALSE(nowhere.isOpen());
  EXPECT_EQ(dbErrors().back().params, (json{{"type", "open"}, {"err", std::to_string(SQLITE_CANTOPEN)}}));
}

TEST_F(BaseDbHelperTest, StatementThatCannotBePreparedLogsBothLinesAndReportsOnce) {
  SchemaDb db(1, {});
  db.open("test.db");
  engine::logcap::clear();
  EXPECT_FALSE(db.execSql(std::string("SELEC 1")));
  EXPECT_TRUE(engine::logcap::contains("[DB] prepare failed: near \"SELEC\": syntax error"));
  EXPECT_TRUE(engine::logcap::contains("[DB] sql: SELEC 1"));
  ASSERT_EQ(dbErrors().size(), 1u);
  EXPECT_EQ(dbErrors()[0].params, (json{{"type", "prepare"}, {"err", "near \"SELEC\": syntax error"}}));

  auto cursor = db.query(std::string("SELEC 1"));
  EXPECT_FALSE(cursor->isValid());
  EXPECT_FALSE(cursor->next());
  EXPECT_EQ(cursor->getInt(0), 0);
  EXPECT_EQ(cursor->getString(0), "");
  EXPECT_TRUE(cursor->isNullText(0));
  int size = 77;
  EXPECT_EQ(cursor->getBlob(0, size), nullptr);
  EXPECT_EQ(size, 77);
  EXPECT_EQ(cursor->getCount(), 0);
  EXPECT_FALSE(db.execSql(std::string("")));
}

TEST_F(BaseDbHelperTest, StatementThatFailsWhenRunIsReportedAsExeSql) {
  SchemaDb db(1, kCreateV2);
  db.open("test.db");
  EXPECT_TRUE(db.execSql(std::string("INSERT INTO t (id, name) VALUES (?, ?)"), 1, std::string("a")));
  EXPECT_FALSE(db.execSql(std::string("INSERT INTO t (id, name) VALUES (?, ?)"), 1, std::string("b")));
  EXPECT_TRUE(engine::logcap::contains("[DB] exeSql failed: UNIQUE constraint failed: t.id"));
  ASSERT_EQ(dbErrors().size(), 1u);
  EXPECT_EQ(dbErrors()[0].params, (json{{"type", "exeSql"}, {"err", "UNIQUE constraint failed: t.id"}}));
}

TEST_F(BaseDbHelperTest, BoundValuesRoundTripAsTheyAre) {
  SchemaDb db(1, {"CREATE TABLE v (i INTEGER, big INTEGER, s TEXT, b BLOB)"});
  db.open("test.db");
  const std::string hostile = "x'); DROP TABLE v; --";
  const std::vector<unsigned char> bytes = {0, 1, 0, 255};
  EXPECT_TRUE(db.execSql(std::string("INSERT INTO v VALUES (?, ?, ?, ?)"), -7, int64_t{5000000000}, hostile, bytes));
  EXPECT_TRUE(db.execSql(std::string("INSERT INTO v VALUES (?, ?, ?, ?)"), 2, int64_t{0}, std::string(),
                         std::vector<unsigned char>{}));
  EXPECT_TRUE(db.execSql(std::string("INSERT INTO v VALUES (?, ?, NULL, ?)"), 3, int64_t{0},
                         static_cast<zorva::DataRef*>(nullptr)));
  zorva::DataRef* ref = zorva::DataRef::copy("\x01\x02\x03", 3);
  EXPECT_TRUE(db.execSql(std::string("INSERT INTO v VALUES (?, 0, 'ref', ?)"), 4, ref));
  engine::AutoreleasePool::current().drain();

  auto cursor = db.query(std::string("SELECT i, big, s, b, typeof(b) FROM v ORDER BY rowid"));
  ASSERT_TRUE(cursor->next());
  EXPECT_EQ(cursor->getInt(0), -7);
  EXPECT_EQ(cursor->getInt64(1), 5000000000);
  EXPECT_EQ(cursor->getString(2), hostile);
  int size = 0;
  const char* blob = cursor->getBlob(3, size);
  ASSERT_EQ(size, 4);
  EXPECT_EQ(std::vector<unsigned char>(blob, blob + size), bytes);
  ASSERT_TRUE(cursor->next());
  EXPECT_FALSE(cursor->isNullText(2));
  EXPECT_EQ(cursor->getString(4), "blob");  // an empty buffer is an empty BLOB, not NULL
  ASSERT_TRUE(cursor->next());
  EXPECT_TRUE(cursor->isNullText(2));
  EXPECT_EQ(cursor->getString(2), "");
  EXPECT_EQ(cursor->getString(4), "null");
  ASSERT_TRUE(cursor->next());
  blob = cursor->getBlob(3, size);
  EXPECT_EQ(std::string(blob, static_cast<size_t>(size)), "\x01\x02\x03");
  EXPECT_FALSE(cursor->next());
  EXPECT_FALSE(cursor->next());  // a finished cursor does not start over
  EXPECT_EQ(db.queryInt(std::string("SELECT COUNT(*) FROM v")), 4);
  EXPECT_TRUE(dbErrors().empty());
}

TEST_F(BaseDbHelperTest, TextReadAsAnIntegerAnswersItsNumericValueOrZero) {
  SchemaDb db(1, {"CREATE TABLE v (s TEXT)"});
  db.open("test.db");
  for (const char* s : {"abc", "12abc", ""}) db.execSql(std::string("INSERT INTO v VALUES (?)"), std::string(s));
  auto cursor = db.query(std::string("SELECT s FROM v ORDER BY rowid"));
  std::vector<int> values;
  while (cursor->next()) values.push_back(cursor->getInt(0));
  EXPECT_THAT(values, ElementsAre(0, 12, 0));
  EXPECT_EQ(db.queryInt(std::string("SELECT s FROM v WHERE s = ?"), std::string("abc")), 0);
}

TEST_F(BaseDbHelperTest, BindFailureIsReportedAndTheStatementStillRuns) {
  SchemaDb db(1, kCreateV2);
  db.open("test.db");
  EXPECT_TRUE(db.execSql(std::string("INSERT INTO t (id) VALUES (?)"), 1, std::string("extra")));
  EXPECT_TRUE(engine::logcap::contains("[DB] bind 2 arg failed: column index out of range"));
  ASSERT_EQ(dbErrors().size(), 1u);
  EXPECT_EQ(dbErrors()[0].params["type"], "bindText");
  EXPECT_EQ(db.queryInt(std::string("SELECT COUNT(*) FROM t")), 1);
}

TEST_F(BaseDbHelperTest, ATransactionStoresEveryWriteOrNone) {
  SchemaDb db(1, kCreateV2);
  db.open("test.db");
  const auto insert = [&](int id) { return db.execSql(std::string("INSERT INTO t (id) VALUES (?)"), id); };
  const auto ids = [&] { return rawQuery(path(), "SELECT id FROM t ORDER BY id"); };

  // A write that fails takes the earlier ones back, those of a nested call included.
  EXPECT_FALSE(db.transaction([&] { return insert(1) && db.transaction([&] { return insert(2) && insert(1); }); }));
  EXPECT_FALSE(db.inTransaction());
  EXPECT_THAT(ids(), IsEmpty());

  // A commit kept from landing by another connection that is reading the file is rolled back
  // too, and leaves no transaction open behind it.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(db.transaction([&] { return insert(3); }));
  EXPECT_FALSE(db.inTransaction());
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  EXPECT_THAT(ids(), IsEmpty());

  EXPECT_TRUE(db.transaction([&] { return insert(4) && db.transaction([&] { return insert(5); }); }));
  EXPECT_THAT(ids(), ElementsAre("4", "5"));
}

TEST_F(BaseDbHelperTest, ValueListsBindOnePlaceholderPerValue) {
  SchemaDb db(1, kCreateV2);
  db.open("test.db");
  for (int id : {1, 2, 3, 4})
    db.execSql(std::string("INSERT INTO t (id, name) VALUES (?, ?)"), id, "n" + std::to_string(id));
  const std::vector<zorva::SqlArg> ids = {2, int64_t{4}, std::string("1) OR (1=1")};
  auto cursor = db.queryList("SELECT name FROM t WHERE id IN (" + zorva::BaseDbHelper::placeholders(ids.size()) +
                                 ") ORDER BY id",
                             ids);
  std::vector<std::string> names;
  while (cursor->next()) names.push_back(cursor->getString(0));
  EXPECT_THAT(names, ElementsAre("n2", "n4"));
  EXPECT_TRUE(db.execSqlList("DELETE FROM t WHERE id IN (" + zorva::BaseDbHelper::placeholders(2) + ")", {1, 3}));
  EXPECT_EQ(db.queryInt(std::string("SELECT COUNT(*) FROM t")), 2);
  EXPECT_EQ(zorva::BaseDbHelper::placeholders(0), "");
}

// What was in the file, tables the schema does not know, a journal left beside it and a file
// that is no database at all: none of it survives; the schema is created anew.
TEST_F(BaseDbHelperTest, RecreateStartsAnEmptyFileInPlaceOfTheOldOne) {
  struct Case {
    const char* what;
    std::function<void(SchemaDb&)> fill;
  };
  const Case cases[] = {
      {"rows, a stray table and a journal",
       [this](SchemaDb& db) {
         db.execSql(std::string("INSERT INTO t (id, name) VALUES (1, 'gone')"));
         db.execSql(std::string("CREATE TABLE stray (x INTEGER)"));
         svc_test::writeFile(path() + "-journal", "left over");
       }},
      {"no database", [this](SchemaDb&) { svc_test::writeFile(path(), std::string(4096, 'x')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemaDb db(2, kCreateV2);
    db.open("test.db");
    c.fill(db);
    db.calls.clear();
    EXPECT_TRUE(db.recreate());
    EXPECT_THAT(db.calls, ElementsAre("create"));
    EXPECT_EQ(version(), "2");
    EXPECT_THAT(rawQuery(path(), "SELECT name FROM sqlite_master"), ElementsAre("t"));
    EXPECT_EQ(db.queryInt(std::string("SELECT COUNT(*) FROM t")), 0);
    EXPECT_TRUE(db.execSql(std::string("INSERT INTO t (id, name) VALUES (2, 'new')")));
    EXPECT_FALSE(engine::FileSystem::getInstance()->fileExists(path() + "-journal"));
  }
  SchemaDb never(1, kCreateV2);
  EXPECT_FALSE(never.recreate());
  EXPECT_TRUE(engine::logcap::contains("[DB] nothing to start over"));
}

}  // namespace
