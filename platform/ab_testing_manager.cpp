#include "platform/ab_testing_manager.h"

#include <algorithm>
#include <climits>
#include <set>

#include "engine/base/log.h"
#include "framework/services/config/deployment.h"
#include "framework/services/db/data_ref.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "framework/services/util/strings.h"
#include "platform/experiment_db.h"
#include "platform/stats.h"

using nlohmann::json;

namespace {

constexpr const char* kCacheEndPref = "cacheEnd";

// The elements of a list, or the member values of an object taken the same way.
bool isList(const json& value) { return value.is_array() || value.is_object(); }

void setCommonParameters(const Experiment* e) {
  Stats::addCommonParameters({{"exp_id", e->id}, {"exp_group", e->groupName}});
}

void clearCommonParameters() { Stats::clearCommonParameters({"exp_id", "exp_group"}); }

}  // namespace

// ---- Experiment

Experiment* Experiment::create() {
  auto* e = new Experiment();
  e->autorelease();
  return e;
}

int Experiment::getPuzzleId(int level) const {
  auto it = conf.find(level);
  return it == conf.end() ? 0 : it->second;
}

std::vector<int> Experiment::getPuzzleIds() const {
  std::vector<int> ids;
  ids.reserve(conf.size());
  for (const auto& [level, puzzle] : conf) ids.push_back(puzzle);
  return ids;
}

bool readExperiment(const json& entry, Experiment& e) {
  if (!entry.is_object()) return false;
  const json* conf = zorva::findMember(entry, "conf");
  if (!conf || !conf->is_object()) return false;
  e.id = zorva::readInt(entry, "id", 0);
  e.name = zorva::readString(entry, "name", e.name);
  if (const json* scope = zorva::findMember(entry, "scope"); scope && scope->is_object()) {
    e.start = zorva::readInt(*scope, "min", 0);
    e.end = zorva::readInt(*scope, "max", 0);
  }
  e.groupName = zorva::readString(*conf, "groupName", e.groupName);
  e.state = Experiment::kNew;
  e.conf.clear();
  const json* data = zorva::findMember(*conf, "data");
  if (data && data->is_array()) {
    for (const auto& pair : *data) {
      if (!pair.is_object()) continue;
      const int level = zorva::readInt(pair, "level", 0);
      const int puzzle = zorva::readInt(pair, "puzzleId", 0);
      if (level < e.start || level > e.end) {
        engine::log("Invalid puzzle index");
        continue;
      }
      // Without a puzzle the level has no variant; a download of it could never succeed.
      if (puzzle <= 0) {
        engine::log("Invalid puzzle id");
        continue;
      }
      e.conf[level] = puzzle;
    }
  }
  return true;
}

bool readExperimentReply(std::string_view body, ExperimentReply& reply) {
  reply = ExperimentReply();
  const json doc = zorva::parseJson(body);
  if (!doc.is_object()) {
    engine::log("[ABTest] experiment reply is not a JSON object; nothing changes");
    return false;
  }
  ExperimentReply out;
  if (const json* list = zorva::findMember(doc, "matchedExpList")) {
    if (!list->is_array()) {
      engine::log("[ABTest] experiment reply refused: matchedExpList is not a list");
      return false;
    }
    for (const auto& entry : *list) {
      Experiment* e = Experiment::create();
      if (!readExperiment(entry, *e)) {
        engine::log("[ABTest] experiment reply refused: entry %zu of matchedExpList is malformed",
                    out.experiments.size());
        return false;
      }
      out.experiments.pushBack(e);
    }
  }
  if (const json* apply = zorva::findMember(doc, "applyList")) {
    if (isList(*apply)) {
      out.hasApplyList = true;
      for (const auto& pair : *apply) {
        if (!pair.is_object()) continue;
        const int level = zorva::readInt(pair, "level", 0);
        const int puzzle = zorva::readInt(pair, "puzzleId", 0);
        if (level > 0 && puzzle > 0) out.applyList[level] = puzzle;
      }
    } else {
      engine::log("[ABTest] applyList of the experiment reply is not a list; ignored");
    }
  }
  out.endIndex = zorva::readInt(doc, "endIndex", 0);
  reply = std::move(out);
  return true;
}

