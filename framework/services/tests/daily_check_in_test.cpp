// The check-in base over the settings store and its claim file: counting days across restarts
// and calendar dates, a week that waits for its last claim, trimming and damaged record files,
// the reward lists by day and the gift-box days (a step of 0 included).
#include "framework/services/checkin/daily_check_in_manager_base.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/settings_store.h"
#include "engine/test/harness.h"
#include "framework/services/tests/test_support.h"
#include "framework/services/util/documents.h"

using nlohmann::json;
using zorva::DailyCheckInManagerBase;

namespace {

// Local noon unless told otherwise: a date's middle, far from either midnight.
int64_t localTime(int year, int month, int day, int hour = 12, int minute = 0) {
  return svc_test::localTime(year, month, day, hour, minute);
}

class CheckIn : public DailyCheckInManagerBase {
 public:
  void configure(json rewards, json giftBoxes, bool vipOn = false) {
    rewardsConfig = std::move(rewards);
    giftBoxConfig = std::move(giftBoxes);
    vip = vipOn;
    giftBoxDays.clear();
  }
};

class CheckInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    at(2026, 3, 2);
  }
  void TearDown() override { engine::logcap::setEcho(true); }

  static void at(int year, int month, int day, int hour = 12, int minute = 0) {
    engine::clock::setWallBase(localTime(year, month, day, hour, minute));
  }
  // A new process: the settings read again from their file, the record from its own.
  static std::unique_ptr<CheckIn> restart() {
    engine::SettingsStore::killInstance();
    return std::make_unique<CheckIn>();
  }
  static int days() { return engine::SettingsStore::getInstance()->getInt(DailyCheckInManagerBase::kCheckInDaysKey, 0); }
  static void setDays(int d) {
    engine::SettingsStore::getInstance()->setInt(DailyCheckInManagerBase::kCheckInDaysKey, d);
    engine::SettingsStore::getInstance()->flush();
  }
  static void writeRecordBytes(const std::string& bytes) {
    std::ofstream(DailyCheckInManagerBase::getRecordFilePath(), std::ios::binary) << bytes;
  }
  static json recordOnDisk() { return zorva::parseMsgPackFile(DailyCheckInManagerBase::getRecordFilePath()); }

  engine::test::Harness h;
};

TEST_F(CheckInTest, DaysCountOncePerCalendarDateAndSurviveRestarts) {
  auto m = restart();
  m->checkIn();
  EXPECT_EQ(days(), 1);
  EXPECT_EQ(m->getLastCheckInTime(), localTime(2026, 3, 2));

  at(2026, 3, 2, 23, 59);  // the same date, hours later
  restart()->checkIn();
  EXPECT_EQ(days(), 1);

  at(2026, 3, 3, 0, 1);  // two minutes later, but the next date
  restart()->checkIn();
  EXPECT_EQ(days(), 2);

  at(2026, 3, 1);  // a clock set back counts nothing
  restart()->checkIn();
  EXPECT_EQ(days(), 2);
  EXPECT_EQ(restart()->getLastCheckInTime(), localTime(2026, 3, 3, 0, 1));
}

TEST_F(CheckInTest, TheSeventhDayWaitsForItsClaimThenTheWeekStartsOver) {
  for (const bool vip : {false, true}) {
    SCOPED_TRACE(vip ? "vip" : "common");
    const auto own = vip ? DailyCheckInManagerBase::kVip : DailyCheckInManagerBase::kCommon;
    const auto other = vip ? DailyCheckInManagerBase::kCommon : DailyCheckInManagerBase::kVip;
    setDays(7);
    engine::SettingsStore::getInstance()->setInt(DailyCheckInManagerBase::kLastCheckInTimeKey, 0);
    engine::SettingsStore::getInstance()->flush();
    at(2026, 3, 2);
    auto m = restart();
    m->configure(json::object(), json::object(), vip);
    m->clearDailyCheckInWeeklyRecords();
    m->claimRewards(3, DailyCheckInManagerBase::kCommon);
    at(2026, 3, 3);
    m->checkIn();
    EXPECT_EQ(days(), 7);
    EXPECT_EQ(m->getLastCheckInTime(), localTime(2026, 3, 3));

    m->claimRewards(7, other);  // the other list's claim does not close this week
    at(2026, 3, 4);
    m->checkIn();
    EXPECT_EQ(days(), 7);

    m->claimRewards(7, own);
    at(2026, 3, 5);
    m->checkIn();
    EXPECT_EQ(days(), 8);
    EXPECT_FALSE(m->hasRewardsClaimed(3, DailyCheckInManagerBase::kCommon));
    EXPECT_TRUE(restart()->record().common.empty());
  }
}

