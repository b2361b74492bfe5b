#include "platform/kd_stats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "engine/base/clock.h"
#include "framework/services/util/documents.h"
#include "online_support.h"
#include "platform/stats.h"

using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using online_test::bytesOf;
using zorva::KDStats;

namespace {

class KDStatsTest : public online_test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    h.http().on("POST", "/api/event", [this](const Request&) { return Reply(status.load(), "{}"); });
  }

  // The batches posted so far, in order.
  std::vector<json> posted() {
    std::vector<json> out;
    for (const auto& r : requestsTo("/api/event")) out.push_back(json::parse(r.body.text()));
    return out;
  }
  static std::vector<std::string> names(const json& doc) {
    std::vector<std::string> out;
    for (const auto& e : doc.at("events")) out.push_back(e.value("eventType", "?"));
    return out;
  }
  json readDocument(const std::string& name) {
    const std::string bytes = readFile(name);
    json doc;
    EXPECT_TRUE(zorva::readStatsDocument(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), doc)) << name;
    return doc;
  }
  // What a process restart keeps: the files, the account file and the settings.
  std::atomic<int> status{200};
};

TEST(KaldorKey, OnlyTheReportedFamiliesPassTheFilter) {
  for (const char* name : {"Game_finish", "Game_failed", "Game", "Notification", "Notification_open"})
    EXPECT_STREQ(getKaldorKey(name), name) << name;
  for (const char* name : {"Fail_show", "Coin_get", "game_finish", "Gam", "Notif", "Notificatio", "", " Game"})
    EXPECT_EQ(getKaldorKey(name), nullptr) << name;
  EXPECT_EQ(getKaldorKey(nullptr), nullptr);
}

TEST(QueueId, SixteenCharactersOfTheAlphabetThatDifferBetweenQueues) {
  std::mt19937 generator(7);
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string id = zorva::genUuid(generator);
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), std::string::npos);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST_F(KDStatsTest, EventsReachTheServiceThroughStatsAsRecordsOfTheirForm) {
  signIn();
  Stats::onAppLaunch();
  Stats::addCommonParameters({{"exp_id", 4}, {"exp_group", "b"}});
  Stats::onEvent("Game_enter");
  Stats::clearCommonParameters({"exp_id", "exp_group"});
  h.settle();
  ASSERT_EQ(posted().size(), 1u) << "the first check after launch finds no report yet";

  Stats::onEvent("Coin_get");  // not reported to the own service
  Stats::onEvent("Game_pause");
  Stats::onEvent("Game_resume", json());
  KDStats::onEvent("Notification_open", std::string(R"({"id":"n1"})"));
  KDStats::onEvent("Notification_tap", std::string("{not json"));
  Stats::onEvent("Game_finish", {{"score", 120}});
  Stats::onEvent("Game_fail", {{"score", 3}});
  h.settle();

  const std::vector<json> batches = posted();
  ASSERT_EQ(batches.size(), 2u);
  const json& first = batches[0].at("events")[0];
  EXPECT_EQ(first, json({{"eventType", "Game_enter"},
                         {"params", {{"exp_group", "b"}, {"exp_id", 4}}},
                         {"cliVer", online_test::kAppVersion},
                         {"createdAt", 1700000000}}));
  const json& second = batches[1].at("events");
  ASSERT_EQ(second.size(), 5u) << second.dump();
  EXPECT_FALSE(second[0].contains("params")) << "the parameterless form carries no params";
  EXPECT_TRUE(second[1].contains("params"));
  EXPECT_TRUE(second[1]["params"].is_null());
  EXPECT_EQ(second[2]["params"], json({{"id", "n1"}}));
  EXPECT_EQ(second[3]["params"], json({{"score", 120}}));
  EXPECT_EQ(names(batches[1]), (std::vector<std::string>{"Game_pause", "Game_resume", "Notification_open",
                                                        "Game_finish", "Game_fail"}));
  EXPECT_TRUE(engine::logcap::contains("parameters of Notification_tap are not JSON"));

  // The batch is the queue document with the send time; the request carries the token.
  const Request r = requestsTo("/api/event").back();
  EXPECT_EQ(r.header("X-KDB-SESSION-TOKEN"), online_test::kToken);
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_TRUE(batches[1].at("clientTimestamp").is_number_integer());
  EXPECT_NE(batches[0].at("uuid"), batches[1].at("uuid")) << "two queues made in the same second";
  EXPECT_FALSE(exists("statsRep.dat"));
  EXPECT_FALSE(engine::logcap::contains(online_test::kToken));
}

