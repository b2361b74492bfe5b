#include "platform/ab_testing_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "framework/services/config/deployment.h"
#include "framework/services/db/data_ref.h"
#include "framework/services/tests/test_support.h"
#include "online_support.h"
#include "platform/experiment_db.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"

using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using online_test::bytesOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using zorva::ABTestingManagerImpl;

namespace {

// Keeps the parameters of the platform events, which carry the common parameters.
class ParamSink : public StatsSink {
 public:
  json lastParams;
  void platformEvent(const std::string&, const json* params) override { lastParams = params ? *params : json(); }
  void platformUserProperty(const std::string&, const std::string&) override {}
  void ownServiceEvent(const std::string&, const json*) override {}
  void ownServiceAppLaunch() override {}
  void ownServiceEnterBackground() override {}
  void ownServiceEnterForeground() override {}
  void attributionEvent(const std::string&) override {}
};

json puzzleDocument(int id) { return {{"data", {{"w", 6}, {"h", 8}, {"variant", id}}}}; }

json entry(int id, int min, int max, const std::string& group, const std::vector<std::pair<int, int>>& data) {
  json pairs = json::array();
  for (const auto& [level, puzzle] : data) pairs.push_back({{"level", level}, {"puzzleId", puzzle}});
  return {{"id", id},
          {"name", "exp" + std::to_string(id)},
          {"scope", {{"min", min}, {"max", max}}},
          {"conf", {{"groupName", group}, {"data", pairs}}}};
}

class ABTestingTest : public online_test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    Stats::setSink(&sink);
    h.http().on("GET", "/api/experiment", [this](const Request&) {
      std::lock_guard<std::mutex> lock(mutex);
      return reply;
    });
    h.http().on("GET", "/api/generalPuzzle/*", [](const Request& r) {
      // "/api/generalPuzzle/<id>/data"
      const std::string rest = r.path().substr(std::string("/api/generalPuzzle/").size());
      const int id = std::stoi(rest);
      if (id >= 900) return Reply(404, "missing");
      return Reply(200, bytesOf(puzzleDocument(id)));
    });
  }
  void TearDown() override {
    OnlineTest::TearDown();
    Stats::clearCommonParameters({"exp_id", "exp_group"});
    Stats::setSink(nullptr);
  }

  void answer(Reply r) {
    std::lock_guard<std::mutex> lock(mutex);
    reply = std::move(r);
  }
  void answer(const json& body) { answer(Reply(200, body.dump())); }

  std::vector<std::string> experimentQueries() {
    std::vector<std::string> out;
    for (const auto& r : requestsTo("/api/experiment")) out.push_back(r.target.substr(r.target.find('?') + 1));
    return out;
  }
  size_t downloadsOf(int puzzle) { return requestsTo("/api/generalPuzzle/" + std::to_string(puzzle) + "/data").size(); }
  // The common parameters, as the next event carries them.
  json common() {
    Stats::onEvent("Pause_show");
    return sink.lastParams;
  }
  std::vector<int> states(const ABTestingManagerImpl& m) {
    std::vector<int> out;
    for (const Experiment* e : m.experiments()) out.push_back(e->state);
    return out;
  }
  int storedState(int id) {
    auto cursor = ExperimentDB::shared()->query(std::string("SELECT state FROM experiments WHERE id=?"), id);
    return cursor->next() ? cursor->getInt(0) : -1;
  }

  std::mutex mutex;
  Reply reply{200, "{}"};
  ParamSink sink;
};

