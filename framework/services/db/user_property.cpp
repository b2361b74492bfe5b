#include "framework/services/db/user_property.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "platform/stats.h"

using nlohmann::json;

namespace zorva {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS properties (key TEXT NOT NULL,int_value INTEGER,string_value TEXT,PRIMARY KEY(key));";

// Integer values never wrap: an addition stops at the ends of the int range, in the table and in
// the mirror alike.
constexpr const char* kAddInt =
    "UPDATE properties SET int_value=MAX(-2147483648,MIN(2147483647,int_value+?)) WHERE key=?";

int saturatedSum(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

bool readInt32(const json& value, int& out) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto u = value.get<unsigned long long>();
      if (u > static_cast<unsigned long long>(INT_MAX)) return false;
      out = static_cast<int>(u);
      return true;
    }
    const auto i = value.get<long long>();
    if (i < INT_MIN || i > INT_MAX) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d) || d < INT_MIN || d > INT_MAX) return false;
    out = static_cast<int>(d);
    return true;
  }
  return false;
}

}  // namespace

json toJson(const TimeLimitedValue& value) { return json{{"c", value.c}, {"t", value.t}}; }

TimeLimitedValue timeLimitedValueFromJson(const json& j) {
  TimeLimitedValue v;
  if (!j.is_object()) return v;
  if (auto it = j.find("c"); it != j.end()) readInt32(*it, v.c);
  if (auto it = j.find("t"); it != j.end()) readInt32(*it, v.t);
  return v;
}

// ---- UserPropertyDB

UserPropertyDB::UserPropertyDB() : BaseDbHelper(1) {
  open("properties.db");
  loadProperties();
}

UserPropertyDB::~UserPropertyDB() = default;

void UserPropertyDB::createTables() { execSql(std::string(kCreateTable)); }

void UserPropertyDB::updateTables(int) {}

void UserPropertyDB::loadProperties() {
  auto cursor = query(std::string("SELECT key, int_value, string_value FROM properties"));
  while (cursor->next()) {
    const std::string key = cursor->getString(0);
    if (cursor->isNullText(2))
      mirror_[key] = cursor->getInt(1);
    else
      mirror_[key] = cursor->getString(2);
  }
}

bool UserPropertyDB::mirrorHas(const std::string& key) const { return mirror_.is_object() && mirror_.contains(key); }

UserPropertyDB::Probe UserPropertyDB::probe(const std::string& key) {
  auto cursor = query(std::string("SELECT * FROM properties WHERE key=?"), key);
  if (!cursor->isValid()) return Probe::Failed;
  return cursor->next() ? Probe::Present : Probe::Absent;
}

bool UserPropertyDB::isKeyExist(const std::string& key) {
  auto cursor = query(std::string("SELECT COUNT(*) FROM properties WHERE key=?"), key);
  // A count always yields a row; without one the query failed, and a key that cannot be looked
  // up counts as present so that nothing is written over it.
  if (!cursor->next()) return true;
  return cursor->getInt(0) > 0;
}

int UserPropertyDB::getIntValue(const std::string& key) {
  if (mirrorHas(key)) {
    const json& value = mirror_[key];
    // A text property has no integer value.
    return value.is_number_integer() ? value.get<int>() : 0;
  }
  auto cursor = query(std::string("SELECT int_value FROM properties WHERE key=?"), key);
  if (!cursor->next() || cursor->isNullText(0)) return 0;
  const int value = cursor->getInt(0);
  mirror_[key] = value;
  return value;
}

bool UserPropertyDB::setIntValue(const std::string& key, int value) {
  switch (probe(key)) {
    case Probe::Failed:
      return false;
    case Probe::Present: {
      // A row that holds a text stays a text property; the mirror follows only integer rows.
      const bool ok = execSql(std::string("UPDATE properties SET int_value=? WHERE key=?"), value, key);
      if (ok && mirrorHas(key) && mirror_[key].is_number_integer()) mirror_[key] = value;
      return ok;
    }
    case Probe::Absent: {
      const bool ok = execSql(std::string("INSERT INTO properties (key, int_value) VALUES(?,?)"), key, value);
      if (ok) mirror_[key] = value;
      return ok;
    }
  }
  return false;
}

bool UserPropertyDB::addIntValue(const std::string& key, int delta) {
  switch (probe(key)) {
    case Probe::Failed:
      return false;
    case Probe::Present: {
      const bool ok = execSql(std::string(kAddInt), delta, key);
      if (ok && mirrorHas(key) && mirror_[key].is_number_integer())
        mirror_[key] = saturatedSum(mirror_[key].get<int>(), delta);
      return ok;
    }
    case Probe::Absent: {
      const bool ok = execSql(std::string("INSERT INTO properties (key, int_value) VALUES(?,?)"), key, delta);
      if (ok) mirror_[key] = delta;
      return ok;
    }
  }
  return false;
}

