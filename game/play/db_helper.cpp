#include "game/play/db_helper.h"

#include "engine/base/log.h"

namespace {

const char* const kCreatePuzzlesV2 =
    "CREATE TABLE IF NOT EXISTS puzzlesV2 (puzzle_global_idx INTEGER PRIMARY KEY AUTOINCREMENT,stars INTEGER "
    "DEFAULT 0,total_stars INTEGER DEFAULT 0,failed INTEGER DEFAULT 0,best_time INTEGER DEFAULT 0,finish_at INTEGER "
    "DEFAULT 0,finish_count INTEGER DEFAULT 0,revives INTEGER DEFAULT 0,revert_used INTEGER DEFAULT 0,hint_used "
    "INTEGER DEFAULT 0,shuffle_used INTEGER DEFAULT 0);";

}  // namespace

DbHelper* DbHelper::shared() {
  static DbHelper* instance = [] {
    auto* db = new DbHelper();
    db->openFile();
    return db;
  }();
  return instance;
}

void DbHelper::openFile(const std::string& name) {
  laterVersion_ = 0;
  open(name);
  // The schema step stores this game's version; a file written by a later game keeps its own,
  // so that game still finds its upgrades done.
  if (laterVersion_ > kVersion && isOpen()) setVersion(laterVersion_);
}

void DbHelper::createTables() { createPuzzlesV2Table(); }

void DbHelper::createPuzzlesV2Table() { execSql(kCreatePuzzlesV2); }

void DbHelper::updateTables(int version) {
  if (version <= 1) {
    execSql("DROP TABLE IF EXISTS puzzles;");
    createTables();
  } else if (version <= 3) {
    createPuzzlesV2Table();
    migratePuzzlesToV2();
  } else if (version > kVersion) {
    engine::log("[DB] %s has version %d, newer than %d: used as it is", kFileName, version, kVersion);
    laterVersion_ = version;
  }
}

bool DbHelper::migratePuzzlesToV2() {
  // A file without the old table has no rows to carry over; the copy would only fail and keep
  // the upgrade from ever completing.
  if (queryInt("SELECT COUNT(1) FROM sqlite_master WHERE type='table' AND name='puzzles'") == 0) {
    engine::log("[DB] %s: no table puzzles to carry over", kFileName);
    return true;
  }
  execSql(
      "INSERT INTO puzzlesV2 (stars, total_stars, failed, best_time, finish_at, finish_count, revives, revert_used, "
      "hint_used, shuffle_used) SELECT  stars, total_stars, failed, best_time, finish_at, finish_count, revives, "
      "revert_used, hint_used, shuffle_used  FROM puzzles ORDER BY world_idx, puzzle_idx");
  return execSql("UPDATE puzzlesV2 SET puzzle_global_idx = puzzle_global_idx - 1");
}

void DbHelper::clearAllData() { execSql("DELETE FROM puzzlesV2;"); }