TEST_F(ABTestingTest, AnExperimentIsFetchedAheadStartedOnItsLevelAndFinishedWhenTheServerDropsIt) {
  ABTestingManagerImpl m;
  answer({{"applyList", {{{"level", 20}, {"puzzleId", 700}}, {{"level", 0}, {"puzzleId", 5}}}},
          {"matchedExpList", {entry(3, 10, 12, "b", {{9, 500}, {11, 501}, {12, 501}})}},
          {"endIndex", 40}});
  m.preloadTests(5);
  m.preloadTests(5);  // in flight: asks nothing more
  h.settle();
  EXPECT_THAT(experimentQueries(), ElementsAre("index=5"));
  ASSERT_EQ(m.experiments().size(), 1u);
  const Experiment* e = m.experiments().at(0);
  EXPECT_THAT(e->conf, ElementsAre(Pair(11, 501), Pair(12, 501)));
  EXPECT_TRUE(engine::logcap::contains("Invalid puzzle index"));
  EXPECT_EQ(e->state, Experiment::kReady) << "one puzzle for two levels still makes it ready";
  EXPECT_EQ(storedState(3), Experiment::kReady);
  EXPECT_EQ(downloadsOf(501), 1u);
  EXPECT_EQ(downloadsOf(500), 0u);
  EXPECT_THAT(m.applyList(), ElementsAre(Pair(20, 700)));
  EXPECT_TRUE(ExperimentDB::shared()->isPuzzleCached(700));
  EXPECT_EQ(m.cacheEnd(), 40);
  EXPECT_EQ(ExperimentDB::shared()->queryPrefs("cacheEnd"), 40);

  // Ready, but only its own first level starts it.
  m.startExperiment(9);
  m.startExperiment(11);
  EXPECT_EQ(e->state, Experiment::kReady);
  m.startExperiment(10);
  EXPECT_EQ(e->state, Experiment::kRunning);
  EXPECT_EQ(storedState(3), Experiment::kRunning);
  EXPECT_EQ(common(), json({{"exp_group", "b"}, {"exp_id", 3}}));

  // What the level loader asks for.
  EXPECT_EQ(m.getVarientPuzzleId(10), 0);
  EXPECT_EQ(m.getVarientPuzzleId(11), 501);
  EXPECT_EQ(m.getVarientPuzzleId(20), 700);
  zorva::DataRef* bytes = m.loadPuzzleData(501);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(json::from_msgpack(bytes->data().vector()), puzzleDocument(501));
  EXPECT_EQ(m.getExperimentId(11), 3);
  EXPECT_EQ(m.getExperimentGroup(12), "b");

  // Sent again with another conf, it keeps its own state and conf.
  answer({{"matchedExpList", {entry(3, 10, 12, "c", {{12, 800}})}}, {"endIndex", 40}});
  m.preloadTests(11);
  h.settle();
  EXPECT_THAT(experimentQueries(), ElementsAre("index=5", "index=9"));
  EXPECT_EQ(e->state, Experiment::kRunning);
  EXPECT_THAT(e->conf, ElementsAre(Pair(11, 501), Pair(12, 501)));
  EXPECT_EQ(downloadsOf(800), 0u);

  // No longer listed: finished, its puzzle gone, analytics no longer name it.
  answer({{"matchedExpList", json::array()}, {"endIndex", 40}});
  m.preloadTests(12);
  h.settle();
  EXPECT_EQ(e->state, Experiment::kFinished);
  EXPECT_EQ(storedState(3), Experiment::kFinished);
  EXPECT_FALSE(ExperimentDB::shared()->isPuzzleCached(501));
  EXPECT_TRUE(ExperimentDB::shared()->isPuzzleCached(700));
  EXPECT_EQ(m.getVarientPuzzleId(11), 0);
  EXPECT_TRUE(common().is_null()) << "events carry no common parameters";

  // A later process does not load it again.
  ABTestingManagerImpl later;
  EXPECT_TRUE(later.experiments().empty());
}

TEST_F(ABTestingTest, PassingTheLastLevelFinishesAnExperimentAndAKeptPuzzleStays) {
  ABTestingManagerImpl m;
  answer({{"applyList", {{{"level", 30}, {"puzzleId", 502}}}},
          {"matchedExpList", {entry(3, 10, 12, "b", {{11, 501}, {12, 502}}), entry(4, 20, 25, "a", {})}},
          {"endIndex", 30}});
  m.preloadTests(10);
  h.settle();
  ASSERT_THAT(states(m), ElementsAre(Experiment::kReady, Experiment::kReady));
  m.startExperiment(10);
  m.startExperiment(13);
  EXPECT_THAT(states(m), ElementsAre(Experiment::kFinished, Experiment::kReady));
  EXPECT_FALSE(ExperimentDB::shared()->isPuzzleCached(501));
  EXPECT_TRUE(ExperimentDB::shared()->isPuzzleCached(502)) << "the apply list still uses it";
  EXPECT_TRUE(common().is_null()) << "events carry no common parameters";
  // One that becomes ready after the player passed its start never runs.
  m.startExperiment(21);
  m.startExperiment(26);
  EXPECT_THAT(states(m), ElementsAre(Experiment::kFinished, Experiment::kFinished));
}