std::string UserPropertyDB::queryString(const std::string& key) {
  auto cursor = query(std::string("SELECT string_value FROM properties WHERE key=?"), key);
  if (!cursor->next()) return {};
  return cursor->getString(0);
}

std::string UserPropertyDB::getStringValue(const std::string& key) {
  if (!mirrorHas(key)) {
    auto cursor = query(std::string("SELECT string_value FROM properties WHERE key=?"), key);
    // Only a text row is mirrored: the mirror never claims a row the table lacks, and an
    // integer row is not hidden behind an empty text.
    if (!cursor->next() || cursor->isNullText(0)) return {};
    mirror_[key] = cursor->getString(0);
  }
  const json& value = mirror_[key];
  return value.is_string() ? value.get<std::string>() : std::string();
}

bool UserPropertyDB::setStringValue(const std::string& key, const std::string& value) {
  bool ok = false;
  switch (probe(key)) {
    case Probe::Failed:
      return false;
    case Probe::Present:
      ok = execSql(std::string("UPDATE properties SET string_value=? WHERE key=?"), value, key);
      break;
    case Probe::Absent:
      ok = execSql(std::string("INSERT INTO properties (key, string_value) VALUES(?,?)"), key, value);
      break;
  }
  if (ok) mirror_[key] = value;
  return ok;
}

namespace {

// Writes a batch: the keys the mirror does not hold with one multi-row INSERT, the others with
// one UPDATE that picks each row's value by its key. Keys and values are bound.
template <class T>
bool writeBatch(UserPropertyDB& db, json& mirror, const std::map<std::string, T>& values, const char* column,
                bool (*known)(const json&, const std::string&)) {
  std::vector<std::pair<std::string, T>> fresh, present;
  for (const auto& entry : values) (known(mirror, entry.first) ? present : fresh).push_back(entry);

  if (!fresh.empty()) {
    std::string sql = std::string("INSERT INTO properties (key, ") + column + ") VALUES ";
    std::vector<SqlArg> args;
    for (size_t i = 0; i < fresh.size(); ++i) {
      sql += i ? ",(?,?)" : "(?,?)";
      args.emplace_back(fresh[i].first);
      args.emplace_back(fresh[i].second);
    }
    if (!db.execSqlList(sql, args)) return false;
    for (const auto& [key, value] : fresh) mirror[key] = value;
  }
  if (!present.empty()) {
    std::string sql = std::string("UPDATE properties SET ") + column + "=CASE key";
    std::vector<SqlArg> args;
    for (const auto& [key, value] : present) {
      sql += " WHEN ? THEN ?";
      args.emplace_back(key);
      args.emplace_back(value);
    }
    sql += " END WHERE key IN (" + BaseDbHelper::placeholders(present.size()) + ")";
    for (const auto& entry : present) args.emplace_back(entry.first);
    if (!db.execSqlList(sql, args)) return false;
    for (const auto& [key, value] : present) mirror[key] = value;
  }
  return true;
}

bool mirrorHolds(const json& mirror, const std::string& key) { return mirror.is_object() && mirror.contains(key); }

}  // namespace

bool UserPropertyDB::updateIntValues(const std::map<std::string, int>& values) {
  if (values.empty()) return true;
  return writeTogether([&] { return writeBatch(*this, mirror_, values, "int_value", &mirrorHolds); });
}

bool UserPropertyDB::updateStringValues(const std::map<std::string, std::string>& values) {
  if (values.empty()) return true;
  return writeTogether([&] { return writeBatch(*this, mirror_, values, "string_value", &mirrorHolds); });
}

bool UserPropertyDB::isEmpty() {
  auto cursor = query(std::string("SELECT COUNT(*) FROM properties"));
  if (!cursor->next()) {
    Stats::onEvent("Prop_db_check_error");
    return false;
  }
  return cursor->getInt(0) == 0;
}

bool UserPropertyDB::clearData() {
  const bool ok = execSql(std::string("DELETE FROM properties"));
  mirror_ = json();
  // The rows are still there when the delete failed; the mirror keeps showing them.
  if (!ok) loadProperties();
  return ok;
}

bool UserPropertyDB::writeTogether(const std::function<bool()>& writes) {
  // Only the outermost call takes the mirror back: an inner one's writes stay until the outer
  // one knows whether they are committed.
  if (inTransaction()) return writes();
  json before = mirror_;
  if (transaction(writes)) return true;
  mirror_ = std::move(before);
  return false;
}

