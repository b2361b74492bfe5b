#include "platform/quantile_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "online_support.h"

using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using online_test::bytesOf;

namespace {

const json kHistogram = {{"buckets", {{{"mean", 100}, {"n", 10}}, {{"mean", 200}, {"n", 30}}, {{"mean", 300}, {"n", 60}}}}};

class QuantileTest : public online_test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    h.http().on("GET", "/api/user/quantile", [this](const Request&) {
      std::lock_guard<std::mutex> lock(mutex);
      return reply;
    });
    h.http().on("POST", "/api/user/quantile", [](const Request&) { return Reply(200, "{}"); });
  }
  void answer(Reply r) {
    std::lock_guard<std::mutex> lock(mutex);
    reply = std::move(r);
  }
  std::vector<int> means(const QuantileManager& m) {
    std::vector<int> out;
    for (const auto& b : m.buckets()) out.push_back(b.mean);
    return out;
  }

  std::mutex mutex;
  Reply reply{200, json({{"result", {{"buckets", {{{"mean", 50}, {"n", 4}}, {{"mean", 80}, {"n", 6}}}}}}}).dump()};
};

TEST_F(QuantileTest, ARankInterpolatesInTheHistogramAndNeverDividesByNothing) {
  QuantileManager m;
  EXPECT_FLOAT_EQ(m.getMyRank(150), -1.0f) << "no buckets";
  m.setDefaultConfig(kHistogram);
  struct Case {
    int score;
    float rank;
  };
  for (const Case& c : std::vector<Case>{{150, 0.25f}, {50, 0.05f}, {100, 0.1f}, {299, 0.994f}, {0, 0.0f},
                                         {300, 0.999f}, {5000, 0.999f}}) {
    EXPECT_NEAR(m.getMyRank(c.score), c.rank, 1e-6) << c.score;
    EXPECT_NEAR(m.lastRank(), c.rank, 1e-6);
  }
  // Buckets whose counts sum to nothing, or a first mean of zero, give no division.
  h.settle();
  std::error_code ec;
  std::filesystem::remove(h.writablePath(QuantileManager::kFileName), ec);
  QuantileManager zero;
  zero.setDefaultConfig({{"buckets", {{{"mean", 100}, {"n", 0}}, {{"mean", 200}, {"n", 0}}}}});
  EXPECT_FLOAT_EQ(zero.getMyRank(150), -1.0f);
  h.settle();
  std::filesystem::remove(h.writablePath(QuantileManager::kFileName), ec);
  QuantileManager flat;
  flat.setDefaultConfig({{"buckets", {{{"mean", 0}, {"n", 5}}, {{"mean", 10}, {"n", 5}}}}});
  EXPECT_NEAR(flat.getMyRank(-3), 0.0f, 1e-6);
  EXPECT_NEAR(flat.getMyRank(5), 0.75f, 1e-6);
}

TEST_F(QuantileTest, TheHistogramIsFetchedOncePerLocalDayAndKeptInItsFile) {
  QuantileManager m;
  std::vector<bool> heard;
  m.loadQuantile([&](bool ok) { heard.push_back(ok); });
  h.settle();
  ASSERT_EQ(heard, std::vector<bool>{true});
  ASSERT_EQ(requestsTo("/api/user/quantile").size(), 1u);
  EXPECT_EQ(requestsTo("/api/user/quantile")[0].target, "/api/user/quantile?type=total");
  EXPECT_EQ(means(m), (std::vector<int>{50, 80}));
  EXPECT_EQ(m.time(), 1700000000);

  m.loadQuantile([&](bool ok) { heard.push_back(ok); });
  EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "the same day answers at once";
  h.settle();
  EXPECT_EQ(requestsTo("/api/user/quantile").size(), 1u);

  QuantileManager reloaded;
  EXPECT_EQ(means(reloaded), (std::vector<int>{50, 80}));
  EXPECT_EQ(reloaded.time(), 1700000000);
  // A downloaded histogram is not replaced by the built-in one.
  reloaded.setDefaultConfig(kHistogram);
  EXPECT_EQ(means(reloaded), (std::vector<int>{50, 80}));

  h.advance(86400.f, 60.f);
  reloaded.loadQuantile({});
  h.settle();
  EXPECT_EQ(requestsTo("/api/user/quantile").size(), 2u) << "the next day asks again";
}

TEST_F(QuantileTest, AReplyWithoutABucketListKeepsTheHistogram) {
  QuantileManager m;
  m.setDefaultConfig(kHistogram);
  for (const Reply& r : {Reply(200, "not json"), Reply(200, "[]"), Reply(200, R"({"result": 5})"),
                         Reply(200, R"({"result": {"buckets": "many"}})"), Reply(500, "{}"), Reply::dropped()}) {
    SCOPED_TRACE(r.body);
    answer(r);
    bool heard = true;
    m.loadQuantile([&](bool ok) { heard = ok; });
    h.settle();
    EXPECT_FALSE(heard);
    EXPECT_EQ(means(m), (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(m.time(), 0) << "the next refresh asks again";
  }
  EXPECT_EQ(requestsTo("/api/user/quantile").size(), 6u);
}

TEST_F(QuantileTest, AnUnreadableFileLeavesTheManagerEmpty) {
  writeFile(QuantileManager::kFileName, "\xc1 not msgpack");
  QuantileManager broken;
  EXPECT_TRUE(broken.buckets().empty());
  EXPECT_EQ(broken.time(), 0);
  EXPECT_TRUE(engine::logcap::contains("Invalid quantile file"));

  writeFile(QuantileManager::kFileName, bytesOf({{"buckets", "x"}, {"time", 99}}));
  QuantileManager wrong;
  EXPECT_TRUE(wrong.buckets().empty());
  EXPECT_EQ(wrong.time(), 99);
}

TEST_F(QuantileTest, OneScoreUploadAtATime) {
  QuantileManager m;
  h.http().setDelay("/api/user/quantile", 100);
  m.uploadScore(1234);
  m.uploadScore(99);
  h.settle();
  m.uploadScore(1500);
  h.settle();
  std::vector<json> bodies;
  for (const auto& r : h.http().requests())
    if (r.method == "POST") bodies.push_back(json::parse(r.body.text()));
  EXPECT_EQ(bodies, (std::vector<json>{{{"score", 1234}, {"type", "total"}}, {{"score", 1500}, {"type", "total"}}}));
}

}  // namespace