namespace zorva {

// ---- ABTestingManagerImpl

ABTestingManagerImpl::ABTestingManagerImpl() {
  ExperimentDB* db = ExperimentDB::shared();
  db->queryOngoingExperiment(experiments_);
  for (Experiment* e : experiments_) {
    if (e->state == Experiment::kRunning) {
      setCommonParameters(e);
      break;
    }
  }
  cacheEnd_ = db->queryPrefs(kCacheEndPref);
  preloadExperimentPuzzles();
}

ABTestingManagerImpl::~ABTestingManagerImpl() = default;

int ABTestingManagerImpl::getPreloadStartIndex(int level) const {
  for (const Experiment* e : experiments_) {
    if (e->state != Experiment::kFinished) return e->start > INT_MIN ? e->start - 1 : -1;
  }
  if (static_cast<int64_t>(cacheEnd_) >= static_cast<int64_t>(level) + 5) return -1;
  return std::max(cacheEnd_, level);
}

void ABTestingManagerImpl::preloadTests(int level) {
  if (testsLoading_) return;
  if (!applyListLoaded_) {
    applyListLoaded_ = true;
    ExperimentDB::shared()->queryApplyList(level, applyList_);
    for (const auto& [lv, puzzle] : applyList_) preloadPuzzleData(puzzle);
  }
  const int index = getPreloadStartIndex(level);
  if (index < 0) return;
  testsLoading_ = true;
  std::weak_ptr<int> alive = alive_;
  NetworkUtils::GET(to_string("experiment?index=%d", index), [this, alive](bool ok, const std::string& body) {
    if (alive.expired()) return;
    if (ok) handleReply(body);
    testsLoading_ = false;
  });
}

void ABTestingManagerImpl::handleReply(const std::string& body) {
  ExperimentReply reply;
  if (!readExperimentReply(body, reply)) return;
  limitPuzzles(reply);
  if (reply.hasApplyList) updateApplyList(reply.applyList);
  mergeExperiments(reply.experiments);
  if (reply.endIndex > cacheEnd_) {
    cacheEnd_ = reply.endIndex;
    ExperimentDB::shared()->updatePrefs(kCacheEndPref, cacheEnd_);
  }
}

void ABTestingManagerImpl::limitPuzzles(ExperimentReply& reply) const {
  const size_t limit = static_cast<size_t>(std::max(0, deployment().maxPuzzlesPerExperimentReply));
  std::set<int> asked;
  size_t droppedLevels = 0;
  for (auto it = reply.applyList.begin(); it != reply.applyList.end();) {
    const auto& [level, puzzle] = *it;
    // A level the list holds already is not taken again, so it asks for nothing.
    const bool known = applyList_.count(level) > 0;
    if (known || asked.count(puzzle) || asked.size() < limit) {
      if (!known) asked.insert(puzzle);
      ++it;
    } else {
      it = reply.applyList.erase(it);
      ++droppedLevels;
    }
  }
  if (droppedLevels > 0)
    engine::log("[ABTest] experiment reply: %zu apply-list levels dropped, past the limit of %zu puzzles",
                droppedLevels, limit);
  engine::RefVector<Experiment> kept;
  for (Experiment* e : reply.experiments) {
    if (!findExperiment(e->id)) {
      std::set<int> fresh;
      for (int puzzle : e->getPuzzleIds())
        if (!asked.count(puzzle)) fresh.insert(puzzle);
      if (asked.size() + fresh.size() > limit) {
        engine::log("[ABTest] experiment %d dropped: its %zu more puzzles pass the limit of %zu puzzles per reply",
                    e->id, fresh.size(), limit);
        continue;
      }
      asked.insert(fresh.begin(), fresh.end());
    }
    kept.pushBack(e);
  }
  reply.experiments = std::move(kept);
}

void ABTestingManagerImpl::updateApplyList(const std::map<int, int>& entries) {
  std::map<int, int> fresh;
  for (const auto& [level, puzzle] : entries)
    if (!applyList_.count(level)) fresh[level] = puzzle;
  if (fresh.empty()) return;
  ExperimentDB::shared()->insertApplyList(fresh);
  for (const auto& [level, puzzle] : fresh) applyList_[level] = puzzle;
  for (const auto& [level, puzzle] : fresh) preloadPuzzleData(puzzle);
}

Experiment* ABTestingManagerImpl::findExperiment(int id) const {
  for (Experiment* e : experiments_)
    if (e->id == id) return e;
  return nullptr;
}

void ABTestingManagerImpl::mergeExperiments(const engine::RefVector<Experiment>& list) {
  auto listed = [&list](int id) {
    return std::any_of(list.begin(), list.end(), [id](const Experiment* e) { return e->id == id; });
  };
  const engine::RefVector<Experiment> known = experiments_;
  for (Experiment* e : known)
    if (!listed(e->id)) updateExperimentState(e, Experiment::kFinished);
  for (Experiment* e : list) {
    // An experiment the manager knows keeps its own state and conf.
    if (findExperiment(e->id)) continue;
    engine::log("New Experiment: %s, group:%s", e->name.c_str(), e->groupName.c_str());
    ExperimentDB::shared()->insertExperiment(e);
    experiments_.pushBack(e);
  }
  preloadExperimentPuzzles();
}

void ABTestingManagerImpl::preloadExperimentPuzzles() {
  const engine::RefVector<Experiment> all = experiments_;
  for (Experiment* e : all) preloadExperiment(e);
}

void ABTestingManagerImpl::preloadExperiment(Experiment* experiment) {
  if (experiment->state != Experiment::kNew) return;
  if (experiment->conf.empty()) {
    updateExperimentState(experiment, Experiment::kReady);
    return;
  }
  engine::RefPtr<Experiment> held(experiment);
  std::weak_ptr<int> alive = alive_;
  for (int puzzle : experiment->getPuzzleIds()) {
    preloadPuzzleData(puzzle, [this, alive, held](bool ok) {
      if (alive.expired() || !ok) return;
      if (held->state == Experiment::kNew && isAllPuzzleCached(held.get()))
        updateExperimentState(held.get(), Experiment::kReady);
    });
  }
}

bool ABTestingManagerImpl::isAllPuzzleCached(const Experiment* experiment) {
  return experiment && ExperimentDB::shared()->isPuzzleCached(experiment->getPuzzleIds());
}

void ABTestingManagerImpl::preloadPuzzleData(int puzzleId, std::function<void(bool)> done) {
  if (ExperimentDB::shared()->isPuzzleCached(puzzleId)) {
    if (done) done(true);
    return;
  }
  auto loading = puzzlesLoading_.find(puzzleId);
  if (loading != puzzlesLoading_.end()) {
    if (done) loading->second.push_back(std::move(done));
    return;
  }
  auto& waiting = puzzlesLoading_[puzzleId];
  if (done) waiting.push_back(std::move(done));
  std::weak_ptr<int> alive = alive_;
  NetworkUtils::GET(to_string("generalPuzzle/%d/data", puzzleId), kMaxVariantReplyBytes,
                    [this, alive, puzzleId](bool ok, const std::string& body) {
                      if (alive.expired()) return;
                      std::vector<std::function<void(bool)>> callers;
                      auto it = puzzlesLoading_.find(puzzleId);
                      if (it != puzzlesLoading_.end()) {
                        callers.swap(it->second);
                        puzzlesLoading_.erase(it);
                      }
                      if (ok) {
                        // The level loader reads the bytes as one MessagePack document; anything
                        // else would be cached for good and never fetched again.
                        json doc;
                        const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
                        if (decodeMsgPack(bytes, body.size(), doc) && doc.is_object()) {
                          ExperimentDB::shared()->insertPuzzle(
                              puzzleId, DataRef::copy(body.data(), static_cast<int>(body.size())));
                        } else {
                          engine::log("[ABTest] puzzle %d: the reply is not a puzzle document", puzzleId);
                          ok = false;
                        }
                      }
                      for (const auto& caller : callers) caller(ok);
                    });
}

void ABTestingManagerImpl::updateExperimentState(Experiment* experiment, int state) {
  if (experiment->state >= state) return;
  engine::log("Experiment state => %d", state);
  experiment->state = state;
  ExperimentDB* db = ExperimentDB::shared();
  db->updateExperimentState(experiment);
  if (state != Experiment::kFinished) return;
  // The analytics common parameters name the running experiment; none is named after a finish.
  clearCommonParameters();
  for (int puzzle : experiment->getPuzzleIds())
    if (!isInApplyList(puzzle) && !usedByAnotherExperiment(experiment, puzzle)) db->removePuzzle(puzzle);
}

bool ABTestingManagerImpl::usedByAnotherExperiment(const Experiment* experiment, int puzzleId) const {
  for (const Experiment* e : experiments_) {
    if (e == experiment || e->state == Experiment::kFinished) continue;
    for (const auto& [level, puzzle] : e->conf)
      if (puzzle == puzzleId) return true;
  }
  return false;
}

void ABTestingManagerImpl::startExperiment(int level) {
  const engine::RefVector<Experiment> all = experiments_;
  for (Experiment* e : all) {
    if (e->state == Experiment::kFinished) continue;
    if (e->end < level) {
      updateExperimentState(e, Experiment::kFinished);
    } else if (e->state == Experiment::kReady && level == e->start) {
      updateExperimentState(e, Experiment::kRunning);
      setCommonParameters(e);
    }
  }
}

int ABTestingManagerImpl::getVarientPuzzleId(int level) {
  for (const Experiment* e : experiments_) {
    if (e->state != Experiment::kRunning) continue;
    const int id = e->getPuzzleId(level);
    if (id > 0) {
      engine::log("Use varient puzzle id: %d at index:%d from exp: %s", id, level, e->name.c_str());
      return id;
    }
  }
  auto it = applyList_.find(level);
  if (it != applyList_.end()) {
    engine::log("Use varient puzzle id: %d at index:%d from apply list", it->second, level);
    return it->second;
  }
  return 0;
}

DataRef* ABTestingManagerImpl::loadPuzzleData(int puzzleId) { return ExperimentDB::shared()->queryPuzzleData(puzzleId); }

Experiment* ABTestingManagerImpl::getRunningExperiment(int level) {
  for (Experiment* e : experiments_)
    if (e->state == Experiment::kRunning && e->start <= level && level <= e->end) return e;
  return nullptr;
}

int ABTestingManagerImpl::getExperimentId(int level) {
  const Experiment* e = getRunningExperiment(level);
  return e ? e->id : 0;
}

std::string ABTestingManagerImpl::getExperimentGroup(int level) {
  const Experiment* e = getRunningExperiment(level);
  return e ? e->groupName : std::string();
}

bool ABTestingManagerImpl::isInApplyList(int puzzleId) const {
  return std::any_of(applyList_.begin(), applyList_.end(), [puzzleId](const auto& p) { return p.second == puzzleId; });
}

// ---- ABTestingManager

ABTestingManager* ABTestingManager::shared() {
  static ABTestingManager* manager = new ABTestingManager();
  return manager;
}

void ABTestingManager::clearData() {
  // The old state goes first, so none of its replies lands in the new file.
  impl_.reset();
  clearCommonParameters();
  if (!ExperimentDB::shared()->recreate()) engine::log("[ABTest] the experiment database was not removed");
  impl_ = std::make_unique<ABTestingManagerImpl>();
}

}  // namespace zorva