// ---- UserProperty

UserProperty* UserProperty::shared() {
  static UserProperty store;
  return &store;
}

UserProperty::UserProperty() : db_(std::make_unique<UserPropertyDB>()) {}

int UserProperty::getInt(const std::string& key) { return db_->getIntValue(key); }
bool UserProperty::getBool(const std::string& key) { return db_->getIntValue(key) == 1; }
bool UserProperty::set(const std::string& key, int value) { return db_->setIntValue(key, value); }
bool UserProperty::set(const std::string& key, bool value) { return db_->setIntValue(key, value ? 1 : 0); }
bool UserProperty::add(const std::string& key, int delta) { return db_->addIntValue(key, delta); }
std::string UserProperty::getString(const std::string& key) { return db_->getStringValue(key); }
bool UserProperty::set(const std::string& key, const std::string& value) { return db_->setStringValue(key, value); }
bool UserProperty::isExist(const std::string& key) { return db_->isKeyExist(key); }
bool UserProperty::isEmpty() { return db_->isEmpty(); }
bool UserProperty::clearData() { return db_->clearData(); }
const json& UserProperty::getAll() const { return db_->getAll(); }
bool UserProperty::writeTogether(const std::function<bool()>& writes) { return db_->writeTogether(writes); }

bool UserProperty::initValueIfNotExist(const std::string& key, int value) {
  return isExist(key) || set(key, value);
}
bool UserProperty::initValueIfNotExist(const std::string& key, const std::string& value) {
  return isExist(key) || set(key, value);
}
bool UserProperty::initValueIfNotExist(const std::string& key, int count, int expiry) {
  return isExist(key) || set(key, count, expiry);
}
bool UserProperty::initValueIfNotExist(const std::string& key, const std::vector<TimeLimitedValue>& values) {
  return isExist(key) || set(key, values);
}

std::vector<TimeLimitedValue> UserProperty::getTimeLimitedProperty(const std::string& key) {
  std::vector<TimeLimitedValue> live;
  const std::string text = getString(key);
  if (text.empty()) return live;
  const json list = json::parse(text, nullptr, false);
  if (list.is_discarded()) {
    engine::log("Invalid json: %s", text.c_str());
    return live;
  }
  if (!list.is_array()) return live;
  const int64_t now = engine::clock::wallSeconds();
  for (const auto& entry : list) {
    const TimeLimitedValue v = timeLimitedValueFromJson(entry);
    if (v.t != -1 && v.t < now) continue;
    live.push_back(v);
  }
  return live;
}

int UserProperty::getTimeLimitedValue(const std::string& key, int expiry) {
  for (const auto& v : getTimeLimitedProperty(key))
    if (v.t == expiry) return v.c;
  return 0;
}

TimeLimitedValue UserProperty::getFirstTimeLimitedValue(const std::string& key) {
  const auto live = getTimeLimitedProperty(key);
  return live.empty() ? TimeLimitedValue{0, -1} : live.front();
}

int UserProperty::getTimeLimitedTotalCount(const std::string& key) {
  int total = 0;
  for (const auto& v : getTimeLimitedProperty(key)) total = saturatedSum(total, v.c);
  return total;
}

bool UserProperty::set(const std::string& key, int count, int expiry) {
  auto list = getTimeLimitedProperty(key);
  auto same = std::find_if(list.begin(), list.end(), [&](const TimeLimitedValue& v) { return v.t == expiry; });
  if (same != list.end()) {
    if (count != 0 || expiry < 1)
      same->c = count;
    else
      list.erase(same);
  } else {
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const TimeLimitedValue& v) { return v.t < 1 || (expiry > 0 && v.t > expiry); });
    list.insert(at, TimeLimitedValue{count, expiry});
  }
  return set(key, list);
}

bool UserProperty::set(const std::string& key, const std::vector<TimeLimitedValue>& values) {
  json list = json::array();
  for (const auto& v : values) list.push_back(toJson(v));
  return set(key, list.dump());
}

bool UserProperty::addTimeLimitedProperty(const std::string& key, int delta, int expiry) {
  return set(key, saturatedSum(getTimeLimitedValue(key, expiry), delta), expiry);
}

bool UserProperty::updateProperties(const std::map<std::string, int>& values) {
  return db_->updateIntValues(values);
}

bool UserProperty::updateProperties(const std::map<std::string, std::string>& values) {
  return db_->updateStringValues(values);
}

}  // namespace zorva