TEST_F(KDStatsTest, AfterAnAcceptedBatchFiveRecordsOrFiveMinutesMakeTheNextOne) {
  signIn();
  Stats::onAppLaunch();
  Stats::onEvent("Game_enter");
  h.settle();
  ASSERT_EQ(posted().size(), 1u);

  for (int i = 1; i <= 4; ++i) Stats::onEvent("Game_step_" + std::to_string(i));
  h.settle();
  EXPECT_EQ(posted().size(), 1u) << "four records within 300 s wait";
  EXPECT_EQ(readDocument("stats.dat").at("events").size(), 4u);

  Stats::onEvent("Game_step_5");
  h.settle();
  ASSERT_EQ(posted().size(), 2u);
  EXPECT_EQ(posted()[1].at("events").size(), 5u);
  EXPECT_FALSE(exists("stats.dat"));

  // Just under five minutes is not enough; more than five are.
  h.advance(299.f, 1.f);
  Stats::onEvent("Game_late");
  h.settle();
  EXPECT_EQ(posted().size(), 2u);
  h.advance(2.f, 1.f);
  Stats::onEvent("Game_later");
  h.settle();
  ASSERT_EQ(posted().size(), 3u);
  EXPECT_EQ(names(posted()[2]), (std::vector<std::string>{"Game_late", "Game_later"}));
}

TEST_F(KDStatsTest, ABatchTheServerRefusedSurvivesARestartAndIsSentOnce) {
  signIn();
  status = 500;
  Stats::onAppLaunch();
  Stats::onEvent("Game_enter");
  h.settle();
  ASSERT_EQ(posted().size(), 1u);
  const json batch = posted()[0];
  EXPECT_EQ(readDocument("statsRep.dat"), json({{"events", batch.at("events")}, {"uuid", batch.at("uuid")}}))
      << "the file holds the batch without its send time";

  // The next record sends the same batch again and waits in the queue itself.
  h.advance(2.f, 1.f);
  Stats::onEvent("Game_finish");
  h.settle();
  ASSERT_EQ(posted().size(), 2u);
  EXPECT_EQ(posted()[1].at("uuid"), batch.at("uuid"));
  EXPECT_EQ(posted()[1].at("events"), batch.at("events"));
  EXPECT_NE(posted()[1].at("clientTimestamp"), batch.at("clientTimestamp"));
  EXPECT_EQ(names(readDocument("stats.dat")), std::vector<std::string>{"Game_finish"});

  // After the restart the server takes it; records that come while it is on its way do not send
  // it a second time.
  status = 200;
  h.http().setDelay("/api/event", 300);
  h.settle();
  KDStats::destroyInstance();
  h.restart();
  Stats::onAppLaunch();
  for (const char* name : {"Game_a", "Game_b", "Game_c"}) Stats::onEvent(name);
  h.settle();
  std::vector<json> sent = posted();
  ASSERT_EQ(sent.size(), 3u) << "one more send after the restart";
  EXPECT_EQ(sent[2].at("uuid"), batch.at("uuid"));
  EXPECT_EQ(sent[2].at("events"), batch.at("events"));
  EXPECT_FALSE(exists("statsRep.dat"));
  EXPECT_EQ(names(readDocument("stats.dat")), (std::vector<std::string>{"Game_finish", "Game_a", "Game_b", "Game_c"}));

  // The waiting queue becomes the next batch, under its own id.
  Stats::onEvent("Game_d");
  h.settle();
  sent = posted();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_NE(sent[3].at("uuid"), batch.at("uuid"));
  EXPECT_EQ(names(sent[3]), (std::vector<std::string>{"Game_finish", "Game_a", "Game_b", "Game_c", "Game_d"}));
}

TEST_F(KDStatsTest, WithoutAnAccountRecordsGatherUpToTheLimit) {
  Stats::onAppLaunch();
  for (int i = 0; i < 102; ++i) Stats::onEvent("Game_" + std::to_string(i));
  h.settle();
  EXPECT_TRUE(posted().empty());
  const json queue = readDocument("stats.dat");
  ASSERT_EQ(queue.at("events").size(), 101u);
  EXPECT_EQ(queue.at("events").back().at("eventType"), "Game_100");
  EXPECT_EQ(engine::logcap::count("too many events to report, ignore"), 1u);

  // Once the player has an account the whole queue goes at the next check.
  signIn();
  Stats::onAppEnterForeground();
  h.settle();
  ASSERT_EQ(posted().size(), 1u);
  EXPECT_EQ(posted()[0].at("events").size(), 101u);
}

