#include "platform/stats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "platform/stats_sink.h"

using nlohmann::json;
using ::testing::ElementsAre;

namespace {

// Writes every receiver call as one line: "receiver name params", where params is "-" for a
// parameterless call and the compact JSON text otherwise.
class RecordingSink : public StatsSink {
 public:
  std::vector<std::string> calls;

  void platformEvent(const std::string& name, const json* params) override { add("platform", name, params); }
  void platformUserProperty(const std::string& name, const std::string& value) override {
    calls.push_back("property " + name + " " + value);
  }
  void ownServiceEvent(const std::string& name, const json* params) override { add("own", name, params); }
  void ownServiceAppLaunch() override { calls.push_back("own launch"); }
  void ownServiceEnterBackground() override { calls.push_back("own background"); }
  void ownServiceEnterForeground() override { calls.push_back("own foreground"); }
  void attributionEvent(const std::string& token) override { calls.push_back("attribution " + token); }

 private:
  void add(const char* receiver, const std::string& name, const json* params) {
    calls.push_back(std::string(receiver) + " " + name + " " + (params ? params->dump() : "-"));
  }
};

class StatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Stats::setSink(&sink);
    ASSERT_EQ(setAdjustEventTokens({{"Game_enter", "ge0001"}, {"Pause_show", "ps0001"}}), 2u);
  }
  void TearDown() override {
    Stats::clearCommonParameters({"exp_id", "exp_group"});
    Stats::setSink(nullptr);
  }
  RecordingSink sink;
};

TEST_F(StatsTest, EventWithoutCommonParametersUsesParameterlessCallsInOrder) {
  Stats::onEvent("Game_enter");
  Stats::onEvent("Coin_get");
  EXPECT_THAT(sink.calls, ElementsAre("platform Game_enter -", "own Game_enter -", "attribution ge0001",
                                      "platform Coin_get -", "own Coin_get -"));
}

TEST_F(StatsTest, EventWithNullParametersUsesTheParameterForm) {
  Stats::onEvent("Coin_get", json());
  Stats::onEvent("Coin_get", {{"n", 3}});
  EXPECT_THAT(sink.calls, ElementsAre("platform Coin_get null", "own Coin_get null",
                                      "platform Coin_get {\"n\":3}", "own Coin_get {\"n\":3}"));
}

TEST_F(StatsTest, CommonParametersRideOnEveryEventAndReplaceTheCallersMembers) {
  Stats::addCommonParameters({{"exp_group", "b"}, {"exp_id", 7}});
  Stats::onEvent("Pause_show");
  Stats::onEvent("Level_end", {{"exp_id", 1}, {"lv", 4}});
  EXPECT_THAT(sink.calls,
              ElementsAre("platform Pause_show {\"exp_group\":\"b\",\"exp_id\":7}",
                          "own Pause_show {\"exp_group\":\"b\",\"exp_id\":7}", "attribution ps0001",
                          "platform Level_end {\"exp_group\":\"b\",\"exp_id\":7,\"lv\":4}",
                          "own Level_end {\"exp_group\":\"b\",\"exp_id\":7,\"lv\":4}"));
}

TEST_F(StatsTest, ClearedCommonParametersCountAsEmpty) {
  Stats::addCommonParameters({{"exp_group", "b"}, {"exp_id", 7}});
  Stats::addCommonParameters({{"exp_id", 8}});
  Stats::onEvent("Coin_get");
  Stats::clearCommonParameter("missing");
  Stats::clearCommonParameters({"exp_id", "exp_group"});
  Stats::onEvent("Coin_get");
  EXPECT_THAT(sink.calls, ElementsAre("platform Coin_get {\"exp_group\":\"b\",\"exp_id\":8}",
                                      "own Coin_get {\"exp_group\":\"b\",\"exp_id\":8}",
                                      "platform Coin_get -", "own Coin_get -"));
}

