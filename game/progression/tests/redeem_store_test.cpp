// Redeem links and bonus tokens against the loopback server: every kind of look-up reply, the
// token rules on the wire, a token in flight, a token stored before a kill, a reply that lands
// after the screen changed, and the bonus handler's answer.
#include "game/progression/redeem_store.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/test/http_server.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "framework/services/config/deployment.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/tests/test_support.h"
#include "framework/services/util/documents.h"
#include "game/progression/bonus_manager.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"

using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;

namespace {

constexpr VirtualItemType kKinds[] = {kCoins, kChange, kHints, kRefresh, kWand};

engine::test::HarnessConfig withAssets() {
  engine::test::HarnessConfig config;
  config.assetRoots = {engine::test::assetsDir()};
  return config;
}

class RewardTokenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(getenv("ECHO") != nullptr);
    engine::logcap::clear();
    java.install();
    zorva::BaseDbHelper::setFolder(h.writableDir());
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    RedeemStore::setMessenger([this](const std::string& text) { messages.push_back(text); });
    for (VirtualItemType t : kKinds) CoinManager::shared()->setInt(t, 10);
    h.http().on("GET", "/api/bonus/consume/*", [this](const Request&) { return answer; });
    h.http().on("POST", "/api/bonus/consume/*", [](const Request&) { return Reply(200, "{}"); });
    h.runScene(engine::Scene::create());
  }
  void TearDown() override {
    RedeemStore::setMessenger(nullptr);
    engine::logcap::setEcho(true);
  }

  static std::map<VirtualItemType, int> held() {
    std::map<VirtualItemType, int> out;
    for (VirtualItemType t : kKinds) out[t] = CoinManager::shared()->getCount(t);
    return out;
  }
  std::vector<std::string> paths(const char* method) {
    std::vector<std::string> out;
    for (const Request& r : h.http().requests())
      if (r.method == method) out.push_back(r.target);
    return out;
  }
  static std::vector<std::string> tokensOnDisk(const std::string& file) {
    std::vector<std::string> out;
    const json doc = zorva::parseMsgPackFile(engine::FileSystem::getInstance()->writableFolder() + file);
    if (doc.contains("tokens"))
      for (const json& t : doc["tokens"]) out.push_back(t.get<std::string>());
    return out;
  }
  // Redeems and waits for the look-up and whatever it sends after it.
  void redeem(RedeemStore& store, const std::string& token) {
    ASSERT_TRUE(store.redeemToken(token));
    ASSERT_TRUE(h.runUntil([&] { return !store.isInFlight(token); }, 20));
    h.step(3);
  }
  size_t collectDialogs() const {
    return h.findAll([](engine::Node* n) { return dynamic_cast<CollectCoinDialog*>(n) != nullptr; }).size();
  }

  engine::test::Harness h{withAssets()};
  engine::test::JavaEnv java;
  svc_test::EventRecorder events;
  std::vector<std::string> messages;
  Reply answer{200, ""};
};

