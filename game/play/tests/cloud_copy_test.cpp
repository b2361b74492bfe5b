// The cloud copy against a server on the loopback address.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "app/settings.h"
#include "framework/services/config/deployment.h"
#include "game/play/game_state.h"
#include "game/play/tests/level_test_support.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/social/account_store.h"

using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;

namespace {

class CloudCopyTest : public level_test::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    useShippedWorlds();
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    h.http().on("GET", "/api/accountData", [this](const Request&) { return Reply(status, reply); });
    // The server's thread may still answer an upload while the fixture is torn down.
    h.http().on("POST", "/api/accountData", [status = uploadStatus](const Request&) { return Reply(*status, "{}"); });
  }

  void signIn(AccountType type) {
    const json account = {{"token", "tok-1"}, {"id", 9}, {"name", "P"}, {"type", static_cast<int>(type)}, {"ts", 1}};
    const std::vector<uint8_t> bytes = json::to_msgpack(account);
    std::ofstream(getAccountFile(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    AccountStore::shared()->loadData();
  }
  void local(int level, std::map<int, int> items) {
    Settings::set(Settings::kTotalFinished, level);
    UserData::shared()->loadData();
    services().items = std::move(items);
    services().writes.clear();
  }
  // Fetches and merges; answers what the callback heard.
  bool fetch() {
    std::optional<bool> heard;
    UserData::shared()->loadServerData([&](bool ok) { heard = ok; });
    EXPECT_TRUE(h.runUntil([&] { return heard.has_value(); }, 10));
    h.settle(10);
    return heard.value_or(false);
  }
  std::vector<Request> uploadRequests() {
    std::vector<Request> out;
    for (const Request& r : h.http().requests())
      if (r.method == "POST" && r.path() == "/api/accountData") out.push_back(r);
    return out;
  }
  std::vector<json> uploads() {
    std::vector<json> out;
    for (const Request& r : uploadRequests()) out.push_back(json::parse(r.body.text()));
    return out;
  }
  size_t fetches() {
    size_t n = 0;
    for (const Request& r : h.http().requests()) n += r.method == "GET" && r.path() == "/api/accountData";
    return n;
  }
  static json record(int l, int co, int ji, int hi, int ref, int rec, int i, int wd) {
    return {{"l", l}, {"co", co}, {"ji", ji}, {"hi", hi}, {"ref", ref}, {"rec", rec}, {"i", i}, {"wd", wd}};
  }
  void finish(int globalIndex) {
    Puzzle* p = nullptr;
    for (WorldData* w : WorldManager::shared()->getWorlds())
      if (!p && globalIndex <= w->getLastPuzzleGlobalIndex()) p = w->getPuzzle(globalIndex - w->getFirstPuzzleGlobalIndex());
    ASSERT_NE(p, nullptr);
    p->loadData(nullptr);
    RandomSource rng(1);
    engine::RefPtr<GameState> state(new GameState(p->getData(), &rng));
    state->release();
    UserData::shared()->saveFinished(p, 3, state.get(), false);
    h.settle(10);
  }

  int status = 200;
  std::string reply = "null";
  std::shared_ptr<std::atomic<int>> uploadStatus = std::make_shared<std::atomic<int>>(200);
};

TEST_F(CloudCopyTest, TheMergeKeepsTheSideThatIsFurtherOn) {
  signIn(AccountType::Facebook);
  UserData* user = UserData::shared();

  // No copy yet: this device's level and counts go up.
  local(10, {{kCoins, 300}, {kHints, 4}, {kWand, 1}});
  reply = "null";
  EXPECT_TRUE(fetch());
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0], json({{"level", 10}, {"data", record(10, 300, 0, 4, 0, 0, 0, 1)}}));
  EXPECT_TRUE(user->hasMergedCloudCopy());
  EXPECT_TRUE(services().writes.empty());

  // The server is ahead: its level and counts replace the local ones, a negative count as 0.
  local(10, {{kCoins, 300}, {kHints, 4}});
  reply = json({{"level", 12}, {"data", record(12, 50, 1, -3, 2, 1, 4, 1)}}).dump();
  EXPECT_TRUE(fetch());
  EXPECT_EQ(uploads().size(), 1u) << "nothing is uploaded";
  EXPECT_EQ(user->getTotalFinished(), 12);
  EXPECT_EQ(Settings::getInt(Settings::kTotalFinished, 0), 12);
  EXPECT_EQ(services().items,
            (std::map<int, int>{{0, 50}, {1, 1}, {2, 0}, {3, 2}, {4, 1}, {5, 4}, {6, 1}}));
  EXPECT_EQ(services().writes.front(), std::make_pair(0, 50)) << "coins first";

  // Equal levels: the larger count of each item, on both sides.
  local(12, {{kCoins, 300}, {kHints, 4}});
  reply = json({{"level", 12}, {"data", record(12, 500, 0, 2, 0, 0, 0, 0)}}).dump();
  EXPECT_TRUE(fetch());
  ASSERT_EQ(uploads().size(), 2u);
  EXPECT_EQ(uploads()[1], json({{"level", 12}, {"data", record(12, 500, 0, 4, 0, 0, 0, 0)}}));
  EXPECT_EQ(services().items[kCoins], 500);
  EXPECT_EQ(services().items[kHints], 4);

  // Equal levels and counts: nothing to send.
  local(12, {{kCoins, 500}, {kHints, 4}});
  reply = json({{"level", 12}, {"data", record(12, 500, 0, 4, 0, 0, 0, 0)}}).dump();
  EXPECT_TRUE(fetch());
  EXPECT_EQ(uploads().size(), 2u);

  // The server is ahead with no items: only the level moves; the store keeps its counts.
  local(12, {{kCoins, 500}});
  reply = json({{"level", 20}, {"data", json::object()}}).dump();
  EXPECT_TRUE(fetch());
  EXPECT_EQ(user->getTotalFinished(), 20);
  EXPECT_TRUE(services().writes.empty());
  EXPECT_EQ(services().items[kCoins], 500);
  EXPECT_EQ(uploads().size(), 2u);
}

