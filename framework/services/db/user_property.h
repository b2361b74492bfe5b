#pragma once
// The player's durable named values: integers (item counts and counters), texts, and
// time-limited counts. One SQLite file, "properties.db", with one table; every row is mirrored
// in memory when the store opens, and every change is written through at once. Every setter
// answers whether the table took the change; when it did not, the mirror keeps what the table
// holds.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/services/db/base_db_helper.h"

namespace zorva {

// One time-limited count: `c` items that expire at `t` (seconds since the epoch); t = -1 never
// expires. JSON form {"c": c, "t": t}.
struct TimeLimitedValue {
  int c = 0;
  int t = -1;
  bool operator==(const TimeLimitedValue&) const = default;
};

nlohmann::json toJson(const TimeLimitedValue& value);
// Takes each key only when present and an integer in range; otherwise the default stays.
TimeLimitedValue timeLimitedValueFromJson(const nlohmann::json& json);

// The table side of the store. A row whose string_value is NULL holds an integer; any other
// row holds a text.
class UserPropertyDB : public BaseDbHelper {
 public:
  UserPropertyDB();
  ~UserPropertyDB() override;

  void loadProperties();
  bool isKeyExist(const std::string& key);
  int getIntValue(const std::string& key);
  bool addIntValue(const std::string& key, int delta);
  bool setIntValue(const std::string& key, int value);
  // The key's text in the table, empty without a row or for an integer row.
  std::string queryString(const std::string& key);
  std::string getStringValue(const std::string& key);
  bool setStringValue(const std::string& key, const std::string& value);
  bool updateIntValues(const std::map<std::string, int>& values);
  bool updateStringValues(const std::map<std::string, std::string>& values);
  bool isEmpty();
  bool clearData();
  // A transaction (BaseDbHelper::transaction) whose rollback also takes back what the writes
  // did to the mirror.
  bool writeTogether(const std::function<bool()>& writes);
  // Null before the first value, then an object key -> integer or text.
  const nlohmann::json& getAll() const { return mirror_; }

 protected:
  void createTables() override;
  void updateTables(int version) override;

 private:
  enum class Probe { Failed, Absent, Present };
  Probe probe(const std::string& key);
  bool mirrorHas(const std::string& key) const;

  nlohmann::json mirror_;
};

class UserProperty {
 public:
  // The process-wide store, opened and loaded on first use.
  static UserProperty* shared();

  // A store of its own over "properties.db" in the database folder.
  UserProperty();
  UserProperty(const UserProperty&) = delete;
  UserProperty& operator=(const UserProperty&) = delete;

  int getInt(const std::string& key);
  bool getBool(const std::string& key);
  // Each setter answers whether the change was stored.
  bool set(const std::string& key, int value);
  bool set(const std::string& key, bool value);
  bool add(const std::string& key, int delta);
  std::string getString(const std::string& key);
  bool set(const std::string& key, const std::string& value);
  // A literal would otherwise be stored as a flag through pointer-to-bool.
  bool set(const std::string& key, const char* value) { return set(key, std::string(value ? value : "")); }
  bool isExist(const std::string& key);
  bool isEmpty();
  bool clearData();
  const nlohmann::json& getAll() const;

  // Runs the writes (calls of this store's setters that answer false on a failure) so that all of
  // them are stored or none: false, with table and mirror as before, when one of them or the
  // commit failed. Calls nest: inner ones join the outermost.
  bool writeTogether(const std::function<bool()>& writes);

  // True when the key was present already or the value was stored.
  bool initValueIfNotExist(const std::string& key, int value);
  bool initValueIfNotExist(const std::string& key, const std::string& value);
  bool initValueIfNotExist(const std::string& key, int count, int expiry);
  bool initValueIfNotExist(const std::string& key, const std::vector<TimeLimitedValue>& values);

  // The entries that have not expired, in stored order.
  std::vector<TimeLimitedValue> getTimeLimitedProperty(const std::string& key);
  int getTimeLimitedValue(const std::string& key, int expiry);
  TimeLimitedValue getFirstTimeLimitedValue(const std::string& key);
  int getTimeLimitedTotalCount(const std::string& key);
  // Sets the entry of one expiry time; a zero count removes a timed entry. Timed entries stay in
  // ascending order ahead of those that never expire.
  bool set(const std::string& key, int count, int expiry);
  bool set(const std::string& key, const std::vector<TimeLimitedValue>& values);
  bool addTimeLimitedProperty(const std::string& key, int delta, int expiry);

  // A batch is written as one transaction: every value or none.
  bool updateProperties(const std::map<std::string, int>& values);
  bool updateProperties(const std::map<std::string, std::string>& values);

 private:
  std::unique_ptr<UserPropertyDB> db_;
};

}  // namespace zorva