TEST_F(ABTestingTest, RepliesThatAreNoReadableObjectChangeNothing) {
  // A running experiment from an earlier session, with its puzzle cached.
  ExperimentDB* db = ExperimentDB::shared();
  Experiment* stored = Experiment::create();
  stored->id = 3;
  stored->name = "lvl10";
  stored->start = 10;
  stored->end = 12;
  stored->groupName = "b";
  stored->state = Experiment::kRunning;
  stored->conf = {{11, 501}};
  db->insertExperiment(stored);
  const std::string puzzle = bytesOf(puzzleDocument(501));
  db->insertPuzzle(501, zorva::DataRef::copy(puzzle.data(), static_cast<int>(puzzle.size())));

  ABTestingManagerImpl m;
  EXPECT_EQ(common(), json({{"exp_group", "b"}, {"exp_id", 3}})) << "a restart names the running experiment";

  const std::string good = entry(3, 10, 12, "b", {{11, 501}}).dump();
  struct Case {
    const char* what;
    Reply reply;
  };
  const std::vector<Case> cases = {
      {"not JSON", Reply(200, "<html>502 Bad Gateway</html>")},
      {"a list", Reply(200, "[]")},
      {"a text", Reply(200, "\"matchedExpList\"")},
      {"null", Reply(200, "null")},
      {"cut short", Reply(200, R"({"matchedExpList": [)" + good.substr(0, 30))},
      {"list of the wrong type", Reply(200, R"({"matchedExpList": {"id": 3}, "endIndex": 90})")},
      {"an entry that is no object", Reply(200, R"({"matchedExpList": [)" + good + R"(, 7], "endIndex": 90})")},
      {"an entry without conf", Reply(200, R"({"matchedExpList": [{"id": 9, "scope": {"min": 1, "max": 2}}]})")},
      {"server error", Reply(500, "{}")},
      {"dropped", Reply::dropped()},
      {"truncated transfer", Reply::truncated(200, R"({"matchedExpList": [], "endIndex": 90})")},
  };
  size_t asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answer(c.reply);
    m.preloadTests(11);
    h.settle();
    EXPECT_EQ(requestsTo("/api/experiment").size(), ++asked) << "the next preload asks again";
    EXPECT_FALSE(m.testsLoading());
    ASSERT_EQ(m.experiments().size(), 1u);
    EXPECT_EQ(m.experiments().at(0)->state, Experiment::kRunning);
    EXPECT_EQ(storedState(3), Experiment::kRunning);
    EXPECT_TRUE(db->isPuzzleCached(501));
    EXPECT_EQ(m.cacheEnd(), 0);
    EXPECT_EQ(m.getVarientPuzzleId(11), 501);
    EXPECT_EQ(common(), json({{"exp_group", "b"}, {"exp_id", 3}}));
  }
  EXPECT_FALSE(engine::logcap::contains(online_test::kToken));
}

TEST_F(ABTestingTest, EveryCallerOfADownloadHearsItsOutcome) {
  ABTestingManagerImpl m;
  h.http().setDelay("/api/generalPuzzle/*", 100);
  std::vector<std::string> heard;
  m.preloadPuzzleData(601, [&](bool ok) { heard.push_back("a " + std::to_string(ok)); });
  m.preloadPuzzleData(601, [&](bool ok) { heard.push_back("b " + std::to_string(ok)); });
  m.preloadPuzzleData(601);
  m.preloadPuzzleData(950, [&](bool ok) { heard.push_back("c " + std::to_string(ok)); });
  m.preloadPuzzleData(950, [&](bool ok) { heard.push_back("d " + std::to_string(ok)); });
  EXPECT_TRUE(heard.empty());
  h.settle();
  EXPECT_THAT(heard, ElementsAre("a 1", "b 1", "c 0", "d 0"));
  EXPECT_EQ(downloadsOf(601), 1u);
  EXPECT_EQ(downloadsOf(950), 1u);
  EXPECT_TRUE(ExperimentDB::shared()->isPuzzleCached(601));
  EXPECT_FALSE(ExperimentDB::shared()->isPuzzleCached(950));
  // Cached: at once, without a request.
  m.preloadPuzzleData(601, [&](bool ok) { heard.push_back("e " + std::to_string(ok)); });
  EXPECT_THAT(heard, ElementsAre("a 1", "b 1", "c 0", "d 0", "e 1"));
  EXPECT_EQ(downloadsOf(601), 1u);

  // Bytes that are no puzzle document are not cached, so a later preload fetches them again.
  h.http().on("GET", "/api/generalPuzzle/602/data", [](const Request&) { return Reply(200, "<html>"); });
  bool outcome = true;
  m.preloadPuzzleData(602, [&](bool ok) { outcome = ok; });
  h.settle();
  EXPECT_FALSE(outcome);
  EXPECT_FALSE(ExperimentDB::shared()->isPuzzleCached(602));
  EXPECT_TRUE(engine::logcap::contains("puzzle 602: the reply is not a puzzle document"));
}