TEST_F(CloudCopyTest, RepliesOfTheWrongShapeChangeNothing) {
  signIn(AccountType::Google);
  for (const char* body : {"{}", R"({"level":"3"})", R"({"level":-1})", R"({"level":1.5})",
                           R"({"level":3,"data":[1]})", R"({"level":9999999999})", "[1,2]", "not json", "",
                           R"({"level":3,"data":{"co":"many"}})"}) {
    SCOPED_TRACE(body);
    local(10, {{kCoins, 300}});
    reply = body;
    const bool wellFormed = std::string(body).find("many") != std::string::npos;
    EXPECT_EQ(fetch(), wellFormed) << "a count of the wrong type only keeps that count at 0";
    EXPECT_EQ(UserData::shared()->getTotalFinished(), 10);
    EXPECT_EQ(services().items[kCoins], 300);
    EXPECT_TRUE(services().writes.empty());
  }
  EXPECT_EQ(uploads().size(), 1u) << "only the well-formed reply, behind this device, was answered";
  EXPECT_EQ(uploads()[0]["data"]["co"], 300);

  status = 500;
  reply = "null";
  local(10, {});
  EXPECT_FALSE(fetch());
  EXPECT_EQ(uploads().size(), 1u);
}

TEST_F(CloudCopyTest, AGuestHasNoCloudCopy) {
  signIn(AccountType::Guest);
  local(3, {{kCoins, 100}});
  std::optional<bool> synced;
  UserData::shared()->sync([&](bool ok) { synced = ok; });
  ASSERT_TRUE(h.runUntil([&] { return synced.has_value(); }));
  EXPECT_TRUE(*synced);
  finish(3);
  EXPECT_EQ(fetches(), 0u);
  EXPECT_TRUE(uploads().empty());
}