TEST_F(StatsTest, NonObjectInputsAreNeitherMergedNorStored) {
  Stats::addCommonParameters(json::array({1, 2}));
  Stats::onEvent("Coin_get");
  Stats::addCommonParameters({{"exp_id", 7}});
  Stats::onEvent("Coin_get", json::array({1}));
  EXPECT_THAT(sink.calls, ElementsAre("platform Coin_get -", "own Coin_get -", "platform Coin_get [1]",
                                      "own Coin_get [1]"));
}

TEST_F(StatsTest, LifeCycleGoesToTheOwnService) {
  Stats::onAppLaunch();
  Stats::onAppEnterBackground();
  Stats::onAppEnterForeground();
  EXPECT_THAT(sink.calls, ElementsAre("own launch", "own background", "own foreground"));
}

TEST_F(StatsTest, EveryFixedNameTakesAToken) {
  const auto& names = adjustEventNames();
  ASSERT_EQ(names.size(), 128u);
  json tokens = json::object();
  for (size_t i = 0; i < names.size(); ++i) {
    std::string digits = std::to_string(100000 + i);
    tokens[names[i]] = "t" + digits.substr(1);
  }
  EXPECT_EQ(setAdjustEventTokens(tokens), 128u);
  for (const char* name : {"Level_clear_5", "Level_clear_6", "Level_clear_7", "Day_7_retention",
                           "Total_Ads_Revenue_001"})
    EXPECT_NE(getAdjustKey(name), nullptr) << name;
  EXPECT_EQ(getAdjustKey("Level_clear_26"), nullptr);
  EXPECT_EQ(getAdjustKey("game_enter"), nullptr);  // names compare case-sensitively
  EXPECT_EQ(getAdjustKey(nullptr), nullptr);
}

TEST_F(StatsTest, MalformedTokensAndUnknownNamesAreRefusedWithoutLoggingTheToken) {
  engine::logcap::clear();
  EXPECT_EQ(setAdjustEventTokens({{"Fail_show", "SECRET"}, {"Fail_close", 12}, {"Coin_get", "abc123"},
                                  {"Pause_exit", "px0001"}}),
            1u);
  const char* kept = getAdjustKey("Fail_show");  // none, or one an earlier load gave
  EXPECT_TRUE(kept == nullptr || std::string(kept) != "SECRET");
  EXPECT_EQ(getAdjustKey("Coin_get"), nullptr);
  EXPECT_STREQ(getAdjustKey("Pause_exit"), "px0001");
  EXPECT_TRUE(engine::logcap::contains("Fail_show"));
  EXPECT_FALSE(engine::logcap::contains("SECRET"));
  EXPECT_EQ(setAdjustEventTokens(json::array()), 0u);
}

TEST_F(StatsTest, IntegerUserPropertiesAreFormattedByTheirRules) {
  Stats::setUserPropertyPrecision("coins", {{0, 1}, {100, 10}, {1000, 100}});
  Stats::setUserPropertyPrecision("empty", {});
  Stats::setUserPropertyPrecision("broken", {{0, 0}});
  struct Case { const char* name; int32_t value; const char* text; };
  for (const Case& c : {Case{"max_lv", 37, "37"}, Case{"max_lv", -5, "-5"}, Case{"coins", 99, "99"},
                        Case{"coins", 257, "250"}, Case{"coins", 1234, "1200"}, Case{"coins", -7, "-7"},
                        Case{"empty", 1234, "1234"}, Case{"broken", 42, "42"}})
    EXPECT_EQ(UserPropertyFormatter::getFormatter(c.name).format(c.value), c.text) << c.name << " " << c.value;

  Stats::setUserProperty("max_lv", 37);
  Stats::setUserProperty("coins", 257);
  Stats::setUserProperty("country", "de");
  EXPECT_THAT(sink.calls, ElementsAre("property max_lv 37", "property coins 250", "property country de"));
}

}  // namespace
