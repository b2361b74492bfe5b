#pragma once
// The progress database "game.db" in the writable folder: one row per played puzzle in the
// table puzzlesV2, keyed by the puzzle's global index. Schema version 4; files of versions 2 and
// 3 keep their rows in an older table "puzzles" and are carried over, version 1 files start
// empty. The rows are read and written by UserData.
#include "framework/services/db/base_db_helper.h"

class DbHelper : public zorva::BaseDbHelper {
 public:
  static constexpr int kVersion = 4;
  static constexpr const char* kFileName = "game.db";

  // The first call opens the file and brings its schema up to date.
  static DbHelper* shared();

  DbHelper() : BaseDbHelper(kVersion) {}
  // Opens the file; a file of a later version is used as it is and keeps its version.
  void openFile(const std::string& name = kFileName);

  void createPuzzlesV2Table();
  // Copies the rows of the old table into puzzlesV2, keyed by their rank in world and puzzle
  // order; answers whether the last statement succeeded.
  bool migratePuzzlesToV2();
  void clearAllData();

 protected:
  void createTables() override;
  void updateTables(int version) override;

 private:
  int laterVersion_ = 0;
};
