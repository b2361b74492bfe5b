#pragma once
// Shared pieces of the services tests: a temporary folder for real database files, a sink that
// records analytics events, a raw look at a database file through its own connection, and local
// times for the day rules.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "framework/services/db/base_db_helper.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"

namespace svc_test {

// Seconds since the epoch of a local date and time, so day rules can be tested in any time zone.
inline int64_t localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tm_services_XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

struct Event {
  std::string name;
  nlohmann::json params;  // null for a parameterless event
};

class EventRecorder : public StatsSink {
 public:
  EventRecorder() { Stats::setSink(this); }
  ~EventRecorder() override { Stats::setSink(nullptr); }

  std::vector<Event> events;
  std::vector<Event> named(const std::string& name) const {
    std::vector<Event> out;
    for (const auto& e : events)
      if (e.name == name) out.push_back(e);
    return out;
  }

  void platformEvent(const std::string& name, const nlohmann::json* params) override {
    events.push_back({name, params ? *params : nlohmann::json()});
  }
  void platformUserProperty(const std::string&, const std::string&) override {}
  void ownServiceEvent(const std::string&, const nlohmann::json*) override {}
  void ownServiceAppLaunch() override {}
  void ownServiceEnterBackground() override {}
  void ownServiceEnterForeground() override {}
  void attributionEvent(const std::string&) override {}
};

// Runs SQL on the file through a connection of its own; answers every row as "a|b|c", NULL
// written as NULL. An error answers one row "error: message".
inline std::vector<std::string> rawQuery(const std::string& path, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    rows.push_back("error: open");
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
    sqlite3_close(db);
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      if (c) row += "|";
      const unsigned char* text = sqlite3_column_text(stmt, c);
      row += text ? reinterpret_cast<const char*>(text) : "NULL";
    }
    rows.push_back(row);
  }
  if (rc != SQLITE_DONE) rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixture of every database test: a fresh folder set as the database folder, events
// recorded, the log captured quietly.
class DbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    zorva::BaseDbHelper::setFolder(folder.path());
    engine::logcap::setEcho(false);
    engine::logcap::clear();
  }
  void TearDown() override { engine::logcap::setEcho(true); }

  std::vector<Event> dbErrors() const { return recorder.named("Db_error"); }

  TempFolder folder;
  EventRecorder recorder;
};

}  // namespace svc_test