TEST_F(ABTestingTest, AVariantReplyPastItsLimitIsRefusedAndNothingIsStored) {
  ABTestingManagerImpl m;
  // A puzzle document with 200,000 nils beside it: a kilobyte on the wire when gzipped.
  json padded = puzzleDocument(604);
  padded["pad"] = json::array();
  for (int i = 0; i < 200000; ++i) padded["pad"].push_back(nullptr);
  const std::string body = bytesOf(padded);
  ASSERT_GT(body.size(), zorva::kMaxVariantReplyBytes);
  h.http().on("GET", "/api/generalPuzzle/604/data", [&](const Request&) { return Reply::gzipped(200, body); });
  h.http().on("GET", "/api/generalPuzzle/606/data", [&](const Request&) { return Reply(200, body); });
  std::vector<std::string> heard;
  for (int puzzle : {604, 605, 606}) {
    m.preloadPuzzleData(puzzle, [&heard, puzzle](bool ok) {
      heard.push_back(std::to_string(puzzle) + " " + std::to_string(ok));
    });
  }
  h.settle();
  EXPECT_THAT(heard, ElementsAre("604 0", "605 1", "606 0"));
  EXPECT_FALSE(ExperimentDB::shared()->isPuzzleCached(604));
  EXPECT_TRUE(ExperimentDB::shared()->isPuzzleCached(605));
  EXPECT_FALSE(ExperimentDB::shared()->isPuzzleCached(606));
  EXPECT_TRUE(engine::logcap::contains("/api/generalPuzzle/604/data failed (status 200): decoded body too large"));
  EXPECT_TRUE(engine::logcap::contains("/api/generalPuzzle/606/data failed"));
  EXPECT_TRUE(engine::logcap::contains("response body exceeds " + std::to_string(zorva::kMaxVariantReplyBytes) +
                                       " bytes"));
}

TEST_F(ABTestingTest, OneReplyAsksForNoMorePuzzlesThanTheDeploymentAllows) {
  ABTestingManagerImpl m;
  answer({{"matchedExpList", {entry(1, 30, 31, "a", {{30, 500}})}}, {"endIndex", 40}});
  m.preloadTests(5);
  h.settle();
  ASSERT_EQ(m.experiments().size(), 1u);

  const int saved = zorva::deployment().maxPuzzlesPerExperimentReply;
  zorva::deployment().maxPuzzlesPerExperimentReply = 4;
  json apply = json::array();
  for (const auto& [level, puzzle] : std::vector<std::pair<int, int>>{{50, 701}, {51, 702}, {52, 702}, {53, 703},
                                                                     {54, 704}, {55, 705}})
    apply.push_back({{"level", level}, {"puzzleId", puzzle}});
  // The known experiment costs nothing; the second new one asks for a puzzle taken already.
  const json listed = {entry(1, 30, 31, "a", {{30, 500}}), entry(2, 60, 61, "b", {{60, 704}}),
                       entry(3, 70, 71, "c", {{70, 801}})};
  answer({{"applyList", apply}, {"matchedExpList", listed}, {"endIndex", 80}});
  m.preloadTests(29);
  h.settle();
  zorva::deployment().maxPuzzlesPerExperimentReply = saved;

  EXPECT_THAT(m.applyList(), ElementsAre(Pair(50, 701), Pair(51, 702), Pair(52, 702), Pair(53, 703), Pair(54, 704)));
  EXPECT_TRUE(engine::logcap::contains("experiment reply: 1 apply-list levels dropped, past the limit of 4 puzzles"));
  EXPECT_EQ(downloadsOf(705), 0u);
  EXPECT_EQ(downloadsOf(704), 1u);
  std::vector<int> ids;
  for (const Experiment* e : m.experiments()) ids.push_back(e->id);
  EXPECT_THAT(ids, ElementsAre(1, 2));
  EXPECT_THAT(states(m), ElementsAre(Experiment::kReady, Experiment::kReady)) << "the known one is not finished";
  EXPECT_TRUE(engine::logcap::contains("experiment 3 dropped: its 1 more puzzles pass the limit of 4"));
  EXPECT_EQ(downloadsOf(801), 0u);
  EXPECT_EQ(storedState(3), -1) << "a dropped experiment is not stored";
}

