/*
 * Runs CoinManager against a properties database on disk and checks what it stores, reports and
 * tells its listeners. The fixture opens a store and a manager over it, and calling start() again
 * acts as the next launch over the same rows. Around them a sink collects analytics, a Java stub
 * counts vibrations, and raw SQL looks into the file or makes one key's write fail. A test
 * prepares its old save or rows before start(), because seeding and import happen while the
 * manager is built. The last test checks the JSON form of RewardItem without the fixture.
 */
#include "game/progression/coin_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "engine/base/log.h"
#include "engine/base/xxtea.h"
#include "engine/test/harness.h"
#include "engine/test/source_dir.h"
#include "framework/services/config/deployment.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/db/user_property.h"
#include "framework/services/tests/test_support.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"

using nlohmann::json;

namespace {

struct Event {
  std::string name;
  json params;
};

// What analytics were handed: events and user properties, in order.
class Analytics : public StatsSink {
 public:
  // Installs itself as the sink for as long as it lives; the destructor takes it out again so that
  // Stats is not left pointing at a dead object.
  Analytics() { Stats::setSink(this); }
  ~Analytics() override { Stats::setSink(nullptr); }

  void platformEvent(const std::string& name, const json* params) override {
    // An event sent without parameters is kept as a null json, which differs from an empty object.
    events.push_back({name, params ? *params : json()});
  }
  void platformUserProperty(const std::string& name, const std::string& value) override {
    properties.emplace_back(name, value);
  }
  // The calls below are dropped, so the tests see platform events and user properties and nothing
  // else.
  void ownServiceEvent(const std::string&, const json*) override {}
  void ownServiceAppLaunch() override {}
  void ownServiceEnterBackground() override {}
  void ownServiceEnterForeground() override {}
  void attributionEvent(const std::string&) override {}

  // The latest report of a name wins, and "(unset)" tells a property that was never sent from one
  // sent empty.
  std::string property(const std::string& name) const {
    std::string last = "(unset)";
    for (const auto& [n, v] : properties)
      if (n == name) last = v;
    return last;
  }
  void clear() {
    events.clear();
    properties.clear();
  }