TEST_F(KDStatsTest, UnreadableFilesAreRemovedWithoutTakingTheOtherOneAlong) {
  const json queued = {{"events", {{{"eventType", "Game_enter"}, {"cliVer", "1.0"}, {"createdAt", 5}}}},
                       {"uuid", "QUEUEQUEUEQUEUE1"}};
  const json batch = {{"events", {{{"eventType", "Game_old"}, {"cliVer", "1.0"}, {"createdAt", 4}}}},
                      {"uuid", "BATCHBATCHBATCH1"}};
  struct Case {
    const char* what;
    std::string report;  // "" for no file
    std::string cache;
    const char* log;
    std::vector<std::string> sent;  // the id of each batch sent, in order
  };
  const std::vector<Case> cases = {
      {"batch with trailing bytes", bytesOf(batch) + "x", bytesOf(queued), "failed to parse stats reporting",
       {"QUEUEQUEUEQUEUE1"}},
      {"truncated queue", bytesOf(batch), bytesOf(queued).substr(0, 20), "failed to parse stats cache",
       {"BATCHBATCHBATCH1"}},
      {"queue of the wrong shape", bytesOf(batch), bytesOf({{"events", "many"}}), "failed to parse stats cache",
       {"BATCHBATCHBATCH1"}},
      {"queue that is no document", "", "\xc1garbage", "failed to parse stats cache", {}},
  };
  signIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.http().reset();
    h.http().on("POST", "/api/event", [](const Request&) { return Reply(200, "{}"); });
    engine::logcap::clear();
    if (!c.report.empty()) writeFile("statsRep.dat", c.report);
    writeFile("stats.dat", c.cache);
    KDStats::destroyInstance();
    Stats::onAppLaunch();
    h.settle();
    EXPECT_EQ(engine::logcap::count(c.log), 1u);
    std::vector<std::string> sent;
    for (const json& b : posted()) sent.push_back(b.at("uuid"));
    EXPECT_EQ(sent, c.sent);
    // What could be read went out; what could not is gone from disk.
    EXPECT_FALSE(exists("statsRep.dat"));
    EXPECT_FALSE(exists("stats.dat"));
  }
}

TEST_F(KDStatsTest, ForegroundPeriodsOfFiveSecondsOrMoreEndWithTheirDuration) {
  signIn();
  Stats::onAppLaunch();
  h.advance(4.9f, 0.1f);
  Stats::onAppEnterBackground();
  h.settle();
  EXPECT_TRUE(posted().empty());
  EXPECT_FALSE(exists("stats.dat"));

  Stats::onAppEnterForeground();
  h.advance(12.7f, 0.1f);
  Stats::onAppEnterBackground();
  h.settle();
  EXPECT_TRUE(posted().empty()) << "in the background a record starts no batch";
  const json queue = readDocument("stats.dat");
  ASSERT_EQ(queue.at("events").size(), 1u);
  EXPECT_EQ(queue.at("events")[0].at("eventType"), "end_session");
  EXPECT_EQ(queue.at("events")[0].at("params"), json({{"duration", 12}}));

  Stats::onAppEnterForeground();
  h.settle();
  ASSERT_EQ(posted().size(), 1u) << "the return to the foreground checks for a report";
  EXPECT_EQ(names(posted()[0]), std::vector<std::string>{"end_session"});
}

TEST_F(KDStatsTest, RealTimeNamesSendAtOnceEvenInTheBackground) {
  signIn();
  Stats::onAppLaunch();
  Stats::onEvent("Game_enter");
  h.settle();
  ASSERT_EQ(posted().size(), 1u);
  KDStats::setRealTimeEvents({"Notification_open"});
  Stats::onAppEnterBackground();
  Stats::onEvent("Game_quiet");
  Stats::onEvent("Notification_open");
  h.settle();
  ASSERT_EQ(posted().size(), 2u);
  EXPECT_EQ(names(posted()[1]), (std::vector<std::string>{"Game_quiet", "Notification_open"}));
}

}  // namespace
