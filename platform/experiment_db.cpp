#include "platform/experiment_db.h"

#include <set>

#include "engine/base/log.h"
#include "framework/services/db/data_ref.h"
#include "framework/services/util/documents.h"
#include "platform/ab_testing_manager.h"

using nlohmann::json;

namespace {

bool asPairValue(const json& v, int& out) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<json::number_unsigned_t>();
    if (u > static_cast<json::number_unsigned_t>(INT32_MAX)) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<json::number_integer_t>();
    if (i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int>(i);
    return true;
  }
  return false;
}

}  // namespace

std::vector<unsigned char> encodeConf(const std::map<int, int>& conf) {
  json pairs = json::array();
  for (const auto& [level, puzzle] : conf) pairs.push_back(json::array({level, puzzle}));
  return json::to_msgpack(pairs);
}

bool decodeConf(const void* bytes, size_t size, std::map<int, int>& conf) {
  conf.clear();
  json doc;
  if (!zorva::decodeMsgPack(static_cast<const uint8_t*>(bytes), size, doc) || !doc.is_array()) return false;
  std::map<int, int> out;
  for (const auto& pair : doc) {
    int level = 0;
    int puzzle = 0;
    if (!pair.is_array() || pair.size() != 2 || !asPairValue(pair[0], level) || !asPairValue(pair[1], puzzle))
      return false;
    out[level] = puzzle;
  }
  conf = std::move(out);
  return true;
}

ExperimentDB* ExperimentDB::shared() {
  static ExperimentDB* db = [] {
    auto* created = new ExperimentDB();
    created->open(kFileName);
    return created;
  }();
  return db;
}

ExperimentDB::ExperimentDB() : BaseDbHelper(kVersion) {}

void ExperimentDB::createTables() {
  execSql(std::string("CREATE TABLE IF NOT EXISTS experiments (id INTEGER NOT NULL PRIMARY KEY,name TEXT,start INTEGER NOT "
                      "NULL,end INTEGER NOT NULL,groupName TEXT NOT NULL,conf BLOB,state INTEGER NOT NULL DEFAULT 0);"));
  execSql(std::string("CREATE TABLE IF NOT EXISTS apply_list (idx INTEGER NOT NULL PRIMARY KEY,puzzle_id INTEGER NOT NULL);"));
  execSql(std::string("CREATE TABLE IF NOT EXISTS puzzles (id INTEGER NOT NULL PRIMARY KEY,data BLOB);"));
  execSql(std::string("CREATE TABLE IF NOT EXISTS prefs (k TEXT NOT NULL PRIMARY KEY,v INTEGER NOT NULL DEFAULT 0);"));
}

void ExperimentDB::updateTables(int) {}

void ExperimentDB::insertExperiment(const Experiment* e) {
  if (!e) return;
  execSql(std::string("INSERT INTO experiments (id, name, start, end, groupName, conf, state) VALUES (?,?,?,?,?,?,?)"),
          e->id, e->name, e->start, e->end, e->groupName, encodeConf(e->conf), e->state);
}

void ExperimentDB::queryOngoingExperiment(engine::RefVector<Experiment>& list) {
  auto cursor =
      query(std::string("SELECT id, name, start, end, groupName, conf, state  FROM experiments WHERE state < ?"),
            static_cast<int>(Experiment::kFinished));
  while (cursor->next()) {
    Experiment* e = Experiment::create();
    e->id = cursor->getInt(0);
    e->name = cursor->getString(1);
    e->start = cursor->getInt(2);
    e->end = cursor->getInt(3);
    e->groupName = cursor->getString(4);
    int size = 0;
    const char* blob = cursor->getBlob(5, size);
    e->state = cursor->getInt(6);
    if (!decodeConf(blob, static_cast<size_t>(size), e->conf)) {
      // The row stays as it is; the experiment sits this session out.
      engine::log("[ABTest] experiment %d has a damaged conf, skipped", e->id);
      continue;
    }
    list.pushBack(e);
  }
}

bool ExperimentDB::updateExperimentState(const Experiment* e) {
  if (!e) return false;
  return execSql(std::string("UPDATE experiments SET state=? WHERE id=? "), e->state, e->id);
}

void ExperimentDB::insertApplyList(const std::map<int, int>& applyList) {
  if (applyList.empty()) return;
  std::string sql = "INSERT OR REPLACE INTO apply_list(idx, puzzle_id) VALUES";
  std::vector<zorva::SqlArg> args;
  args.reserve(applyList.size() * 2);
  for (const auto& [level, puzzle] : applyList) {
    if (sql.back() == ')') sql += ",";
    sql += "(?, ?)";
    args.emplace_back(level);
    args.emplace_back(puzzle);
  }
  execSqlList(sql, args);
}

void ExperimentDB::queryApplyList(int level, std::map<int, int>& applyList) {
  auto cursor = query(std::string("SELECT idx, puzzle_id FROM apply_list WHERE idx>=?"), level);
  while (cursor->next()) applyList[cursor->getInt(0)] = cursor->getInt(1);
}

int ExperimentDB::queryAppliedPuzzleId(int level) {
  return queryInt(std::string("SELECT puzzle_id FROM apply_list WHERE idx=?"), level);
}

void ExperimentDB::insertPuzzle(int id, zorva::DataRef* data) {
  execSql(std::string("INSERT INTO puzzles(id, data) VALUES(?, ?)"), id, data);
}

bool ExperimentDB::isPuzzleCached(int id) {
  return queryInt(std::string("SELECT COUNT(1) FROM puzzles WHERE id=?"), id) > 0;
}

bool ExperimentDB::isPuzzleCached(const std::vector<int>& ids) {
  if (ids.empty()) return true;
  const std::set<int> distinct(ids.begin(), ids.end());
  std::vector<zorva::SqlArg> args(distinct.begin(), distinct.end());
  auto cursor =
      queryList("SELECT COUNT(1) FROM puzzles WHERE id IN (" + placeholders(args.size()) + ")", args);
  return cursor->next() && cursor->getInt64(0) == static_cast<int64_t>(distinct.size());
}

zorva::DataRef* ExperimentDB::queryPuzzleData(int id) {
  auto cursor = query(std::string("SELECT data FROM puzzles WHERE id=?"), id);
  if (!cursor->next()) return nullptr;
  int size = 0;
  const char* blob = cursor->getBlob(0, size);
  return zorva::DataRef::copy(blob, size);
}

bool ExperimentDB::removePuzzle(int id) { return execSql(std::string("DELETE FROM puzzles WHERE id=?"), id); }

int ExperimentDB::queryPrefs(const std::string& key) {
  return queryInt(std::string("SELECT v FROM prefs WHERE k=?"), key);
}

void ExperimentDB::updatePrefs(const std::string& key, int value) {
  execSql(std::string("INSERT OR REPLACE INTO prefs(k, v) VALUES (?, ?)"), key, value);
}
