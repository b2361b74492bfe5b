#include "framework/services/db/user_property.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>

#include "engine/base/clock.h"
#include "test_support.h"

using nlohmann::json;
using svc_test::rawQuery;
using zorva::TimeLimitedValue;
using zorva::UserProperty;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class UserPropertyTest : public svc_test::DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    engine::clock::setWallBase(kNow);
  }
  void TearDown() override {
    engine::clock::useRealClocks();
    DbFixture::TearDown();
  }
  std::string path() const { return folder.file("properties.db"); }
  std::vector<std::string> rows() const {
    return rawQuery(path(), "SELECT key, int_value, string_value FROM properties ORDER BY key");
  }
  // Makes every statement of one kind fail from now on, as a full or broken disk would.
  void refuse(const char* operation) const {
    const std::string sql = std::string("CREATE TRIGGER refuse_") + operation + " BEFORE " + operation +
                            " ON properties BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_THAT(rawQuery(path(), sql), IsEmpty());
  }

  // Refuses to insert one key, as a disk that fills up half way through a set of writes would.
  void refuseKey(const char* key) const {
    const std::string sql = std::string("CREATE TRIGGER refuse_key BEFORE INSERT ON properties WHEN NEW.key='") + key +
                            "' BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_THAT(rawQuery(path(), sql), IsEmpty());
  }

  static constexpr int kNow = 1'700'000'000;
};

TEST_F(UserPropertyTest, FreshStoreWritesIntegerRowsAndAnswersFromTheMirror) {
  UserProperty store;
  EXPECT_TRUE(store.isEmpty());
  EXPECT_EQ(rawQuery(path(), "PRAGMA user_version")[0], "1");
  store.set("coins", 100);
  EXPECT_FALSE(store.isEmpty());
  EXPECT_THAT(rows(), ElementsAre("coins|100|NULL"));
  // The answer comes from memory: a row removed behind the store's back is still answered.
  rawQuery(path(), "DELETE FROM properties");
  EXPECT_EQ(store.getInt("coins"), 100);
  EXPECT_EQ(store.getAll(), (json{{"coins", 100}}));
}

TEST_F(UserPropertyTest, ValuesSurviveReopening) {
  {
    UserProperty store;
    store.set("coins", 100);
    store.add("coins", 5);
    store.add("hints", 3);
    store.set("sound", true);
    store.set("name", "Bob");
    store.set("lang", std::string("de"));
  }
  UserProperty store;
  EXPECT_THAT(rows(), ElementsAre("coins|105|NULL", "hints|3|NULL", "lang|NULL|de", "name|NULL|Bob", "sound|1|NULL"));
  EXPECT_EQ(store.getInt("coins"), 105);
  EXPECT_EQ(store.getInt("hints"), 3);
  EXPECT_TRUE(store.getBool("sound"));
  EXPECT_EQ(store.getString("name"), "Bob");
  EXPECT_EQ(store.getAll(), (json{{"coins", 105}, {"hints", 3}, {"lang", "de"}, {"name", "Bob"}, {"sound", 1}}));
}

TEST_F(UserPropertyTest, AbsentKeysReadAsDefaultsAndCreateNoRow) {
  UserProperty store;
  EXPECT_EQ(store.getInt("missing"), 0);
  EXPECT_FALSE(store.getBool("missing"));
  EXPECT_EQ(store.getString("missing"), "");
  EXPECT_FALSE(store.isExist("missing"));
  EXPECT_THAT(rows(), IsEmpty());
  EXPECT_TRUE(store.getAll().is_null());
}

TEST_F(UserPropertyTest, InitValueWritesOnlyWhenTheKeyIsAbsent) {
  UserProperty store;
  store.initValueIfNotExist("wand_v2", 3);
  EXPECT_EQ(store.getInt("wand_v2"), 3);
  store.set("wand_v2", 5);
  store.initValueIfNotExist("wand_v2", 3);
  store.initValueIfNotExist("wand_v2", std::string("text"));
  store.initValueIfNotExist("wand_v2", 7, -1);
  EXPECT_EQ(store.getInt("wand_v2"), 5);
  EXPECT_THAT(rows(), ElementsAre("wand_v2|5|NULL"));
}

