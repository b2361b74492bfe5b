#include "framework/services/db/base_db_helper.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "framework/services/db/data_ref.h"
#include "platform/stats.h"

namespace zorva {

namespace {

std::string& databaseFolder() {
  static std::string folder;
  return folder;
}

// Failures reported so far in this process. open() compares it around the schema step: every
// statement of that step reports its own failure, so a change means the step did not complete.
unsigned long& failureCount() {
  static unsigned long count = 0;
  return count;
}

void bindFailed(sqlite3_stmt* stmt, int index, const char* kind) {
  const char* msg = sqlite3_errmsg(sqlite3_db_handle(stmt));
  engine::log("[DB] bind %d arg failed: %s", index, msg);
  BaseDbHelper::reportError(kind, msg);
}

}  // namespace

// ---- Cursor

Cursor::~Cursor() {
  if (stmt_) sqlite3_finalize(stmt_);
}

bool Cursor::next() {
  if (!stmt_ || finished_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  // A stepped-out statement would start over on the next step; a cursor is read once.
  finished_ = true;
  if (rc != SQLITE_DONE) {
    const char* msg = sqlite3_errmsg(sqlite3_db_handle(stmt_));
    engine::log("[DB] step failed: %s", msg);
    BaseDbHelper::reportError("step", msg);
  }
  return false;
}

int Cursor::getInt(int column) { return stmt_ ? sqlite3_column_int(stmt_, column) : 0; }

int64_t Cursor::getInt64(int column) { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

std::string Cursor::getString(int column) {
  if (!stmt_) return {};
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

bool Cursor::isNullText(int column) { return !stmt_ || sqlite3_column_text(stmt_, column) == nullptr; }

const char* Cursor::getBlob(int column, int& size) {
  if (!stmt_) return nullptr;
  const void* bytes = sqlite3_column_blob(stmt_, column);
  size = sqlite3_column_bytes(stmt_, column);
  return static_cast<const char*>(bytes);
}

int Cursor::getCount() { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

// ---- BaseDbHelper

BaseDbHelper::~BaseDbHelper() {
  // close_v2 waits for cursors that are still alive instead of failing.
  if (db_) sqlite3_close_v2(db_);
}

void BaseDbHelper::setFolder(const std::string& folder) {
  std::string f = folder;
  if (!f.empty() && f.back() != '/') f += '/';
  databaseFolder() = f;
}

const std::string& BaseDbHelper::folder() { return databaseFolder(); }

void BaseDbHelper::reportError(const std::string& type, const std::string& err) {
  ++failureCount();
  Stats::onEvent("Db_error", {{"type", type}, {"err", err}});
}

std::string BaseDbHelper::errorText() const { return db_ ? sqlite3_errmsg(db_) : "database not open"; }

void BaseDbHelper::open(const std::string& name) {
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  name_ = name;
  if (databaseFolder().empty()) {
    // Without the writable folder the file would land wherever the process happens to run.
    engine::log("[DB] failed to open db %s: no database folder set", name.c_str());
    reportError("open", std::to_string(SQLITE_CANTOPEN));
    return;
  }
  const std::string path = databaseFolder() + name;
  path_ = path;
  if (!connect(path)) return;

  int stored = 0;
  bool versionRead = readVersion(stored);
  if (!versionRead && sqlite3_errcode(db_) == SQLITE_NOTADB) {
    if (!setAsideAndReopen(path)) {
      if (db_) schemaFailed("version unreadable");
      return;
    }
    versionRead = true;  // a fresh file, at version 0
  }
  if (!versionRead) {
    // A version that cannot be read is not taken for a new file: creating tables and writing the
    // version over an older schema would skip its upgrade for good.
    schemaFailed("version unreadable");
    return;
  }
  if (!execSql("BEGIN;")) {
    schemaFailed("cannot begin: " + errorText());
    return;
  }
  const unsigned long failuresBefore = failureCount();
  if (stored == 0)
    createTables();
  else
    updateTables(stored);
  bool ok = failureCount() == failuresBefore;
  std::string reason = stored == 0 ? "create failed" : "update from " + std::to_string(stored) + " failed";
  if (ok) {
    // The version write joins the schema change, so it is raised only together with it.
    ok = execSql("PRAGMA user_version = " + std::to_string(version_) + ";") && execSql("COMMIT;");
    if (!ok) reason = "version write failed";
  }
  if (!ok) {
    // Some failures end the transaction by themselves; roll back only one that is still open.
    if (!sqlite3_get_autocommit(db_)) execSql("ROLLBACK;");
    schemaFailed(reason);
  }
}

bool BaseDbHelper::connect(const std::string& path) {
  int rc = sqlite3_open(path.c_str(), &db_);
  if (rc == SQLITE_OK) return true;
  engine::log("[DB] failed to open db %s: %s", name_.c_str(), db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  reportError("open", std::to_string(rc));
  // A connection that failed to open is of no use; every later statement fails at prepare.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  return false;
}

// A file that is not a database would refuse every write for good, so the player's next results
// would all be lost. It moves to "<name>.bad", where its bytes stay for whoever can read them, and
// a new file takes its place.
bool BaseDbHelper::setAsideAndReopen(const std::string& path) {
  sqlite3_close_v2(db_);
  db_ = nullptr;
  const std::string aside = path + ".bad";
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    engine::log("[DB] %s is not a database and cannot be set aside: %s", name_.c_str(), ec.message().c_str());
  } else {
    engine::log("[DB] %s is not a database; set aside as %s.bad, starting empty", name_.c_str(), name_.c_str());
  }
  // Reopened either way: without the move the connection fails as before and says so.
  if (!connect(path)) return false;
  int stored = 0;
  return !ec && readVersion(stored);
}

bool BaseDbHelper::recreate() {
  if (name_.empty()) {
    engine::log("[DB] nothing to start over: no database was opened");
    return false;
  }
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  bool removed = true;
  engine::FileSystem* files = engine::FileSystem::getInstance();
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const std::string file = path_ + suffix;
    if (files->fileExists(file) && !files->removeFile(file)) {
      engine::log("[DB] cannot remove %s%s", name_.c_str(), suffix);
      removed = false;
    }
  }
  open(name_);
  return removed;
}

void BaseDbHelper::schemaFailed(const std::string& reason) {
  const std::string err = name_ + " to version " + std::to_string(version_) + ": " + reason;
  engine::log("[DB] schema not brought up to date, version kept: %s", err.c_str());
  reportError("schema", err);
}

bool BaseDbHelper::readVersion(int& version) {
  auto cursor = query(std::string("PRAGMA user_version;"));
  if (!cursor->isValid() || !cursor->next()) return false;
  version = cursor->getInt(0);
  return true;
}

int BaseDbHelper::getVersion() {
  int version = 0;
  return readVersion(version) ? version : 0;
}

void BaseDbHelper::setVersion(int v) { execSql("PRAGMA user_version = " + std::to_string(v) + ";"); }

sqlite3_stmt* BaseDbHelper::prepare(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = db_ ? sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) : SQLITE_MISUSE;
  if (rc != SQLITE_OK || !stmt) {
    // An empty or comment-only text prepares to no statement; it is refused like any other.
    if (stmt) sqlite3_finalize(stmt);
    const std::string msg = rc == SQLITE_OK ? "no statement in text" : errorText();
    engine::log("[DB] prepare failed: %s", msg.c_str());
    engine::log("[DB] sql: %s", sql.c_str());
    reportError("prepare", msg);
    return nullptr;
  }
  return stmt;
}

bool BaseDbHelper::finish(sqlite3_stmt* stmt) {
  sqlite3_step(stmt);
  // A failed step shows in the finalize result.
  if (sqlite3_finalize(stmt) != SQLITE_OK) {
    const std::string msg = errorText();
    engine::log("[DB] exeSql failed: %s", msg.c_str());
    reportError("exeSql", msg);
    return false;
  }
  return true;
}

std::unique_ptr<Cursor> BaseDbHelper::queryList(const std::string& sql, const std::vector<SqlArg>& args) {
  sqlite3_stmt* stmt = prepare(sql);
  if (stmt)
    for (size_t i = 0; i < args.size(); ++i) bindArg(stmt, static_cast<int>(i + 1), args[i]);
  return std::make_unique<Cursor>(stmt);
}

bool BaseDbHelper::execSqlList(const std::string& sql, const std::vector<SqlArg>& args) {
  sqlite3_stmt* stmt = prepare(sql);
  if (!stmt) return false;
  for (size_t i = 0; i < args.size(); ++i) bindArg(stmt, static_cast<int>(i + 1), args[i]);
  return finish(stmt);
}

bool BaseDbHelper::transaction(const std::function<bool()>& writes) {
  if (inTransaction()) return writes();
  if (!execSql(std::string("BEGIN IMMEDIATE;"))) return false;
  bool ok = writes();
  if (ok) ok = execSql(std::string("COMMIT;"));
  // Some failures end the transaction by themselves, and a commit that failed busy leaves it
  // open; roll back only one that is still open.
  if (!ok && inTransaction()) execSql(std::string("ROLLBACK;"));
  return ok;
}

std::string BaseDbHelper::placeholders(size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += i ? ",?" : "?";
  return out;
}

void BaseDbHelper::bindArg(sqlite3_stmt* stmt, int index, int value) {
  if (sqlite3_bind_int(stmt, index, value) != SQLITE_OK) bindFailed(stmt, index, "bindInt");
}

void BaseDbHelper::bindArg(sqlite3_stmt* stmt, int index, int64_t value) {
  if (sqlite3_bind_int64(stmt, index, value) != SQLITE_OK) bindFailed(stmt, index, "bindInt");
}

void BaseDbHelper::bindArg(sqlite3_stmt* stmt, int index, const std::string& value) {
  if (sqlite3_bind_text64(stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
    bindFailed(stmt, index, "bindText");
}

void BaseDbHelper::bindArg(sqlite3_stmt* stmt, int index, const char* value) {
  bindArg(stmt, index, std::string(value ? value : ""));
}

namespace {
// An empty buffer is an empty BLOB, not NULL (a null data pointer would bind NULL).
int bindBytes(sqlite3_stmt* stmt, int index, const void* bytes, size_t size) {
  if (size == 0) return sqlite3_bind_zeroblob(stmt, index, 0);
  return sqlite3_bind_blob64(stmt, index, bytes, size, SQLITE_TRANSIENT);
}
}  // namespace

void BaseDbHelper::bindArg(sqlite3_stmt* stmt, int index, const std::vector<unsigned char>& value) {
  if (bindBytes(stmt, index, value.data(), value.size()) != SQLITE_OK) bindFailed(stmt, index, "bindBlob");
}

void BaseDbHelper::bindArg(sqlite3_stmt* stmt, int index, DataRef* value) {
  int rc = value ? bindBytes(stmt, index, value->bytes(), value->data().size()) : sqlite3_bind_null(stmt, index);
  if (rc != SQLITE_OK) bindFailed(stmt, index, "bindBlob");
}

void BaseDbHelper::bindArg(sqlite3_stmt* stmt, int index, const SqlArg& value) {
  std::visit([&](const auto& v) { bindArg(stmt, index, v); }, value);
}

}  // namespace zorva