TEST_F(CheckInTest, ClaimsAreKeptTrimmedOnLoadAndADamagedFileStartsEmpty) {
  {
    auto m = restart();
    m->claimRewards(2, DailyCheckInManagerBase::kGiftBox);
    m->claimRewards(4, static_cast<DailyCheckInManagerBase::DailyCheckInType>(5));  // no such kind: nothing
  }
  auto m = restart();
  EXPECT_TRUE(m->hasRewardsClaimed(2, DailyCheckInManagerBase::kGiftBox));
  EXPECT_FALSE(m->hasRewardsClaimed(2, DailyCheckInManagerBase::kCommon));
  EXPECT_FALSE(m->hasRewardsClaimed(4, static_cast<DailyCheckInManagerBase::DailyCheckInType>(5)));

  // Eight common days: the seven largest stay, "10" counting above "9", and the file is rewritten.
  json common = json::object();
  for (const char* d : {"1", "2", "3", "4", "5", "9", "10", "11"}) common[d] = true;
  const std::vector<uint8_t> packed = json::to_msgpack(json{{"common", common}, {"vip", 3}});
  writeRecordBytes(std::string(packed.begin(), packed.end()));
  m = restart();
  EXPECT_EQ(m->record().common.size(), 7u);
  EXPECT_FALSE(m->hasRewardsClaimed(1, DailyCheckInManagerBase::kCommon));
  EXPECT_TRUE(m->hasRewardsClaimed(10, DailyCheckInManagerBase::kCommon));
  EXPECT_TRUE(m->record().vip.empty());  // a malformed member reads as empty
  EXPECT_EQ(recordOnDisk()["common"].size(), 7u);

  for (const std::string& damaged : {std::string(packed.begin(), packed.begin() + 9), std::string("\xc1"), std::string()}) {
    writeRecordBytes(damaged);
    EXPECT_TRUE(restart()->record().common.empty());
  }
}

