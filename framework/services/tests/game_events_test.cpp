// The timed-event layer: per-event values kept across restarts in "event_states", the start and
// end times read from a package's configuration, and the active event following its package.
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/concurrency/task_pool.h"
#include "framework/services/events/event_assets.h"
#include "framework/services/events/game_events.h"
#include "framework/services/util/documents.h"
#include "framework/services/tests/harness_support.h"

namespace {

using nlohmann::json;
using zorva::BaseEventStore;
using zorva::BaseGameEvent;
using zorva::EventAsset;
using zorva::EventAssetManager;

class TestStore;

class TestEvent : public BaseGameEvent {
 public:
  TestEvent(EventAsset* asset, TestStore* store) : BaseGameEvent(asset), store_(store) {}
  BaseEventStore* getStore() const override;

 private:
  TestStore* store_;
};

class TestStore : public BaseEventStore {
 public:
  BaseGameEvent* makeEvent(EventAsset* asset) override {
    ++made;
    return new TestEvent(asset, this);
  }
  void clear() { clearStates(); }
  int made = 0;
};

BaseEventStore* TestEvent::getStore() const { return store_; }

class GameEventsTest : public svc_test::HarnessTest {
 protected:
  // Ready packages with their configurations, in the index the shared manager reads when a test
  // first uses it (nothing is downloaded). An empty configuration leaves the file out.
  static void readyPackages(const std::vector<std::pair<int, std::string>>& packages) {
    json list = json::array();
    for (const auto& [id, config] : packages) {
      EventAsset probe;
      probe.id = id;
      std::filesystem::create_directories(probe.getPath(""));
      if (!config.empty()) std::ofstream(probe.getPath("config.json")) << config;
      list.push_back({{"id", id}, {"name", ""}, {"resource", "https://packages.example/" + std::to_string(id)}, {"st", 3}});
    }
    std::filesystem::create_directories(EventAssetManager::cacheFolder());
    std::ofstream(EventAssetManager::cacheFolder() + "/assets.json", std::ios::binary)
        << svc_test::msgpack(json{{"assets", list}});
  }
  static EventAssetManager* manager() { return EventAssetManager::shared(); }

  json statesFile() {
    engine::TaskPool::getInstance()->waitIdle();
    const engine::Data d = h().files().readData(BaseEventStore::statesPath());
    return zorva::parseMsgPack(d.bytes(), d.size());
  }
};

TEST_F(GameEventsTest, ValuesAreKeptAcrossARestartWithANilEntryForAnEventOnlyRead) {
  readyPackages({{12, "{}"}, {13, "{}"}});
  EventAsset* first = manager()->findAssetById(12);
  EventAsset* second = manager()->findAssetById(13);
  {
    TestStore store;
    TestEvent a(first, &store), b(second, &store);
    EXPECT_EQ(a.getState(), BaseGameEvent::kNotStarted);
    EXPECT_EQ(a.getFinishCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(BaseEventStore::statesPath())) << "reading writes nothing";
    b.setState(BaseGameEvent::kOngoing);
    b.setFinishCount(3);
    EXPECT_EQ(statesFile(), json({{"12", nullptr}, {"13", {{"st", 1}, {"fc", 3}}}}));
  }
  TestStore after;
  TestEvent b(second, &after);
  EXPECT_EQ(b.getState(), BaseGameEvent::kOngoing);
  EXPECT_EQ(b.getFinishCount(), 3);
  after.clear();
  EXPECT_EQ(b.getState(), BaseGameEvent::kNotStarted);
  EXPECT_EQ(statesFile(), json::object());
}

TEST_F(GameEventsTest, AnUnreadableStatesFileIsSetAsideAndStartsEmpty) {
  std::ofstream(BaseEventStore::statesPath(), std::ios::binary) << std::string("\xc1\xc1", 2);
  readyPackages({{1, "{}"}});
  TestStore store;
  TestEvent e(manager()->findAssetById(1), &store);
  EXPECT_EQ(e.getState(), BaseGameEvent::kNotStarted);
  EXPECT_TRUE(std::filesystem::exists(BaseEventStore::statesPath() + ".bad"));
}

TEST_F(GameEventsTest, StartAndEndAreLocalTimesToTheMinute) {
  std::tm expected{};
  expected.tm_year = 124;
  expected.tm_mon = 2;
  expected.tm_mday = 1;
  expected.tm_hour = 9;
  expected.tm_min = 30;
  const time_t nineThirty = std::mktime(&expected);
  const std::pair<std::string, time_t> cases[] = {
      {R"({"start": "2024-03-01 09:30"})", nineThirty},
      {R"({"start": "2024-03-01 09:30:45"})", nineThirty},
      {R"({"start": ""})", 0},
      {R"({"start": "tomorrow"})", 0},
      {R"({"start": 1709285400})", 0},
      {R"({})", 0},
      {"not json", 0},
  };
  std::vector<std::pair<int, std::string>> packages;
  for (const auto& c : cases) packages.push_back({100 + static_cast<int>(packages.size()), c.first});
  packages.push_back({99, ""});  // no configuration file
  readyPackages(packages);
  TestStore store;
  for (size_t i = 0; i < std::size(cases); ++i) {
    TestEvent e(manager()->findAssetById(100 + static_cast<int>(i)), &store);
    EXPECT_EQ(e.getStartTime(), cases[i].second) << cases[i].first;
  }
  TestEvent missing(manager()->findAssetById(99), &store);
  EXPECT_TRUE(missing.getConfig().is_null());
  EXPECT_EQ(missing.getEndTime(), 0);
}

TEST_F(GameEventsTest, TheActiveEventFollowsItsPackage) {
  readyPackages({{1, "{}"}, {2, "{}"}});
  EventAsset* first = manager()->findAssetById(1);
  TestStore store;
  BaseGameEvent* active = store.getActiveEvent();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->getId(), 1);
  EXPECT_EQ(store.getActiveEvent(), active) << "made once per package";
  EXPECT_EQ(store.made, 1);

  manager()->removeAsset(first);  // the server disabled it
  ASSERT_NE(store.getActiveEvent(), nullptr);
  EXPECT_EQ(store.getActiveEvent()->getId(), 2);

  BaseGameEvent* second = store.getActiveEvent();
  store.removeEvent(second);
  EXPECT_EQ(store.getActiveEvent(), nullptr);
  EXPECT_EQ(statesFile()["2"]["st"], 2);
  EXPECT_EQ(manager()->findAssetById(2), nullptr);
}

}  // namespace