TEST_F(UserPropertyTest, ClearDataEmptiesTableAndMirror) {
  UserProperty store;
  store.set("coins", 10);
  store.set("name", "Bob");
  store.clearData();
  EXPECT_TRUE(store.isEmpty());
  EXPECT_EQ(store.getInt("coins"), 0);
  EXPECT_EQ(store.getString("name"), "");
  EXPECT_THAT(rows(), IsEmpty());
}

TEST_F(UserPropertyTest, KeysAndValuesAreStoredLiterally) {
  const std::string key = "k'); DROP TABLE properties; --";
  {
    UserProperty store;
    store.set(key, 1);
    store.set("quote", "it's \"quoted\"");
  }
  UserProperty store;
  EXPECT_EQ(store.getInt(key), 1);
  EXPECT_EQ(store.getString("quote"), "it's \"quoted\"");
}

TEST_F(UserPropertyTest, IntegerOperationsOnATextKeyAnswerZeroAndKeepTheText) {
  {
    UserProperty store;
    store.set("name", "Bob");
    EXPECT_EQ(store.getInt("name"), 0);
    store.add("name", 5);
    store.set("name", 9);
    EXPECT_EQ(store.getInt("name"), 0);
    EXPECT_EQ(store.getString("name"), "Bob");
    // The other way round the key becomes a text, in the table and the mirror alike.
    store.set("coins", 4);
    store.set("coins", "four");
    EXPECT_EQ(store.getString("coins"), "four");
    EXPECT_EQ(store.getInt("coins"), 0);
  }
  UserProperty store;
  EXPECT_EQ(store.getInt("name"), 0);
  EXPECT_EQ(store.getString("name"), "Bob");
  EXPECT_EQ(store.getString("coins"), "four");
}

TEST_F(UserPropertyTest, AdditionsStopAtTheEndsOfTheIntRange) {
  {
    UserProperty store;
    store.set("coins", INT_MAX - 1);
    store.add("coins", 5);
    EXPECT_EQ(store.getInt("coins"), INT_MAX);
    store.set("debt", INT_MIN + 1);
    store.add("debt", -5);
    EXPECT_EQ(store.getInt("debt"), INT_MIN);
  }
  EXPECT_THAT(rows(), ElementsAre("coins|2147483647|NULL", "debt|-2147483648|NULL"));
}

TEST_F(UserPropertyTest, FailedWritesLeaveMirrorAndTableInAgreement) {
  UserProperty store;
  store.set("coins", 10);
  store.set("name", "Bob");
  refuse("UPDATE");
  refuse("INSERT");
  refuse("DELETE");
  store.set("coins", 20);
  store.add("coins", 5);
  store.set("name", "Al");
  store.set("fresh", 1);
  store.set("fresh_text", "x");
  store.clearData();
  EXPECT_EQ(store.getInt("coins"), 10);
  EXPECT_EQ(store.getString("name"), "Bob");
  EXPECT_FALSE(store.isExist("fresh"));
  EXPECT_EQ(store.getAll(), (json{{"coins", 10}, {"name", "Bob"}}));
  EXPECT_THAT(rows(), ElementsAre("coins|10|NULL", "name|NULL|Bob"));
  EXPECT_EQ(dbErrors().size(), 6u);
  for (const auto& e : dbErrors()) EXPECT_EQ(e.params, (json{{"type", "exeSql"}, {"err", "refused"}}));
}

TEST_F(UserPropertyTest, StoreOverAFileThatIsNoDatabaseKeepsItBesideAndStoresAnew) {
  const std::string garbage(2048, '\x7f');
  svc_test::writeFile(path(), garbage);
  UserProperty store;
  EXPECT_EQ(store.getInt("coins"), 0);
  store.set("coins", 5);
  store.initValueIfNotExist("coins", 9);
  EXPECT_EQ(store.getInt("coins"), 5);
  EXPECT_TRUE(recorder.named("Prop_db_check_error").empty());
  EXPECT_TRUE(svc_test::readFile(path() + ".bad") == garbage) << "the damaged bytes are kept beside";
}