TEST_F(RewardTokenTest, EachLookupReplyPaysOrRefusesAndOnlyAPaidTokenIsUsedUp) {
  const std::string kUpgrade = "Please upgrade to the latest version.";
  const std::string kExpired = "The reward is expired.";
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::map<VirtualItemType, int> gained;
    std::string message;  // "" for none
    bool used;
    const char* log;  // a fragment, or null
  };
  const Case cases[] = {
      {"hints", 200, R"({"status":0,"content":{"type":"HINT","count":5}})", {{kHints, 5}}, "", true, nullptr},
      {"wand", 200, R"({"status":0.0,"content":{"type":"WAND","count":2}})", {{kWand, 2}}, "", true, nullptr},
      {"no coins", 200, R"({"status":0,"content":{"type":"COIN","count":0}})", {}, "", true, nullptr},
      {"expired", 200, R"({"status":1})", {}, kExpired, false, nullptr},
      {"status as text", 200, R"({"status":"0","content":{"type":"COIN","count":5}})", {}, "", false, "failed to parse rsp"},
      {"lower case", 200, R"({"status":0,"content":{"type":"coin","count":5}})", {}, kUpgrade, false, nullptr},
      {"unknown", 200, R"({"status":0,"content":{"type":"GEM","count":5}})", {}, kUpgrade, false, nullptr},
      {"negative", 200, R"({"status":0,"content":{"type":"COIN","count":-5}})", {}, "", false, "failed to parse rsp"},
      {"huge", 200, R"({"status":0,"content":{"type":"COIN","count":4000000000}})", {}, "", false, "failed to parse rsp"},
      {"count as text", 200, R"({"status":0,"content":{"type":"COIN","count":"5"}})", {}, "", false, "failed to parse rsp"},
      {"no content", 200, R"({"status":0})", {}, "", false, "failed to parse rsp"},
      {"array", 200, R"([0])", {}, "", false, "failed to parse rsp"},
      {"not JSON", 200, "<html>oops</html>", {}, "", false, "failed to parse rsp"},
      {"forbidden", 403, R"({"status":0,"content":{"type":"COIN","count":5}})", {}, "", false, nullptr},
      {"server error", 500, "", {}, "", false, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RedeemStore store;
    const std::string token = "t" + std::to_string(++n);
    answer = Reply(c.status, c.body);
    messages.clear();
    engine::logcap::clear();
    const size_t posts = paths("POST").size();
    const size_t dialogs = collectDialogs();
    auto before = held();
    redeem(store, token);
    for (VirtualItemType t : kKinds) before[t] += c.gained.count(t) ? c.gained.at(t) : 0;
    EXPECT_EQ(held(), before);
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(RedeemStore().isTokenConsumed(token), c.used);
    if (c.used) h.runUntil([&] { return paths("POST").size() > posts; }, 2);
    EXPECT_EQ(paths("POST").size(), posts + (c.used ? 1 : 0));
    EXPECT_EQ(collectDialogs() > dialogs, c.used);
    if (c.log) {
      EXPECT_TRUE(engine::logcap::contains(c.log));
    }
    EXPECT_FALSE(engine::logcap::contains(c.body.empty() ? "\x01" : c.body));  // a reply is never logged
  }
  EXPECT_EQ(events.named("Prop_get").size(), 2u);
  EXPECT_EQ(events.named("Prop_get").front().params.value("way", ""), "free");
}

TEST_F(RewardTokenTest, AUsedTokenPaysOnceAcrossARestartAndIsNotAskedAgain) {
  answer = Reply(200, R"({"status":0,"content":{"type":"COIN","count":30}})");
  const int coins = CoinManager::shared()->getCoins();
  {
    RedeemStore store;
    redeem(store, "once");
  }
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 30);
  EXPECT_EQ(tokensOnDisk(RedeemStore::kFileName), std::vector<std::string>{"once"});
  ASSERT_TRUE(h.runUntil([&] { return paths("POST").size() == 1; }, 2));

  // As after a kill between writing the token down and paying: the next process refuses it.
  RedeemStore before;
  ASSERT_TRUE(before.saveConsumedToken("stored-then-killed"));
  const size_t asked = h.http().requestCount();
  for (const char* token : {"once", "stored-then-killed"}) {
    RedeemStore restarted;
    EXPECT_FALSE(restarted.redeemToken(token));
  }
  h.step(5);
  EXPECT_EQ(h.http().requestCount(), asked);
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + 30);
  EXPECT_EQ(messages, std::vector<std::string>(2, "You have already claimed the reward."));
}

TEST_F(RewardTokenTest, ATokenIsOnePathSegmentAndBadOrBusyTokensAreNotSent) {
  answer = Reply(200, R"({"status":1})");
  RedeemStore store;
  h.http().setDelay("/api/bonus/consume/*", 200);
  const std::string odd = std::string("a/../b%c\0d", 10);
  ASSERT_TRUE(store.redeemToken(odd));
  EXPECT_FALSE(store.redeemToken(odd));  // still on its way
  EXPECT_FALSE(store.redeemToken(""));
  EXPECT_FALSE(store.redeemToken(std::string(129, 'x')));
  ASSERT_TRUE(h.runUntil([&] { return !store.isInFlight(odd); }, 20));
  EXPECT_EQ(paths("GET"), std::vector<std::string>{"/api/bonus/consume/a%2F%2E%2E%2Fb%25c%00d"});
  EXPECT_TRUE(store.redeemToken(std::string(128, 'x')));
  ASSERT_TRUE(h.runUntil([&] { return !store.isInFlight(std::string(128, 'x')); }, 20));
  EXPECT_EQ(paths("GET").size(), 2u);
}