TEST_F(CheckInTest, DailyRewardsRepeatByWeekAndGiftBoxesTakeTheLatestEarlierEntry) {
  json common = json::array();
  for (int i = 1; i <= 7; ++i) common.push_back({{"type", i}, {"items", {{{"type", 0}, {"count", 10 * i}}}}});
  const json config = {{"common", common},
                       {"giftbox",
                        {{{"day", 0}, {"type", 50}, {"items", json::array()}},
                         {{"day", 10}, {"type", 60}, {"items", json::array()}},
                         {{"day", 10}, {"type", 61}, {"items", json::array()}},
                         {{"day", 20}, {"type", 70}, {"items", json::array()}}}}};
  auto m = restart();
  m->configure(config, json::object());
  struct Case {
    int day;
    DailyCheckInManagerBase::DailyCheckInType type;
    int expectType;
  };
  const Case cases[] = {
      {1, DailyCheckInManagerBase::kCommon, 1},   {7, DailyCheckInManagerBase::kCommon, 7},
      {8, DailyCheckInManagerBase::kCommon, 1},   {14, DailyCheckInManagerBase::kCommon, 7},
      {3, DailyCheckInManagerBase::kVip, 0},      {10, DailyCheckInManagerBase::kGiftBox, 50},
      {11, DailyCheckInManagerBase::kGiftBox, 60}, {0, DailyCheckInManagerBase::kGiftBox, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(m->getDailyCheckInRewards(c.day, c.type).type, c.expectType);
  }
  EXPECT_EQ(m->getDailyCheckInRewards(2, DailyCheckInManagerBase::kCommon).items.at(0).count, 20);
}

TEST_F(CheckInTest, GiftBoxDaysFollowTheStartDaysAndTheirSteps) {
  struct Case {
    int days;
    json config;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {10, {{"0", {3}}}, {3, 6, 9, 12, 15}},
      {15, {{"0", {3}}}, {3, 6, 9, 12, 15}},
      {16, {{"0", {3}}}, {18, 21, 24, 27, 30}},
      {10, {{"0", {0}}}, {}},                      // a step of 0 names no days
      {10, {{"0", {-2}}}, {}},
      {10, {{"0", {1, 4, 6}}, {"12", {2}}}, {1, 4, 6}},  // a start day not yet reached is skipped
      {10, {{"0", {1, 2, 3}}, {"5", {1}}}, {6, 7, 8, 9, 10}},  // at most five, the earliest dropped
      {10, {{"0", json::array()}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config.dump() + " at " + std::to_string(c.days));
    setDays(c.days);
    auto m = restart();
    m->configure(json::object(), c.config);
    EXPECT_EQ(m->getCurGiftBoxesConfigs(), c.expected);
  }
}

TEST_F(CheckInTest, AvailableRewardsAreTheWeeksUnclaimedDaysAndClaimingTakesThemAll) {
  json common = json::array();
  for (int i = 1; i <= 7; ++i) common.push_back({{"type", i}});
  auto m = restart();
  setDays(9);
  m->configure({{"common", common}, {"vip", common}, {"giftbox", {{{"day", 0}, {"type", 99}}}}}, {{"0", {4}}}, true);
  m->claimRewards(8, DailyCheckInManagerBase::kCommon);
  const auto offered = m->getAvailableRewards();
  // Days 8 and 9 of the second week (day 8's common already taken), then the gift days 4 and 8
  // of 4, 8, 12, 16, 20.
  std::vector<int> types;
  for (const auto& r : offered) types.push_back(r.type);
  EXPECT_EQ(types, (std::vector<int>{1, 2, 2, 99, 99}));
  m->claimAvailableRewards();
  EXPECT_TRUE(m->hasRewardsClaimed(9, DailyCheckInManagerBase::kCommon));
  EXPECT_TRUE(m->hasRewardsClaimed(8, DailyCheckInManagerBase::kVip));
  EXPECT_TRUE(m->hasRewardsClaimed(4, DailyCheckInManagerBase::kGiftBox));
  EXPECT_TRUE(m->hasRewardsClaimed(8, DailyCheckInManagerBase::kGiftBox));
  EXPECT_FALSE(m->hasRewardsClaimed(12, DailyCheckInManagerBase::kGiftBox));
  EXPECT_TRUE(m->getAvailableRewards().empty());

  setDays(7);  // a full week is still its own week, not the next one
  m = restart();
  m->configure({{"common", common}}, json::object());
  EXPECT_EQ(m->getAvailableRewards().size(), 7u);
}

TEST_F(CheckInTest, TheDialogIsDueOncePerDateAfterThatDaysCheckIn) {
  auto m = restart();
  EXPECT_TRUE(m->checkIfNeedShowDialog());  // never shown
  m->checkIn();
  m->updateLastShownTime();
  EXPECT_FALSE(m->checkIfNeedShowDialog());
  at(2026, 3, 3);
  EXPECT_FALSE(m->checkIfNeedShowDialog());  // a new date, but no check-in on it yet
  m->checkIn();
  EXPECT_TRUE(m->checkIfNeedShowDialog());

  m->clearData();
  EXPECT_EQ(days(), 0);
  EXPECT_FALSE(engine::FileSystem::getInstance()->fileExists(DailyCheckInManagerBase::getRecordFilePath()));
}

}  // namespace
