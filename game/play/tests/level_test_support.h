#pragma once
// The fixture of the level and progress tests: a harness with a fresh writable folder that also
// holds the progress database, the shipped worlds or the generator's damaged level files as the
// asset folder, the neighbours' double, a quiet captured log and recorded analytics.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/launch/game_hooks.h"
#include "engine/base/log.h"
#include "engine/test/harness.h"
#include "engine/test/source_dir.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/i18n/localization.h"
#include "engine/test/java_env.h"
#include "game/play/tests/linked_services_double.h"
#include "game/play/world_data.h"
#include "game/progression/virtual_item.h"
#include "levelgen.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"

namespace level_test {

struct Event {
  std::string name;
  nlohmann::json params;  // null without parameters
};

class Analytics : public StatsSink {
 public:
  Analytics() { Stats::setSink(this); }
  ~Analytics() override { Stats::setSink(nullptr); }

  std::vector<Event> events;
  std::vector<std::pair<std::string, std::string>> properties;

  std::vector<Event> named(const std::string& name) const {
    std::vector<Event> out;
    for (const auto& e : events)
      if (e.name == name) out.push_back(e);
    return out;
  }
  bool has(const std::string& name) const { return !named(name).empty(); }
  void clear() {
    events.clear();
    properties.clear();
  }

  void platformEvent(const std::string& name, const nlohmann::json* params) override {
    events.push_back({name, params ? *params : nlohmann::json()});
  }
  void platformUserProperty(const std::string& name, const std::string& value) override {
    properties.emplace_back(name, value);
  }
  void ownServiceEvent(const std::string&, const nlohmann::json*) override {}
  void ownServiceAppLaunch() override {}
  void ownServiceEnterBackground() override {}
  void ownServiceEnterForeground() override {}
  void attributionEvent(const std::string&) override {}
};

// The puzzle of that global index over the loaded worlds; null past the last.
inline Puzzle* puzzleAt(int globalIndex) {
  int i = globalIndex;
  for (WorldData* w : WorldManager::shared()->getWorlds()) {
    const int n = static_cast<int>(w->getPuzzles().size());
    if (i < n) return w->getPuzzles().at(static_cast<size_t>(i));
    i -= n;
  }
  return nullptr;
}

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installGameHooks();
    engine::logcap::setEcho(false);
    engine::logcap::clear();
    java.install();
    zorva::resetLocalization();
    zorva::BaseDbHelper::setFolder(h.writableDir());
  }
  void TearDown() override {
    java.expectClean();
    engine::logcap::setEcho(true);
  }

  // The worlds in the repository's assets.
  void useShippedWorlds() { h.files().setSearchPaths({engine::test::assetsDir()}); }
  // One set of the generator's damaged level files ("faults", "nofolders", "empty", "fourworlds").
  void useFixture(const std::string& set) {
    const std::string root = h.writablePath("fixtures");
    for (const levelgen::OutFile& f : levelgen::faultFixtures()) {
      std::string error;
      ASSERT_TRUE(levelgen::writeFile(root, f, error)) << error;
    }
    h.files().setSearchPaths({root + "/" + set + "/"});
  }

  linked_double::State& services() { return linked_double::state(); }

  engine::test::Harness h;
  engine::test::JavaEnv java;
  Analytics analytics;
};

}  // namespace level_test