  std::vector<Event> events;
  std::vector<std::pair<std::string, std::string>> properties;
};

// Notes each change it is told of, in order. The optional during hook runs inside the
// notification, which lets a test alter the listener list while the manager is going through it.
struct Counter : CoinListener {
  std::vector<VirtualItemType> told;
  std::function<void()> during;
  void onVirtualItemChanged(VirtualItemType type) override {
    told.push_back(type);
    if (during) during();
  }
};

std::vector<uint8_t> msgpack(const json& value) { return json::to_msgpack(value); }

// The manager works on a raw pointer to the store, so wherever both are closed the manager has to
// go first.
class CoinManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::test::HarnessConfig config;
    config.assetRoots = {engine::test::assetsDir()};
    harness = std::make_unique<engine::test::Harness>(config);
    engine::logcap::setEcho(false);
    // Cleared so that later searches of the log match lines of this test and not of the one
    // before.
    engine::logcap::clear();
    // The folder is set before a test opens its first UserProperty, so that properties.db lands in
    // the harness's writable folder.
    zorva::BaseDbHelper::setFolder(harness->writableDir());
    // Loading it for each test also brings back the legacy-save key, which some tests clear.
    ASSERT_TRUE(zorva::loadDeployment());
    engine::java::installDesktopEnv();
    auto& java = engine::java::JavaRegistry::instance();
    java.clear();
    // Stands in for the Java vibrate call and counts it. The lambda captures the fixture, which is
    // why TearDown clears the registry.
    java.define(mellix::kJavaClass, "vibrate", "()V", [this](const auto&) {
      ++vibrateCalls;
      return engine::java::JValue{};
    });
  }
  void TearDown() override {
    coins.reset();
    store.reset();
    engine::java::JavaRegistry::instance().clear();
    engine::java::DesktopEnv::instance().reset();
    harness.reset();
    engine::logcap::setEcho(true);
  }

  // A start of the game over the database file as it is now.
  CoinManager& start() {
    // The manager is dropped before the next line destroys the store it points to.
    coins.reset();
    store = std::make_unique<zorva::UserProperty>();
    coins = std::make_unique<CoinManager>(store.get());
    return *coins;
  }

  // Encrypts the plaintext and writes it where the old game kept its save. Exactly 16 bytes are
  // read from key, so a shorter one would be read past its end. The import succeeds only when key
  // equals the deployment's legacy-save key.
  void writeLegacySave(const std::vector<uint8_t>& plaintext, const std::string& key = "#Wt7&mR2xLv8dQnH") {
    const engine::Data cipher = engine::xxtea::encrypt(plaintext.data(), static_cast<uint32_t>(plaintext.size()),
                                                       reinterpret_cast<const uint8_t*>(key.data()), 16);
    writeFile(cipher.vector());
  }
  // Opening the stream truncates the file, so an empty vector leaves a file of zero bytes rather
  // than no file. The temporary stream closes at the end of the statement, before a following
  // start() reads the file.
  void writeFile(const std::vector<uint8_t>& bytes) {
    std::ofstream(harness->writablePath("data"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Lists the counts by enum value: coins, change, hints, refresh, jigsaw, IQ times, wand. For
  // example {0, 3, 3, 3, 0, 5, 3} means no coins, three of each tool, no jigsaw piece and five IQ
  // times.
  std::vector<int> allCounts() {
    std::vector<int> out;
    for (int t = kCoins; t <= kWand; ++t) out.push_back(coins->getCount(static_cast<VirtualItemType>(t)));
    return out;
  }

  int vibrations() const { return vibrateCalls; }

  std::string propertiesPath() const { return harness->writablePath("properties.db"); }
  // Takes keys already quoted for SQL, such as "'a', 'b'", and returns "key|value" strings sorted
  // by key. It reads the file itself and so bypasses whatever the manager answers.
  std::vector<std::string> rowsOf(const std::string& keys) {
    return svc_test::rawQuery(propertiesPath(), "SELECT key, int_value FROM properties WHERE key IN (" + keys +
                                                    ") ORDER BY key");
  }
  // Refuses to insert one key, as a disk that fills up in the middle of a set of writes would.
  void refuseKey(const std::string& key) {
    // The properties table must already exist, so a store has to be opened first. ABORT undoes
    // just the failing statement; rows written earlier in the same set disappear only if the set
    // runs in one transaction that is rolled back.
    EXPECT_TRUE(svc_test::rawQuery(propertiesPath(), "CREATE TRIGGER refuse BEFORE INSERT ON properties WHEN "
                                                     "NEW.key='" + key + "' BEGIN SELECT RAISE(ABORT, 'full'); END")
                    .empty());
  }
  // The trigger has a fixed name, so it must be dropped before refuseKey() can be used again on
  // the same file.
  void allowAll() { svc_test::rawQuery(propertiesPath(), "DROP TRIGGER IF EXISTS refuse"); }
  // A new install: no store file rows, no old save.
  void reinstall() {
    // Both pointers stay null afterwards, so a test must call start() or build the two itself
    // before using them.
    coins.reset();
    store.reset();
    zorva::UserProperty().clearData();
    std::remove(harness->writablePath("data").c_str());
  }

  std::unique_ptr<engine::test::Harness> harness;
  // Declared ahead of coins, so that it is destroyed after the manager that points to it.
  std::unique_ptr<zorva::UserProperty> store;
  std::unique_ptr<CoinManager> coins;
  Analytics analytics;
  int vibrateCalls = 0;
};

TEST_F(CoinManagerTest, AFreshInstallIsSeededWithTheStartingCounts) {
  start();
  EXPECT_EQ(allCounts(), (std::vector<int>{0, 3, 3, 3, 0, 5, 3}));
  EXPECT_EQ(store->getInt("change_v2"), 3);
  EXPECT_EQ(store->getInt("iq_times"), 5);
  EXPECT_TRUE(analytics.events.empty());
  // The same file at the next start: nothing is seeded again.
  coins->setInt(kHints, 9);
  // Seeding again would put the hints back to 3.
  start();
  EXPECT_EQ(coins->getCount(kHints), 9);
}

TEST_F(CoinManagerTest, AStoreWithRowsOnlyGetsTheWandDefault) {
  {
    // The row is written without a CoinManager, and the inner scope closes this store before
    // start() opens its own.
    zorva::UserProperty earlier;
    earlier.set("coins", 40);
  }
  start();
  // A single row is enough for the store not to count as new, so change, hints and the rest get no
  // starting 3; the wand alone still gets its default.
  EXPECT_EQ(allCounts(), (std::vector<int>{40, 0, 0, 0, 0, 0, 3}));
  // The zero read for change comes from a missing row, not from a stored 0.
  EXPECT_FALSE(store->isExist("change_v2"));
}

TEST_F(CoinManagerTest, TheLegacySaveIsImportedOnceAndSurvivesARestart) {
  // Integers are imported under their own keys, whether or not they are item counts; the string is
  // skipped. The 7 wands keep their number instead of getting the default of 3.
  writeLegacySave(msgpack({{"coins", 500}, {"name", "ann"}, {"wand_v2", 7}, {"levels", 12}}));
  start();
  EXPECT_EQ(allCounts(), (std::vector<int>{500, 0, 0, 0, 0, 0, 7}));
  EXPECT_EQ(store->getInt("levels"), 12);
  EXPECT_FALSE(store->isExist("name"));
  EXPECT_FALSE(store->isExist("change_v2"));

  ASSERT_TRUE(coins->useCoins(120, kWayRevive));
  harness->restart();
  start();
  // 500 - 120 = 380. A repeated import would show as 500 if it replaced the count or 880 if it
  // added to it.
  EXPECT_EQ(coins->getCoins(), 380);
  EXPECT_EQ(coins->getCount(kWand), 7);
  // The old file stays as it was; it is never read again while the store holds rows.
  std::ifstream kept(harness->writablePath("data"), std::ios::binary);
  EXPECT_TRUE(kept.good());
  EXPECT_FALSE(engine::logcap::contains("invalid data"));
}

TEST_F(CoinManagerTest, AWandAbsentFromTheLegacySaveIsSeededAndOtherKeysStayAbsent) {
  writeLegacySave(msgpack({{"coins", 25}, {"title", "x"}}));
  start();
  // The wand default fills the gap the old save leaves, while hints, change and refresh read 0
  // because the import takes the place of the full seeding.
  EXPECT_EQ(allCounts(), (std::vector<int>{25, 0, 0, 0, 0, 0, 3}));
}

TEST_F(CoinManagerTest, LegacyArraysAndScalarsUseIndexAndEmptyKeys) {
  // Array elements are stored under their position: 4 goes to "0" and -2 to "2". The string and
  // the fraction 2.5 are skipped without shifting the positions after them.
  writeLegacySave(msgpack(json::array({4, "x", -2, 2.5})));
  start();
  EXPECT_EQ(store->getInt("0"), 4);
  EXPECT_FALSE(store->isExist("1"));
  EXPECT_EQ(store->getInt("2"), -2);
  EXPECT_FALSE(store->isExist("3"));

  // An emptied store is what makes the next start look at the old save again.
  store->clearData();
  coins.reset();
  writeLegacySave(msgpack(json(17)));
  start();
  EXPECT_EQ(store->getInt(""), 17);
}

TEST_F(CoinManagerTest, OutsideCountsSaturateAndNegativeItemCountsAreRefused) {
  // Two values lie outside the int range, 2^40 and -2^40, and are clamped to INT_MAX and INT_MIN.
  // A negative number is refused for an item count such as hints_v2 but kept for a key that is not
  // one, such as offset.
  writeLegacySave(msgpack({{"coins", int64_t{1} << 40}, {"hints_v2", -5}, {"offset", -9}, {"big", -(int64_t{1} << 40)}}));
  start();
  EXPECT_EQ(coins->getCoins(), INT_MAX);
  EXPECT_FALSE(store->isExist("hints_v2"));
  EXPECT_EQ(coins->getCount(kHints), 0);
  EXPECT_EQ(store->getInt("offset"), -9);
  EXPECT_EQ(store->getInt("big"), INT_MIN);
  EXPECT_TRUE(engine::logcap::contains("negative count of hints_v2 refused"));

  // A credit on top of the maximum stays at the maximum, and so does the lifetime counter.
  coins->addCoins(1000);
  EXPECT_EQ(coins->getCoins(), INT_MAX);
  // Spending 10 on top of INT_MAX - 1 would overflow an int; the lifetime counter has to stop at
  // INT_MAX.
  Settings::set(Settings::kCoinTotalUsed, INT_MAX - 1);
  ASSERT_TRUE(coins->useCoins(10, kWayProp));
  EXPECT_EQ(Settings::getInt(Settings::kCoinTotalUsed, 0), INT_MAX);
}

TEST_F(CoinManagerTest, AnUnreadableLegacySaveIsLoggedAndTheStartingCountsAreSeeded) {
  const std::vector<uint8_t> valid = msgpack({{"coins", 500}});
  struct Case {
    const char* name;
    std::function<void()> write;
    // Tells whether "invalid data" is expected in the log. A file of zero bytes is passed over
    // quietly, like a missing one.
    bool logged;
  };
  std::vector<Case> cases = {
      {"garbage", [&] { writeFile({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); }, true},
      {"four bytes", [&] { writeFile({1, 2, 3, 4}); }, true},
      {"empty", [&] { writeFile({}); }, false},
      {"wrong key", [&] { writeLegacySave(valid, "0123456789abcdef"); }, true},
      {"trailing bytes", [&] {
         // The msgpack value is complete and followed by one more byte, so decoding must consume
         // the whole plaintext to notice it.
         std::vector<uint8_t> two = valid;
         two.push_back(0x01);
         writeLegacySave(two);
       }, true},
      {"cut msgpack", [&] { writeLegacySave(std::vector<uint8_t>(valid.begin(), valid.end() - 2)); }, true},
  };
  for (const Case& c : cases) {
    coins.reset();
    store.reset();
    // Each case needs a store without rows, otherwise the start would neither read the old save
    // nor seed. The log is cleared as well, so that the check sees this start alone.
    zorva::UserProperty().clearData();
    engine::logcap::clear();
    c.write();
    start();
    EXPECT_EQ(allCounts(), (std::vector<int>{0, 3, 3, 3, 0, 5, 3})) << c.name;
    EXPECT_EQ(engine::logcap::contains("invalid data"), c.logged) << c.name;
  }
  // No file at all: seeded silently.
  std::remove(harness->writablePath("data").c_str());
  coins.reset();
  zorva::UserProperty().clearData();
  engine::logcap::clear();
  start();
  EXPECT_EQ(coins->getCount(kIqTimes), 5);
  EXPECT_FALSE(engine::logcap::contains("invalid data"));
}

TEST_F(CoinManagerTest, TheLegacyKeyIsADeploymentSettingThatIsNeverLogged) {
  // The cipher takes a key of 16 bytes, the same length writeLegacySave() reads.
  EXPECT_EQ(zorva::deployment().legacySaveKey.size(), 16u);
  writeLegacySave(msgpack({{"coins", 8}}));
  start();
  EXPECT_EQ(coins->getCoins(), 8);
  // This check needs the key still loaded, since a search for an empty string would match every
  // line.
  for (const auto& line : engine::logcap::lines())
    EXPECT_EQ(line.text.find(zorva::deployment().legacySaveKey), std::string::npos) << line.text;

  // Without the key the old save stays unread and the counts are seeded.
  zorva::deployment().legacySaveKey.clear();
  coins.reset();
  // This clears the rows through a second connection while the fixture's store is still open;
  // start() then replaces that store.
  zorva::UserProperty().clearData();
  start();
  EXPECT_EQ(coins->getCoins(), 0);
  EXPECT_EQ(coins->getCount(kChange), 3);
  EXPECT_TRUE(engine::logcap::contains("no legacy-save key"));
}

TEST_F(CoinManagerTest, AStartKilledInTheMiddleWritesNothingAndTheNextStartDoesItAll) {
  struct Case {
    const char* name;
    bool oldSave;
    const char* refused;  // the key whose write does not land
    std::vector<int> counts;
  };
  // In both cases the refused key is one the start has to write: the import brings 7 wands, and
  // seeding a new install gives 3 refreshes.
  const Case cases[] = {
      {"import", true, "wand_v2", {500, 0, 4, 0, 0, 0, 7}},
      {"seeding", false, "refresh_v2", {0, 3, 3, 3, 0, 5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reinstall();
    if (c.oldSave) writeLegacySave(msgpack({{"coins", 500}, {"hints_v2", 4}, {"wand_v2", 7}}));
    // The store and the manager are built separately here, because the trigger needs the table the
    // store creates and must be in place before the manager's constructor writes.
    store = std::make_unique<zorva::UserProperty>();
    refuseKey(c.refused);
    coins = std::make_unique<CoinManager>(store.get());
    EXPECT_EQ(allCounts(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    // Not one row may remain. A leftover row would make the next start take the store for one
    // already filled and skip the rest.
    EXPECT_TRUE(svc_test::rawQuery(propertiesPath(), "SELECT key FROM properties").empty());
    allowAll();
    start();
    // With the trigger gone, the second start writes the full set, which shows that the failed one
    // left no mark that blocks it.
    EXPECT_EQ(allCounts(), c.counts);
  }
}

TEST_F(CoinManagerTest, AnOldSaveThatCannotBeReadYetIsImportedAtALaterStart) {
  const std::vector<uint8_t> valid = msgpack({{"coins", 500}, {"hints_v2", 4}});
  struct Case {
    const char* name;
    std::function<void()> first, later;
  };
  // Each case has a step that makes the save unreadable and one that makes it readable. The cut is
  // made in the plaintext before encryption, so that file decrypts but its msgpack ends too early.
  const Case cases[] = {
      {"no key", [&] {
         writeLegacySave(valid);
         zorva::deployment().legacySaveKey.clear();
       }, [] { ASSERT_TRUE(zorva::loadDeployment()); }},
      {"cut file", [&] { writeLegacySave(std::vector<uint8_t>(valid.begin(), valid.end() - 3)); },
       [&] { writeLegacySave(valid); }},
      {"empty file", [&] { writeFile({}); }, [&] { writeLegacySave(valid); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reinstall();
    c.first();
    start();
    EXPECT_EQ(allCounts(), (std::vector<int>{0, 3, 3, 3, 0, 5, 3}));
    coins->addCoins(20);
    // The save is still unreadable at this start: the 20 coins must survive and the import must
    // stay pending.
    start();
    EXPECT_EQ(coins->getCoins(), 20);
    c.later();
    // Coins become 0 + 20 + 500 = 520 and hints 3 + 4 = 7, while kinds absent from the old save
    // keep their seeded counts.
    start();
    // What the player earned meanwhile stays; the old counts come on top, once.
    EXPECT_EQ(allCounts(), (std::vector<int>{520, 3, 7, 3, 0, 5, 3}));
    // Another import would raise the coins to 1020.
    start();
    EXPECT_EQ(coins->getCoins(), 520);
  }

  // A store an earlier version filled has no import state: its old save is never read.
  reinstall();
  {
    zorva::UserProperty earlier;
    earlier.set("coins", 40);
  }
  writeLegacySave(valid);
  start();
  EXPECT_EQ(coins->getCoins(), 40);
}

TEST_F(CoinManagerTest, AWriteTheStoreRefusesIsNeitherReportedNorSpent) {
  start();
  coins->setInt(kCoins, 300);
  Counter listener;
  coins->addListener(&listener);
  int shakes = 0;
  // The handler is static and captures a local, so it has to be set back to null before the test
  // ends.
  CoinManager::setNotEnoughCoinsHandler([&] { ++shakes; });
  // Another connection holds the write lock of the file.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(propertiesPath().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once. Writes from the store then fail, while its
  // counts can still be read.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  EXPECT_FALSE(coins->useCoins(100, kWayProp));
  EXPECT_FALSE(coins->use(kHints, 1, kWayNone));
  EXPECT_FALSE(coins->add(kChange, 2, kWayIaa));
  EXPECT_FALSE(coins->addCoins(50));
  const std::vector<int> held = {300, 3, 3, 3, 0, 5, 3};
  // The answers must match the file: a count lowered in memory alone would come back after a
  // restart.
  EXPECT_EQ(allCounts(), held);
  EXPECT_TRUE(listener.told.empty());
  // The failed writes may report a database error, but no Coin_used, Coin_get or Prop_get for a
  // change that did not happen.
  for (const Event& e : analytics.events) EXPECT_EQ(e.name, "Db_error");
  EXPECT_TRUE(analytics.properties.empty());
  EXPECT_EQ(shakes, 0) << "enough coins were held";
  EXPECT_EQ(vibrations(), 0);
  EXPECT_EQ(Settings::getInt(Settings::kCoinTotalUsed, 0), 0);
  EXPECT_EQ(Settings::getInt(Settings::kHintTotalUsed, 0), 0);
  EXPECT_TRUE(engine::logcap::contains("[Coins] spend of 100 items of kind 0 not stored"));

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Reopening the store makes the counts come from the file instead of from anything kept in
  // memory.
  start();
  EXPECT_EQ(allCounts(), held) << "the file holds what the store answered";
  EXPECT_TRUE(coins->useCoins(100, kWayProp));
  CoinManager::setNotEnoughCoinsHandler(nullptr);
  coins->removeListener(&listener);
}

TEST_F(CoinManagerTest, ACountAndItsLifetimeCounterAreSpentTogether) {
  start();
  Settings::set(Settings::kHintTotalUsed, 4);  // counted before the store kept the counter
  // The counter's row is refused while the hint row itself could be written, so the spend fails as
  // a whole only if both share one transaction.
  refuseKey(Settings::kHintTotalUsed);
  EXPECT_FALSE(coins->use(kHints, 1, kWayNone));
  // Hints stay at 3 and no counter row exists, since the 4 lives in the settings alone so far.
  EXPECT_EQ(rowsOf("'hints_v2', 'hintTotalUsed'"), (std::vector<std::string>{"hints_v2|3"}));
  EXPECT_EQ(coins->getCount(kHints), 3);
  allowAll();

  ASSERT_TRUE(coins->use(kHints, 2, kWayNone));
  // The counter continues from the settings' 4, giving 4 + 2 = 6, and hints go from 3 to 1. The
  // counter sorts first because an uppercase T comes before a lowercase s.
  EXPECT_EQ(rowsOf("'hints_v2', 'hintTotalUsed'"), (std::vector<std::string>{"hintTotalUsed|6", "hints_v2|1"}));
  // Killed after the store took the spend, before the settings' copy was written.
  Settings::set(Settings::kHintTotalUsed, 4);
  harness->kill();
  start();
  // The store's 6 overrides the stale 4 in the settings at start.
  EXPECT_EQ(Settings::getInt(Settings::kHintTotalUsed, 0), 6);
  EXPECT_EQ(coins->getCount(kHints), 1);
  ASSERT_TRUE(coins->use(kHints, 1, kWayNone));
  EXPECT_EQ(Settings::getInt(Settings::kHintTotalUsed, 0), 7);
}

TEST_F(CoinManagerTest, SpendingMoreThanTheCountIsRefused) {
  start();
  Counter listener;
  coins->addListener(&listener);
  int shakes = 0;
  CoinManager::setNotEnoughCoinsHandler([&] { ++shakes; });

  EXPECT_FALSE(coins->use(kHints, 4, kWayNone));
  EXPECT_EQ(coins->getCount(kHints), 3);
  // Running short of a tool is refused quietly; the handler and the vibration belong to coins.
  EXPECT_EQ(shakes, 0);
  EXPECT_EQ(vibrations(), 0);

  coins->setInt(kHints, 0);
  EXPECT_FALSE(coins->use(kHints, 1, kWayNone));
  coins->setInt(kCoins, 299);
  EXPECT_FALSE(coins->useCoins(300, kWayProp));
  EXPECT_EQ(coins->getCoins(), 299);
  EXPECT_EQ(shakes, 1);
  EXPECT_EQ(vibrations(), 1);

  // The setting silences the vibration but not the handler, so shakes rises to 2 while vibrations
  // stay at 1.
  Settings::set(Settings::kVibrationOn, false);
  EXPECT_FALSE(coins->useCoins(300, kWayProp));
  EXPECT_EQ(shakes, 2);
  EXPECT_EQ(vibrations(), 1);

  // A negative spend would be a credit: refused.
  EXPECT_FALSE(coins->use(kChange, -5, kWayNone));
  EXPECT_EQ(coins->getCount(kChange), 3);

  // None of the refused spends leaves a trace, and the setInt() calls above are silent too.
  EXPECT_TRUE(listener.told.empty());
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_TRUE(analytics.properties.empty());
  EXPECT_EQ(Settings::getInt(Settings::kHintTotalUsed, 0), 0);
  EXPECT_EQ(Settings::getInt(Settings::kCoinTotalUsed, 0), 0);
  CoinManager::setNotEnoughCoinsHandler(nullptr);
  coins->removeListener(&listener);
}

TEST_F(CoinManagerTest, ASpendOfTheWholeCountIsReportedAndCountedForLife) {
  start();
  coins->setInt(kCoins, 300);
  Settings::set(Settings::kCoinTotalUsed, 50);
  Counter listener;
  coins->addListener(&listener);
  // Spending exactly what is held is allowed: 300 - 300 = 0. The event carries the amount as a
  // negative number, and the lifetime counter goes from 50 to 350.
  ASSERT_TRUE(coins->useCoins(300, kWayProp));
  EXPECT_EQ(coins->getCoins(), 0);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].name, "Coin_used");
  EXPECT_EQ(analytics.events[0].params, (json{{"way", "prop"}, {"type", "coin"}, {"amount", -300}}));
  EXPECT_EQ(analytics.property("coinCount"), "0");
  EXPECT_EQ(Settings::getInt(Settings::kCoinTotalUsed, 0), 350);
  EXPECT_EQ(analytics.property("lt_coin_use"), "350");
  EXPECT_EQ(listener.told, std::vector<VirtualItemType>{kCoins});
  coins->removeListener(&listener);
}

TEST_F(CoinManagerTest, ACreditAndASpendTellListenersOnceEach) {
  start();
  Counter a, b;
  coins->addListener(&a);
  coins->addListener(&b);

  // A tool credit sends Prop_get with the amount added, 3, while the user property carries the new
  // total, 3 + 3 = 6.
  coins->add(kChange, 3, kWayCoinBuy);
  EXPECT_EQ(coins->getCount(kChange), 6);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].name, "Prop_get");
  EXPECT_EQ(analytics.events[0].params, (json{{"way", "coin_buy"}, {"type", "change"}, {"amount", 3}}));
  EXPECT_EQ(analytics.property("changeCount"), "6");
  EXPECT_EQ(a.told, std::vector<VirtualItemType>{kChange});
  EXPECT_EQ(b.told, std::vector<VirtualItemType>{kChange});

  analytics.clear();
  ASSERT_TRUE(coins->use(kChange, 1, kWayNone));
  EXPECT_TRUE(analytics.events.empty());  // tool decreases send no event
  EXPECT_EQ(analytics.property("changeCount"), "5");
  EXPECT_EQ(analytics.property("lt_change_use"), "1");
  EXPECT_EQ(Settings::getInt(Settings::kChangeTotalUsed, 0), 1);
  EXPECT_EQ(a.told, (std::vector<VirtualItemType>{kChange, kChange}));
  EXPECT_EQ(b.told.size(), 2u);

  // A listener that leaves while being told: every listener still hears each change once.
  a.during = [&] { coins->removeListener(&a); };
  coins->add(kWand, 1, kWayIaa);
  coins->add(kWand, 1, kWayIaa);
  // The first listener had heard two changes and leaves during the third. The second hears both
  // wand credits, 2 + 2 = 4, so the removal must not make the loop skip it.
  EXPECT_EQ(a.told.size(), 3u);
  EXPECT_EQ(b.told.size(), 4u);
  coins->removeListener(&b);
}

TEST_F(CoinManagerTest, CoinsAlwaysReportAndOtherItemsNever) {
  start();
  Counter listener;
  coins->addListener(&listener);
  // Even a credit of 0 coins sends its event, its property and a notification.
  coins->add(kCoins, 0, kWayFree);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].name, "Coin_get");
  EXPECT_EQ(analytics.events[0].params, (json{{"way", "free"}, {"type", "coin"}, {"amount", 0}}));
  EXPECT_EQ(analytics.property("coinCount"), "0");

  analytics.clear();
  // Jigsaw pieces and IQ times are counted and told to listeners, but analytics hear nothing of
  // them.
  coins->add(kJigsaw, 1, kWayNone);
  coins->add(kIqTimes, 2, kWayNone);
  EXPECT_EQ(coins->getCount(kJigsaw), 1);
  EXPECT_EQ(coins->getCount(kIqTimes), 7);
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_TRUE(analytics.properties.empty());
  EXPECT_EQ(listener.told, (std::vector<VirtualItemType>{kCoins, kJigsaw, kIqTimes}));

  // The ways by name.
  const std::pair<EventWay, const char*> ways[] = {{kWayNone, ""}, {kWayIaa, "iaa"}, {kWayRevive, "revive"}};
  for (const auto& [way, name] : ways) {
    analytics.clear();
    coins->add(kCoins, 5, way);
    // at(0) throws when no event was sent, so the test fails there instead of reading past the
    // end.
    EXPECT_EQ(analytics.events.at(0).params.at("way"), name);
  }

  // Direct writes tell nobody and report nothing.
  analytics.clear();
  listener.told.clear();
  coins->setInt(kCoins, 90);
  coins->clearJigsaw();
  coins->resetIqTimes();
  coins->setInt("custom", 4);
  EXPECT_EQ(coins->getInt("custom"), 4);
  EXPECT_EQ(coins->getCount(kJigsaw), 0);
  EXPECT_EQ(coins->getCount(kIqTimes), 5);
  EXPECT_TRUE(listener.told.empty());
  EXPECT_TRUE(analytics.events.empty());
  coins->removeListener(&listener);
}

TEST_F(CoinManagerTest, ClearDataEmptiesTheWholeStoreAndSeedsAgain) {
  start();
  coins->setInt("other", 5);
  coins->addCoins(70);
  coins->clearData();
  // Keys that are not item counts go too, and the seeding follows within the same call, without a
  // restart.
  EXPECT_FALSE(store->isExist("other"));
  EXPECT_EQ(allCounts(), (std::vector<int>{0, 3, 3, 3, 0, 5, 3}));
  EXPECT_TRUE(CoinManager::isTool(kWand));
  EXPECT_FALSE(CoinManager::isTool(kJigsaw));
  EXPECT_FALSE(CoinManager::isTool(kCoins));
}

TEST_F(CoinManagerTest, TheRandomToolFavoursWhatThePlayerHoldsMostOf) {
  start();
  struct Case {
    int change, refresh, hints;
    // The expected shares follow the ranking of the counts: 0.2, 0.3 and 0.5 when all differ, 0.3,
    // 0.3 and 0.4 with one leader, 0.4, 0.4 and 0.2 with two. A tool the player has none of can
    // still be drawn.
    std::map<VirtualItemType, double> share;
  };
  const Case cases[] = {
      {5, 5, 5, {{kChange, 1 / 3.0}, {kRefresh, 1 / 3.0}, {kHints, 1 / 3.0}}},
      {0, 2, 9, {{kChange, 0.2}, {kRefresh, 0.3}, {kHints, 0.5}}},
      {1, 1, 4, {{kChange, 0.3}, {kRefresh, 0.3}, {kHints, 0.4}}},
      {7, 7, 2, {{kChange, 0.4}, {kRefresh, 0.4}, {kHints, 0.2}}},
  };
  // With 4000 draws the standard deviation of a share is at most about 0.008, so the tolerance of
  // 0.035 is over four deviations wide and chance failures are rare.
  const int draws = 4000;
  for (const Case& c : cases) {
    coins->setInt(kChange, c.change);
    coins->setInt(kRefresh, c.refresh);
    coins->setInt(kHints, c.hints);
    std::map<VirtualItemType, int> hits;
    for (int i = 0; i < draws; ++i) ++hits[coins->fakeRandomTool()];
    EXPECT_EQ(hits.count(kWand), 0u);
    for (const auto& [tool, share] : c.share)
      EXPECT_NEAR(hits[tool] / double(draws), share, 0.035) << c.change << "/" << c.refresh << "/" << c.hints;
  }

  // A reward is either 75 coins alone or 50 coins followed by one tool. Both forms have to turn up
  // within the 50 draws.
  bool single = false, pair = false;
  for (int i = 0; i < 50; ++i) {
    const std::vector<RewardItem> reward = coins->randomRewards();
    ASSERT_FALSE(reward.empty());
    EXPECT_EQ(reward[0].type, kCoins);
    EXPECT_EQ(reward[0].dur, -1);
    if (reward.size() == 1) {
      single = true;
      EXPECT_EQ(reward[0].count, 75);
    } else {
      pair = true;
      EXPECT_EQ(reward[0].count, 50);
      EXPECT_TRUE(CoinManager::isTool(reward[1].type));
      EXPECT_EQ(reward[1].count, 1);
    }
  }
  EXPECT_TRUE(single && pair);
}

TEST(RewardItemJson, ReadsEachUsableFieldAndKeepsTheRest) {
  struct Case {
    const char* text;
    int type, count, dur;
  };
  // A field that cannot be used leaves the item's earlier value. Fractions are cut, 6.7 to 6, and
  // booleans count as 1 or 0 for count and dur but not for type. 4294967296 is 2^32, which would
  // wrap to 0, the coins, if it were narrowed unchecked.
  const Case cases[] = {
      {R"({"type": 2, "count": 3, "dur": 60})", 2, 3, 60},
      {R"({"type": 6.7, "count": true, "dur": false})", 6, 1, 0},
      {R"({"type": true, "count": "3", "dur": null})", 9, 8, 7},
      {R"({"count": 1e30, "dur": -4})", 9, 8, -4},
      {R"({"type": 4294967296})", 9, 8, 7},
      {R"([1, 2, 3])", 9, 8, 7},
      {R"("coins")", 9, 8, 7},
  };
  for (const Case& c : cases) {
    // Three different starting values, with 9 outside the item kinds, show which fields were left
    // alone.
    RewardItem item{static_cast<VirtualItemType>(9), 8, 7};
    from_json(json::parse(c.text), item);
    EXPECT_EQ(item.type, c.type) << c.text;
    EXPECT_EQ(item.count, c.count) << c.text;
    EXPECT_EQ(item.dur, c.dur) << c.text;
  }
  EXPECT_EQ(json(RewardItem{kWand, 2, -1}), (json{{"type", 6}, {"count", 2}, {"dur", -1}}));
  EXPECT_EQ(json(RewardItem{kWand, 2, -1}).get<RewardItem>().type, kWand);
}

}  // namespace