TEST_F(UserPropertyTest, LockedFileIsReportedAndLosesNothing) {
  {
    UserProperty store;
    store.set("coins", 100);
  }
  // Another connection holds the file locked, as a second process or a stuck writer would.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    UserProperty store;
    EXPECT_EQ(store.getInt("coins"), 0);
    store.set("coins", 7);
    EXPECT_FALSE(dbErrors().empty());
    EXPECT_TRUE(engine::logcap::contains("[DB]"));
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  UserProperty store;
  EXPECT_EQ(store.getInt("coins"), 100);
  EXPECT_THAT(rows(), ElementsAre("coins|100|NULL"));
}

TEST_F(UserPropertyTest, SettersAnswerWhetherTheTableTookTheChange) {
  UserProperty store;
  store.set("coins", 10);
  store.set("name", "Bob");
  struct Case {
    const char* name;
    std::function<bool()> write;
  };
  const Case cases[] = {
      {"int", [&] { return store.set("coins", 20); }},
      {"flag", [&] { return store.set("sound", true); }},
      {"add", [&] { return store.add("coins", 5); }},
      {"text", [&] { return store.set("name", "Al"); }},
      {"timed", [&] { return store.set("boost", 2, -1); }},
      {"timed add", [&] { return store.addTimeLimitedProperty("boost", 1, -1); }},
      {"init", [&] { return store.initValueIfNotExist("fresh", 1); }},
      {"batch", [&] { return store.updateProperties(std::map<std::string, int>{{"coins", 1}, {"b", 2}}); }},
      {"text batch", [&] { return store.updateProperties(std::map<std::string, std::string>{{"t", "x"}}); }},
      {"clear", [&] { return store.clearData(); }},
  };
  // Another connection holds the write lock: reads go on, every write is refused.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (const Case& c : cases) EXPECT_FALSE(c.write()) << c.name;
  EXPECT_EQ(store.getAll(), (json{{"coins", 10}, {"name", "Bob"}}));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_THAT(rows(), ElementsAre("coins|10|NULL", "name|NULL|Bob"));
  for (const Case& c : cases) EXPECT_TRUE(c.write()) << c.name;
  EXPECT_TRUE(store.initValueIfNotExist("coins", 1)) << "a key that is present needs no write";
}

TEST_F(UserPropertyTest, WritesTogetherLandTogetherOrLeaveTableAndMirrorAsTheyWere) {
  UserProperty store;
  store.set("coins", 10);
  refuseKey("blocked");
  EXPECT_FALSE(store.writeTogether(
      [&] { return store.set("coins", 4) && store.set("fresh", "x") && store.set("blocked", 1); }));
  EXPECT_EQ(store.getAll(), (json{{"coins", 10}}));
  EXPECT_EQ(store.getString("fresh"), "");
  EXPECT_THAT(rows(), ElementsAre("coins|10|NULL"));

  // An inner call joins the outer one.
  EXPECT_TRUE(store.writeTogether(
      [&] { return store.set("coins", 4) && store.writeTogether([&] { return store.add("coins", 1); }); }));
  EXPECT_THAT(rows(), ElementsAre("coins|5|NULL"));

  // A batch of new and known keys is one write: the new rows go back with a refused update.
  refuse("UPDATE");
  EXPECT_FALSE(store.updateProperties(std::map<std::string, int>{{"coins", 7}, {"new", 1}}));
  EXPECT_EQ(store.getAll(), (json{{"coins", 5}}));
  EXPECT_THAT(rows(), ElementsAre("coins|5|NULL"));
}

TEST_F(UserPropertyTest, BatchWritesInsertNewKeysAndUpdateKnownOnes) {
  {
    UserProperty store;
    store.set("a", 1);
    store.set("t1", "old");
    store.updateProperties(std::map<std::string, int>{});
    store.updateProperties(std::map<std::string, int>{{"a", 10}, {"b", 20}, {"c'--", 30}});
    store.updateProperties(std::map<std::string, std::string>{{"t1", "new"}, {"t2", "two"}});
    EXPECT_EQ(store.getAll(),
              (json{{"a", 10}, {"b", 20}, {"c'--", 30}, {"t1", "new"}, {"t2", "two"}}));
  }
  EXPECT_THAT(rows(), ElementsAre("a|10|NULL", "b|20|NULL", "c'--|30|NULL", "t1|NULL|new", "t2|NULL|two"));
  EXPECT_TRUE(dbErrors().empty());
}

