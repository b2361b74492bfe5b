#pragma once
// Server-assigned variant puzzles. The server can replace single levels in two ways: A/B
// experiments, each covering a range of levels and placing the player in a group whose variant
// puzzles replace some levels of that range; and an apply list, a plain map level -> puzzle.
// The manager asks the server for both from the current level on ("experiment?index=%d"),
// downloads every variant puzzle ahead of play ("generalPuzzle/%d/data"), keeps everything in
// the experiment database, starts an experiment when the player reaches its first level,
// finishes it once the player is past its last level or the server no longer lists it, tells
// analytics which experiment runs ("exp_id", "exp_group"), and answers the level loader with
// the puzzle to use in place of the built-in one.
//
// A level is the global level index: 0-based over all worlds in their order.
//
// A reply that is not a JSON object, or whose experiment list is malformed, changes nothing; an
// experiment that uses one puzzle for two levels still becomes ready; every caller of a puzzle
// download hears its outcome. One reply asks for at most the deployment's number of puzzles
// (maxPuzzlesPerExperimentReply), and a puzzle's reply may hold at most kMaxVariantReplyBytes.
// Main thread only: the callers and the HTTP replies.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/ref.h"

namespace zorva {
class DataRef;
}

class Experiment : public engine::Ref {
 public:
  // A state only ever grows.
  enum State : int32_t { kNew = 0, kReady = 1, kRunning = 2, kFinished = 3 };

  // A new experiment in state new, autoreleased.
  static Experiment* create();

  // The conf puzzle of the level, 0 when the level has none.
  int getPuzzleId(int level) const;
  // Every conf puzzle in the map's order; a puzzle used for two levels is listed twice.
  std::vector<int> getPuzzleIds() const;

  int32_t id = 0;
  int32_t start = 0;  // first level ("scope" "min")
  int32_t end = 0;    // last level ("scope" "max")
  int32_t state = kNew;
  std::string name;
  std::string groupName;
  std::map<int, int> conf;  // level -> variant puzzle; every level lies within start..end

 private:
  Experiment() = default;
};

// Reads one entry of "matchedExpList" into a new-state experiment. False for an entry that is
// not an object or whose "conf" is not an object. Conf pairs outside start..end are skipped with
// "Invalid puzzle index", pairs without a positive puzzle id with "Invalid puzzle id".
bool readExperiment(const nlohmann::json& entry, Experiment& experiment);

// What one reply of the experiment request holds.
struct ExperimentReply {
  bool hasApplyList = false;
  std::map<int, int> applyList;  // pairs with a positive level and puzzle; a later pair wins
  engine::RefVector<Experiment> experiments;
  int endIndex = 0;
};

// Reads the body of an experiment reply. False, with a log line and `reply` left empty, when the
// body is not a JSON object or "matchedExpList" is present but is not a list of readable entries:
// such a reply must change nothing. A missing "matchedExpList" is an empty list (the player is in
// no experiment any more).
bool readExperimentReply(std::string_view body, ExperimentReply& reply);

namespace zorva {

// A variant is one board record: a 32 x 32 board packs into about 1.3 KiB. The client's own limit,
// 32 MiB, would let a gzipped reply of kilobytes inflate to that, be copied on its way here and
// be stored for good.
inline constexpr size_t kMaxVariantReplyBytes = 64u << 10;

class ABTestingManagerImpl {
 public:
  // Opens the experiment database, loads the unfinished experiments, names the first running
  // one in the analytics common parameters, reads the cache end and preloads their puzzles.
  ABTestingManagerImpl();
  ~ABTestingManagerImpl();
  ABTestingManagerImpl(const ABTestingManagerImpl&) = delete;
  ABTestingManagerImpl& operator=(const ABTestingManagerImpl&) = delete;

  void preloadTests(int level);
  void startExperiment(int level);
  int getVarientPuzzleId(int level);
  // The cached bytes of the puzzle (autoreleased), or null.
  DataRef* loadPuzzleData(int puzzleId);
  int getExperimentId(int level);
  std::string getExperimentGroup(int level);

  // The experiment preload for every experiment.
  void preloadExperimentPuzzles();
  // The first running experiment with start <= level <= end, else null.
  Experiment* getRunningExperiment(int level);
  // Whether the puzzle is the puzzle of some apply-list level.
  bool isInApplyList(int puzzleId) const;
  bool isAllPuzzleCached(const Experiment* experiment);
  // Where the next experiment request starts, -1 when none is due.
  int getPreloadStartIndex(int level) const;

  // Starts a download of the puzzle unless it is cached; `done` (may be empty) hears whether
  // the puzzle is stored now, at once when it was cached already.
  void preloadPuzzleData(int puzzleId, std::function<void(bool)> done = {});

  const engine::RefVector<Experiment>& experiments() const { return experiments_; }
  const std::map<int, int>& applyList() const { return applyList_; }
  int cacheEnd() const { return cacheEnd_; }
  bool testsLoading() const { return testsLoading_; }

 private:
  void handleReply(const std::string& body);
  // Keeps what fits the deployment's number of puzzles per reply: the new apply-list levels in
  // level order (the nearest first), then each new experiment whole, in list order; each puzzle
  // counts once. Experiments the manager knows keep their own puzzles and cost nothing. What
  // does not fit is dropped with a log line.
  void limitPuzzles(ExperimentReply& reply) const;
  void updateApplyList(const std::map<int, int>& entries);
  void mergeExperiments(const engine::RefVector<Experiment>& list);
  void preloadExperiment(Experiment* experiment);
  void updateExperimentState(Experiment* experiment, int state);
  bool usedByAnotherExperiment(const Experiment* experiment, int puzzleId) const;
  Experiment* findExperiment(int id) const;

  engine::RefVector<Experiment> experiments_;
  std::map<int, int> applyList_;
  bool applyListLoaded_ = false;
  int cacheEnd_ = 0;
  bool testsLoading_ = false;
  // Puzzles whose download is in flight, with the callers waiting for each.
  std::map<int, std::vector<std::function<void(bool)>>> puzzlesLoading_;
  // Replies that arrive after this manager is gone find it expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class ABTestingManager {
 public:
  // Made on first use (with its implementation); never freed.
  static ABTestingManager* shared();

  void preloadTests(int level) { impl_->preloadTests(level); }
  void startExperiment(int level) { impl_->startExperiment(level); }
  int getVarientPuzzleId(int level) { return impl_->getVarientPuzzleId(level); }
  DataRef* loadPuzzleData(int puzzleId) { return impl_->loadPuzzleData(puzzleId); }
  int getExperimentId(int level) { return impl_->getExperimentId(level); }
  std::string getExperimentGroup(int level) { return impl_->getExperimentGroup(level); }

  // Forgets every experiment, as "delete data" asks: the open experiment database is closed and
  // its file removed, and the manager starts over empty, as on a first launch. Replies still in
  // flight for the old state are dropped, and analytics no longer name a running experiment.
  void clearData();

  ABTestingManagerImpl* impl() const { return impl_.get(); }

 private:
  ABTestingManager() : impl_(std::make_unique<ABTestingManagerImpl>()) {}
  std::unique_ptr<ABTestingManagerImpl> impl_;
};

}  // namespace zorva
