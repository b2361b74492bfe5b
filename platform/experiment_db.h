#pragma once
// The experiment database "abtesting.db" in the writable folder: the server's experiments with
// their state, the apply list (level -> variant puzzle), the downloaded variant puzzles and one
// integer pref ("cacheEnd"). One statement per operation, every value bound; failures are
// logged and reported by the base class, and the caller's in-memory state goes on.
//
// Main thread only; one process-wide instance.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "framework/services/db/base_db_helper.h"

namespace zorva {
class DataRef;
}

class Experiment;

class ExperimentDB : public zorva::BaseDbHelper {
 public:
  static constexpr const char* kFileName = "abtesting.db";
  static constexpr int kVersion = 1;

  // Made and opened on first use (the folder of the databases must be set by then); never freed.
  static ExperimentDB* shared();

  ExperimentDB();
  ~ExperimentDB() override = default;

  void insertExperiment(const Experiment* experiment);
  // Appends one new experiment per stored row whose state is below finished, in ascending id.
  // A row whose conf does not decode is skipped with a log line; the row itself stays.
  void queryOngoingExperiment(engine::RefVector<Experiment>& list);
  bool updateExperimentState(const Experiment* experiment);

  // All entries in one statement, replacing rows of the same level.
  void insertApplyList(const std::map<int, int>& applyList);
  // Sets applyList[level] for every stored level at or above `level`.
  void queryApplyList(int level, std::map<int, int>& applyList);
  // The stored puzzle of the level, 0 when none.
  int queryAppliedPuzzleId(int level);

  void insertPuzzle(int id, zorva::DataRef* data);
  bool isPuzzleCached(int id);
  // Whether every listed puzzle is stored; an empty list counts as cached. A puzzle listed twice
  // (one puzzle used for two levels) counts once.
  bool isPuzzleCached(const std::vector<int>& ids);
  // The stored bytes (autoreleased), or null when the puzzle is not stored.
  zorva::DataRef* queryPuzzleData(int id);
  bool removePuzzle(int id);

  // The pref's value, 0 when absent.
  int queryPrefs(const std::string& key);
  void updatePrefs(const std::string& key, int value);

 protected:
  void createTables() override;
  // Version 1 is the only schema.
  void updateTables(int version) override;
};

// The conf column: the MessagePack encoding of [[level, puzzle id], ...] in the map's order.
std::vector<unsigned char> encodeConf(const std::map<int, int>& conf);
// Strict: one MessagePack array of two-integer arrays, each within int range. False (and `conf`
// left empty) for anything else.
bool decodeConf(const void* bytes, size_t size, std::map<int, int>& conf);