// ---- time-limited counts

TEST_F(UserPropertyTest, ExpiredEntriesAreDroppedOnRead) {
  UserProperty store;
  store.set("boost", std::vector<TimeLimitedValue>{{5, -1}, {2, 100}});
  EXPECT_EQ(store.getString("boost"), R"([{"c":5,"t":-1},{"c":2,"t":100}])");
  EXPECT_THAT(store.getTimeLimitedProperty("boost"), ElementsAre(TimeLimitedValue{5, -1}));
  EXPECT_EQ(store.getTimeLimitedTotalCount("boost"), 5);
  EXPECT_EQ(store.getTimeLimitedValue("boost", 100), 0);
  EXPECT_EQ(store.getFirstTimeLimitedValue("boost"), (TimeLimitedValue{5, -1}));
  EXPECT_EQ(store.getFirstTimeLimitedValue("none"), (TimeLimitedValue{0, -1}));
}

TEST_F(UserPropertyTest, TimedEntriesStayInAscendingOrderAheadOfLastingOnes) {
  UserProperty store;
  const int t = kNow + 1000;
  store.set("boost", 1, t + 300);
  store.set("boost", 2, t + 200);
  store.set("boost", 3, -1);
  const std::string expected = "[{\"c\":2,\"t\":" + std::to_string(t + 200) + "},{\"c\":1,\"t\":" +
                               std::to_string(t + 300) + "},{\"c\":3,\"t\":-1}]";
  EXPECT_EQ(store.getString("boost"), expected);
  store.addTimeLimitedProperty("boost", 4, t + 300);
  store.addTimeLimitedProperty("boost", 1, t + 250);
  EXPECT_THAT(store.getTimeLimitedProperty("boost"),
              ElementsAre(TimeLimitedValue{2, t + 200}, TimeLimitedValue{1, t + 250}, TimeLimitedValue{5, t + 300},
                          TimeLimitedValue{3, -1}));
  EXPECT_EQ(store.getTimeLimitedTotalCount("boost"), 11);
}

TEST_F(UserPropertyTest, ZeroCountRemovesATimedEntryButKeepsALastingOne) {
  UserProperty store;
  const int t = kNow + 1000;
  store.set("boost", std::vector<TimeLimitedValue>{{2, t}, {4, -1}});
  store.set("boost", 0, t);
  store.set("boost", 0, -1);
  EXPECT_THAT(store.getTimeLimitedProperty("boost"), ElementsAre(TimeLimitedValue{0, -1}));
}

TEST_F(UserPropertyTest, EntryThatHasAlreadyExpiredIsStoredButNeverRead) {
  UserProperty store;
  store.set("boost", 3, kNow - 10);
  EXPECT_EQ(store.getString("boost"), "[{\"c\":3,\"t\":" + std::to_string(kNow - 10) + "}]");
  EXPECT_THAT(store.getTimeLimitedProperty("boost"), IsEmpty());
  // The next write drops it from the stored text.
  store.set("boost", 1, -1);
  EXPECT_EQ(store.getString("boost"), R"([{"c":1,"t":-1}])");
}

TEST_F(UserPropertyTest, MalformedStoredListsReadAsNoEntries) {
  UserProperty store;
  store.set("obj", R"({"c":1,"t":-1})");
  store.set("broken", "[{\"c\":");
  store.set("odd", R"([{"c":"7","t":-1},{"t":-1},{"c":2.9},{"c":99999999999,"t":-1},3])");
  EXPECT_THAT(store.getTimeLimitedProperty("obj"), IsEmpty());
  EXPECT_THAT(store.getTimeLimitedProperty("broken"), IsEmpty());
  EXPECT_TRUE(engine::logcap::contains("Invalid json: [{\"c\":"));
  // Keys that are missing or not integers in range keep their defaults.
  EXPECT_THAT(store.getTimeLimitedProperty("odd"),
              ElementsAre(TimeLimitedValue{0, -1}, TimeLimitedValue{0, -1}, TimeLimitedValue{2, -1},
                          TimeLimitedValue{0, -1}, TimeLimitedValue{0, -1}));
}

}  // namespace