TEST_F(CloudCopyTest, FirstFinishesUploadOnlyOnceTheCopyWasMerged) {
  signIn(AccountType::Facebook);
  // A reinstall: the server's copy is far ahead of this device. The first finish fetches and
  // merges before anything is sent, so the copy is taken over, not overwritten.
  local(3, {{kCoins, 100}});
  reply = json({{"level", 40}, {"data", record(40, 900, 0, 0, 0, 0, 0, 0)}}).dump();
  finish(3);
  EXPECT_EQ(fetches(), 1u);
  EXPECT_TRUE(uploads().empty());
  EXPECT_EQ(UserData::shared()->getTotalFinished(), 40);
  EXPECT_EQ(services().items[kCoins], 900);

  // Merged now: the next first finish uploads at once, a replay sends nothing.
  finish(40);
  EXPECT_EQ(fetches(), 1u);
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0], json({{"level", 41}, {"data", record(41, 900, 0, 0, 0, 0, 0, 0)}}));
  finish(40);
  EXPECT_EQ(uploads().size(), 1u);

  // sync for a signed-in player fetches and merges.
  std::optional<bool> synced;
  reply = "null";
  UserData::shared()->sync([&](bool ok) { synced = ok; });
  ASSERT_TRUE(h.runUntil([&] { return synced.has_value(); }, 10));
  EXPECT_TRUE(*synced);
  EXPECT_EQ(fetches(), 2u);
}

// What this process played since it merged the copy goes up before a sign-out takes the token;
// a copy the server holds already, a copy never merged (the server's may be ahead), a refused
// token and a deleted account send nothing.
TEST_F(CloudCopyTest, ASignOutFirstUploadsAMergedCopyThatIsAheadUnderTheAccountsToken) {
  h.http().on("POST", "/api/user/register",
              [](const Request&) { return Reply(200, R"({"token":"tok-guest","id":10})"); });
  struct Case {
    const char* what;
    int fetchStatus;
    std::function<void()> sinceMerge;
    void (AccountStore::*signOut)();
    bool uploads;
    int level, coins;  // of the upload
  };
  const auto spend = [this] { services().items[kCoins] = 120; };
  const Case cases[] = {
      {"coins spent", 200, spend, &AccountStore::signOutByUser, true, 10, 120},
      {"a level finished, its upload refused", 200,
       [this] {
         *uploadStatus = 500;
         finish(10);
         *uploadStatus = 200;
       },
       &AccountStore::signOut, true, 11, 300},
      {"a level finished and uploaded", 200, [this] { finish(10); }, &AccountStore::signOut, false, 0, 0},
      {"nothing changed", 200, [] {}, &AccountStore::signOutByUser, false, 0, 0},
      {"never merged", 500, spend, &AccountStore::signOut, false, 0, 0},
      {"token refused", 200, spend, &AccountStore::onSessionRefused, false, 0, 0},
      {"account deleted", 200, spend, &AccountStore::clearData, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    signIn(AccountType::Facebook);
    local(10, {{kCoins, 300}});
    status = c.fetchStatus;
    reply = json({{"level", 10}, {"data", record(10, 300, 0, 0, 0, 0, 0, 0)}}).dump();
    EXPECT_EQ(fetch(), c.fetchStatus == 200);
    c.sinceMerge();
    const size_t before = uploadRequests().size();
    (AccountStore::shared()->*c.signOut)();
    h.settle(10);
    EXPECT_TRUE(AccountStore::shared()->isGuest());
    EXPECT_FALSE(UserData::shared()->hasMergedCloudCopy()) << "the copy belonged to the old account";
    const std::vector<Request> sent = uploadRequests();
    ASSERT_EQ(sent.size() - before, c.uploads ? 1u : 0u);
    if (!c.uploads) continue;
    EXPECT_EQ(sent.back().header("X-KDB-SESSION-TOKEN"), "tok-1");
    EXPECT_EQ(json::parse(sent.back().body.text()),
              json({{"level", c.level}, {"data", record(c.level, c.coins, 0, 0, 0, 0, 0, 0)}}));
  }
}

TEST_F(CloudCopyTest, ACopyFetchedForAnAccountThatSignedOutMeanwhileIsNotMerged) {
  signIn(AccountType::Google);
  local(10, {{kCoins, 300}});
  reply = json({{"level", 40}, {"data", record(40, 900, 0, 0, 0, 0, 0, 0)}}).dump();
  std::optional<bool> heard;
  UserData::shared()->loadServerData([&](bool ok) { heard = ok; });
  AccountStore::shared()->signOut();
  ASSERT_TRUE(h.runUntil([&] { return heard.has_value(); }, 10));
  EXPECT_FALSE(*heard);
  EXPECT_EQ(UserData::shared()->getTotalFinished(), 10);
  EXPECT_EQ(services().items[kCoins], 300);
  EXPECT_FALSE(UserData::shared()->hasMergedCloudCopy());
}

}  // namespace
