#include "platform/user_time_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "engine/base/clock.h"
#include "online_support.h"
#include "platform/stats.h"
#include "platform/stats_sink.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int64_t kDay = 86400;
// 14 November 2023, 12:00 UTC: far from midnight, so whole days keep the time of day.
constexpr int64_t kNoon = 1699963200;

class EventSink : public StatsSink {
 public:
  std::vector<std::string> events;
  std::map<std::string, std::string> properties;

  void platformEvent(const std::string& name, const nlohmann::json*) override { events.push_back(name); }
  void platformUserProperty(const std::string& name, const std::string& value) override { properties[name] = value; }
  void ownServiceEvent(const std::string&, const nlohmann::json*) override {}
  void ownServiceAppLaunch() override {}
  void ownServiceEnterBackground() override {}
  void ownServiceEnterForeground() override {}
  void attributionEvent(const std::string&) override {}
};

class UserTimeTrackerTest : public online_test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // Calendar days are local ones; the tests count them in UTC.
    setenv("TZ", "UTC", 1);
    tzset();
    Stats::setSink(&sink);
  }
  void TearDown() override {
    Stats::setSink(nullptr);
    OnlineTest::TearDown();
  }
  void launchAt(int64_t time) {
    engine::clock::setWallBase(time);
    UserTimeTracker::onAppLaunch();
  }
  int value(const char* key) { return h.settings().getInt(key, -1); }

  EventSink sink;
};

TEST_F(UserTimeTrackerTest, FirstLaunchRecordsTheInstallAndSendsNoRetentionEvent) {
  launchAt(kNoon);
  EXPECT_EQ(value("firstLT"), kNoon);
  EXPECT_EQ(value("lastLT"), kNoon);
  EXPECT_EQ(value("lastShowAttRewardTime"), kNoon);
  EXPECT_EQ(h.settings().getString("installVersion"), online_test::kAppVersion);
  EXPECT_EQ(value("dayCount"), 1) << "the stored last launch 0 falls on another date";
  EXPECT_EQ(value("continueLoginDays"), 1);
  EXPECT_EQ(value("maxContinueLoginDays"), 1);
  EXPECT_THAT(sink.events, IsEmpty());
  EXPECT_EQ(sink.properties, (std::map<std::string, std::string>{{"continuous_login_days", "1"},
                                                                 {"max_continuous_login_days", "1"},
                                                                 {"it_login_days", "1"},
                                                                 {"last_open_time", std::to_string(kNoon)}}));
}

TEST_F(UserTimeTrackerTest, EachRetentionEventIsSentOnceWithinTheFirstWeek) {
  launchAt(kNoon);
  launchAt(kNoon + 30 * 3600);
  launchAt(kNoon + 40 * 3600);
  EXPECT_THAT(sink.events, ElementsAre("Day_1_retention"));
  EXPECT_TRUE(h.settings().getBool("Day_1_retention", false));

  sink.events.clear();
  for (int day = 2; day <= 8; ++day) launchAt(kNoon + day * kDay + 3600);
  EXPECT_THAT(sink.events, ElementsAre("Day_2_retention", "Day_3_retention", "Day_4_retention", "Day_5_retention",
                                       "Day_6_retention", "Day_7_retention"))
      << "nothing on the eighth day";
}

TEST_F(UserTimeTrackerTest, ALaunchEightDaysAfterTheFirstSendsNoRetentionEvent) {
  launchAt(kNoon);
  launchAt(kNoon + 8 * kDay);
  EXPECT_THAT(sink.events, IsEmpty());
}

TEST_F(UserTimeTrackerTest, ConsecutiveDaysGrowTheRunAndASkippedDayResetsIt) {
  for (int day = 0; day < 3; ++day) launchAt(kNoon + day * kDay);
  EXPECT_EQ(value("continueLoginDays"), 3);
  EXPECT_EQ(value("maxContinueLoginDays"), 3);
  EXPECT_EQ(value("dayCount"), 3);
  EXPECT_EQ(sink.properties["continuous_login_days"], "3");
  EXPECT_EQ(sink.properties["max_continuous_login_days"], "3");

  launchAt(kNoon + 4 * kDay);
  EXPECT_EQ(value("continueLoginDays"), 1);
  EXPECT_EQ(value("maxContinueLoginDays"), 3);
  EXPECT_EQ(value("dayCount"), 4);
  EXPECT_EQ(sink.properties["it_login_days"], "4");
  EXPECT_EQ(sink.properties["continuous_login_days"], "3") << "a reset sends no property";

  // Just before and just after midnight are consecutive days, though only a minute apart.
  launchAt(kNoon + 5 * kDay + 12 * 3600 - 30);
  launchAt(kNoon + 5 * kDay + 12 * 3600 + 30);
  EXPECT_EQ(value("continueLoginDays"), 3);
  EXPECT_EQ(value("maxContinueLoginDays"), 3);
  launchAt(kNoon + 7 * kDay);
  EXPECT_EQ(value("maxContinueLoginDays"), 4);
}

TEST_F(UserTimeTrackerTest, TwoLaunchesOnOneDateOnlyMoveTheLastLaunch) {
  launchAt(kNoon);
  launchAt(kNoon + 3600);
  EXPECT_EQ(value("dayCount"), 1);
  EXPECT_EQ(value("continueLoginDays"), 1);
  EXPECT_EQ(value("lastLT"), kNoon + 3600);
  EXPECT_EQ(sink.properties["last_open_time"], std::to_string(kNoon + 3600));
  EXPECT_EQ(sink.properties["it_login_days"], "1");
}

TEST_F(UserTimeTrackerTest, TheForegroundPeriodEndsInTheBackgroundOnceAWholeSecondHasPassed) {
  UserTimeTrackerImpl impl;
  engine::clock::setWallBase(kNoon);
  impl.onAppEnterBackground();
  EXPECT_EQ(impl.startTime, 0);
  impl.onAppEnterForeground();
  EXPECT_EQ(impl.startTime, kNoon);
  impl.onAppEnterBackground();
  EXPECT_EQ(impl.startTime, kNoon) << "less than a second";
  engine::clock::setWallBase(kNoon + 1);
  impl.onAppEnterBackground();
  EXPECT_EQ(impl.startTime, 0);

  // Before the first launch the hooks have nothing to act on; the launch itself still counts.
  UserTimeTracker::onAppEnterForeground();
  UserTimeTracker::onAppEnterBackground();
  launchAt(kNoon + 5);
  EXPECT_EQ(value("lastLT"), kNoon + 5);
}

}  // namespace
