#pragma once
// The base of every SQLite database of the app, and the reader of query results.
//
// A database is a subclass that names its file and schema version and supplies two operations:
// createTables() for a new file and updateTables(stored version) for an existing one. open()
// runs one of them and the version write in a single transaction, so a schema step that fails
// leaves both the tables and the stored version as they were.
//
// Every value goes into SQL as a bound parameter; SQL text is never assembled from data. Lists
// of values (IN lists, multi-row inserts) get one placeholder per value (placeholders()) and go
// through the list forms execSqlList / queryList.
//
// Every failure is written to the engine's log as "[DB] ..." and reported as the analytics
// event "Db_error" with "type" and "err"; nothing is thrown.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zorva {

class DataRef;

// The rows of one query. A cursor whose statement could not be prepared behaves as an empty
// result: next() is false, readers answer 0, empty text or null.
class Cursor {
 public:
  explicit Cursor(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // True while a row is available. At the end, on an error (logged and reported) and without a
  // statement it answers false, and keeps answering false.
  bool next();
  int getInt(int column);
  int64_t getInt64(int column);
  // The column's text up to its first NUL; empty for NULL.
  std::string getString(int column);
  bool isNullText(int column);
  // The column's bytes, valid until the next step; `size` is left as it is without a statement.
  const char* getBlob(int column, int& size);
  int getCount();
  // Whether the statement was prepared.
  bool isValid() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_;
  bool finished_ = false;
};

// One bound value of the list forms.
using SqlArg = std::variant<int, int64_t, std::string, std::vector<unsigned char>, DataRef*>;

class BaseDbHelper {
 public:
  explicit BaseDbHelper(int version) : version_(version) {}
  virtual ~BaseDbHelper();
  BaseDbHelper(const BaseDbHelper&) = delete;
  BaseDbHelper& operator=(const BaseDbHelper&) = delete;

  // The folder that holds the database files (the app's writable folder). Set once at start-up,
  // before the first database opens; without it no database opens.
  static void setFolder(const std::string& folder);
  static const std::string& folder();

  // Opens `name` in the folder and brings its schema to this database's version.
  void open(const std::string& name);
  // Starts the database over: closes it, removes its file with SQLite's journal files beside it,
  // and opens a new, empty one of the same name in the folder. False, with a log line, when a
  // file would not go (the database is opened again all the same) or nothing was opened before.
  bool recreate();
  // PRAGMA user_version; 0 when it cannot be read.
  int getVersion();
  void setVersion(int v);
  bool isOpen() const { return db_ != nullptr; }

  // Prepares sql and binds the arguments from parameter 1 on. Never null.
  template <class... Args>
  std::unique_ptr<Cursor> query(const std::string& sql, Args... args) {
    sqlite3_stmt* stmt = prepare(sql);
    if (stmt) bindArgs(stmt, 1, args...);
    return std::make_unique<Cursor>(stmt);
  }
  // Prepares, binds, runs once and finalizes; true on success.
  template <class... Args>
  bool execSql(const std::string& sql, Args... args) {
    sqlite3_stmt* stmt = prepare(sql);
    if (!stmt) return false;
    bindArgs(stmt, 1, args...);
    return finish(stmt);
  }
  // The first column of the first row; 0 without a row or on failure.
  template <class... Args>
  int queryInt(const std::string& sql, Args... args) {
    auto cursor = query(sql, args...);
    return cursor->next() ? cursor->getInt(0) : 0;
  }

  std::unique_ptr<Cursor> queryList(const std::string& sql, const std::vector<SqlArg>& args);
  bool execSqlList(const std::string& sql, const std::vector<SqlArg>& args);
  // "?,?,?" for count values (empty for 0).
  static std::string placeholders(size_t count);

  // Runs the writes as one transaction (BEGIN IMMEDIATE ... COMMIT): true when they answered true
  // and the commit succeeded. Otherwise everything they wrote is rolled back, so a process killed
  // or a write refused midway never leaves half of them on disk. Inside a transaction already,
  // the writes join it and the outer one commits or rolls back.
  bool transaction(const std::function<bool()>& writes);
  bool inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

  // Binds one value at a 1-based parameter index; a failure is logged and reported and the
  // statement still runs.
  void bindArg(sqlite3_stmt* stmt, int index, int value);
  void bindArg(sqlite3_stmt* stmt, int index, int64_t value);
  void bindArg(sqlite3_stmt* stmt, int index, const std::string& value);
  void bindArg(sqlite3_stmt* stmt, int index, const char* value);
  void bindArg(sqlite3_stmt* stmt, int index, const std::vector<unsigned char>& value);
  // A null holder binds NULL.
  void bindArg(sqlite3_stmt* stmt, int index, DataRef* value);
  void bindArg(sqlite3_stmt* stmt, int index, const SqlArg& value);
  // Binds the first value at `index` and the rest at index + 1, index + 2, ...
  template <class... Args>
  void bindArgs(sqlite3_stmt* stmt, int index, Args... args) {
    if constexpr (sizeof...(Args) > 0) (bindArg(stmt, index++, args), ...);
  }

  // Sends "Db_error" {"type": type, "err": err}.
  static void reportError(const std::string& type, const std::string& err);

 protected:
  // Both run inside the transaction of open(); they must not open one of their own.
  virtual void createTables() = 0;
  // Called on every open of an existing file, also when `version` is already current.
  virtual void updateTables(int version) = 0;

 private:
  sqlite3_stmt* prepare(const std::string& sql);
  bool finish(sqlite3_stmt* stmt);
  bool readVersion(int& version);
  void schemaFailed(const std::string& reason);
  // Moves a file that is not a database aside and opens a new one in its place; true when the new
  // file is open and readable.
  bool setAsideAndReopen(const std::string& path);
  // Opens the connection at `path`; on failure logs, reports and leaves no connection.
  bool connect(const std::string& path);
  std::string errorText() const;

  int version_;
  sqlite3* db_ = nullptr;
  std::string name_;
  std::string path_;  // the file opened, in the folder of that time
};

}  // namespace zorva