TEST_F(RewardTokenTest, AReplyAfterTheScreenChangedPaysOnceAndANoReplyLeavesTheTokenFree) {
  RedeemStore store;
  answer = Reply(200, R"({"status":0,"content":{"type":"REFRESH","count":3}})");
  h.http().setDelay("/api/bonus/consume/*", 300);
  const int refresh = CoinManager::shared()->getCount(kRefresh);
  ASSERT_TRUE(store.redeemToken("late"));
  engine::Scene* next = engine::Scene::create();
  engine::Director::getInstance()->replaceScene(next);
  ASSERT_TRUE(h.runUntil([&] { return !store.isInFlight("late"); }, 20));
  h.step(3);
  EXPECT_EQ(CoinManager::shared()->getCount(kRefresh), refresh + 3);
  EXPECT_TRUE(store.isTokenConsumed("late"));

  h.http().setDelay("/api/bonus/consume/*", 0);
  answer.dropConnection = true;
  redeem(store, "dropped");
  EXPECT_FALSE(store.isTokenConsumed("dropped"));
  EXPECT_EQ(CoinManager::shared()->getCount(kRefresh), refresh + 3);
}

TEST_F(RewardTokenTest, BonusTokensAreRecordedOnlyWhenTheHandlerTakesTheirRewards) {
  const std::string valid = R"({"payload":{"status":0,"rewards":[{"type":0,"count":7}]}})";
  struct Case {
    const char* token;
    std::string reply;
    bool take;
    int calls;  // how often the handler hears
    bool valid;  // what it hears
    bool recorded;
  };
  const Case cases[] = {
      {"declined", valid, false, 1, true, false},
      {"taken", valid, true, 1, true, true},
      {"expired", R"({"payload":{"status":2}})", true, 1, false, false},
      {"broken", R"({"payload":[]})", true, 0, false, false},
      {"no rewards", R"({"payload":{"status":0}})", true, 0, false, false},
  };
  BonusManager bonus;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    answer = Reply(200, c.reply);
    int calls = 0;
    bool heard = false;
    json rewards;
    ASSERT_TRUE(bonus.redeemToken(c.token, [&](bool valid, const json& r) {
      ++calls;
      heard = valid;
      rewards = r;
      return c.take;
    }));
    ASSERT_TRUE(h.runUntil([&] { return !bonus.isInFlight(c.token); }, 20));
    h.step(3);
    EXPECT_EQ(calls, c.calls);
    if (c.calls) {
      EXPECT_EQ(heard, c.valid);
    }
    if (heard) {
      EXPECT_EQ(rewards, json::parse(R"([{"type":0,"count":7}])"));
    }
    EXPECT_EQ(BonusManager().isTokenConsumed(c.token), c.recorded);
  }
  h.runUntil([&] { return !paths("POST").empty(); }, 2);
  EXPECT_EQ(paths("POST"), std::vector<std::string>{"/api/bonus/consume/taken"});
  EXPECT_EQ(tokensOnDisk(BonusManager::kFileName), std::vector<std::string>{"taken"});
  EXPECT_EQ(paths("GET").back(), "/api/bonus/consume/no%20rewards/multiple");

  // A used token: the handler hears false at once and nothing is asked.
  int calls = 0;
  EXPECT_FALSE(bonus.redeemToken("taken", [&](bool valid, const json&) {
    EXPECT_FALSE(valid);
    return ++calls > 0;
  }));
  EXPECT_EQ(calls, 1);
  h.step(3);
  EXPECT_EQ(paths("GET").size(), 5u);
  EXPECT_EQ(held()[kCoins], 10);  // the client pays nothing itself
}

}  // namespace