TEST_F(ABTestingTest, AFailedDownloadLeavesTheExperimentNewUntilALaterPreload) {
  {
    ABTestingManagerImpl m;
    answer({{"matchedExpList", {entry(5, 10, 12, "a", {{10, 950}, {11, 603}})}}, {"endIndex", 20}});
    m.preloadTests(8);
    h.settle();
    EXPECT_THAT(states(m), ElementsAre(Experiment::kNew));
    EXPECT_TRUE(ExperimentDB::shared()->isPuzzleCached(603));
  }
  // The next process downloads the rest.
  h.http().on("GET", "/api/generalPuzzle/950/data", [](const Request&) { return Reply(200, bytesOf(puzzleDocument(950))); });
  ABTestingManagerImpl next;
  h.settle();
  EXPECT_THAT(states(next), ElementsAre(Experiment::kReady));
  EXPECT_EQ(downloadsOf(603), 1u);
}

TEST_F(ABTestingTest, TheStartIndexFollowsTheFirstUnfinishedExperimentOrTheCacheEnd) {
  ExperimentDB* db = ExperimentDB::shared();
  auto reset = [&](int cacheEnd, int start, int state) {
    db->execSql(std::string("DELETE FROM experiments"));
    db->updatePrefs("cacheEnd", cacheEnd);
    if (start < 0) return;
    Experiment* e = Experiment::create();
    e->id = 1;
    e->start = start;
    e->end = start + 5;
    e->state = state;
    db->insertExperiment(e);
  };
  struct Case {
    int cacheEnd, start, state, level, expected;
  };
  const std::vector<Case> cases = {
      {20, -1, 0, 14, -1}, {20, -1, 0, 16, 20}, {0, -1, 0, -1, 0},  {0, -1, 0, 5, 5},
      {0, 30, 1, 3, 29},   {0, 30, 1, 50, 29},  {0, 0, 1, 7, -1},  {20, 30, 3, 16, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cache end " << c.cacheEnd << ", start " << c.start << ", level " << c.level);
    reset(c.cacheEnd, c.start, c.state);
    ABTestingManagerImpl m;
    EXPECT_EQ(m.getPreloadStartIndex(c.level), c.expected);
  }
  // A reply with a lower end index leaves the cache end.
  reset(45, -1, 0);
  ABTestingManagerImpl m;
  answer({{"endIndex", 40}});
  m.preloadTests(44);
  h.settle();
  EXPECT_EQ(m.cacheEnd(), 45);
  EXPECT_EQ(db->queryPrefs("cacheEnd"), 45);
}

// "Delete data" while the database is open: the file goes (a table only the old file had is
// gone too), the manager knows nothing, analytics name no experiment, and a reply that was in
// flight does not land in the new file.
TEST_F(ABTestingTest, ClearingRemovesTheOpenDatabaseFileAndStartsTheManagerEmpty) {
  ExperimentDB::shared()->open(ExperimentDB::kFileName);  // in this test's folder
  zorva::ABTestingManager* manager = zorva::ABTestingManager::shared();
  manager->clearData();
  answer({{"applyList", {{{"level", 20}, {"puzzleId", 700}}}},
          {"matchedExpList", {entry(3, 2, 4, "b", {{3, 501}})}},
          {"endIndex", 40}});
  manager->preloadTests(0);
  h.settle();
  manager->startExperiment(2);
  ASSERT_EQ(manager->getVarientPuzzleId(3), 501);
  ASSERT_EQ(common().value("exp_id", 0), 3);
  const std::string file = h.writablePath(ExperimentDB::kFileName);
  ASSERT_THAT(svc_test::rawQuery(file, "SELECT id FROM experiments"), ElementsAre("3"));
  ASSERT_THAT(svc_test::rawQuery(file, "CREATE TABLE stray (x INTEGER)"), IsEmpty());

  manager->preloadTests(0);  // asks from the experiment's start on
  ASSERT_TRUE(manager->impl()->testsLoading());
  manager->clearData();
  h.settle();
  EXPECT_TRUE(manager->impl()->experiments().empty());
  EXPECT_TRUE(manager->impl()->applyList().empty());
  EXPECT_EQ(manager->impl()->cacheEnd(), 0);
  EXPECT_EQ(manager->getVarientPuzzleId(3), 0);
  EXPECT_EQ(manager->getVarientPuzzleId(20), 0);
  EXPECT_FALSE(common().contains("exp_id"));
  EXPECT_THAT(svc_test::rawQuery(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              ElementsAre("apply_list", "experiments", "prefs", "puzzles"));
  for (const char* table : {"experiments", "apply_list", "puzzles", "prefs"})
    EXPECT_THAT(svc_test::rawQuery(file, std::string("SELECT COUNT(*) FROM ") + table), ElementsAre("0")) << table;
}

}  // namespace
