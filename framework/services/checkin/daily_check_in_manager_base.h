#pragma once
// The base of a seven-day check-in: it counts the days on which the player checked in, tells
// when the check-in dialog is due, works out which daily ("common", "vip") and gift-box rewards
// are open, and remembers the claims in the MessagePack file "dailyCheckInRecord". A game
// derives from it, fills in the reward configuration, shows the dialog and credits the rewards.
//
// Days are local calendar dates, never 24-hour spans. The counters live in the settings store
// (every write flushed); the claim file is written whole and atomically, and a missing,
// truncated or unreadable one starts from no claims. GL thread only.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace zorva {

struct DailyCheckInRewardsItem {
  int type = 0;
  int count = 0;
};

struct DailyCheckInRewards {
  int type = 0;
  std::vector<DailyCheckInRewardsItem> items;
};

// A value that is not an object, or a missing key, leaves the field at its default.
void from_json(const nlohmann::json& j, DailyCheckInRewardsItem& item);
void to_json(nlohmann::json& j, const DailyCheckInRewardsItem& item);
void from_json(const nlohmann::json& j, DailyCheckInRewards& rewards);
void to_json(nlohmann::json& j, const DailyCheckInRewards& rewards);
// {"configs": [{"items": [rewards...]}, ...]}: one reward list per element of "configs".
std::vector<std::vector<DailyCheckInRewards>> readDailyCheckInConfigs(const nlohmann::json& j);

// The claims: day number (decimal) to claimed, one map per kind.
struct DailyCheckInRecord {
  std::map<std::string, bool> giftbox;
  std::map<std::string, bool> common;
  std::map<std::string, bool> vip;
};
// {"common", "giftbox", "vip"}; a missing or malformed key reads as an empty map.
void from_json(const nlohmann::json& j, DailyCheckInRecord& record);
void to_json(nlohmann::json& j, const DailyCheckInRecord& record);

class DailyCheckInManagerBase {
 public:
  enum DailyCheckInType : int { kCommon = 0, kVip = 1, kGiftBox = 2 };

  static constexpr const char* kRecordFile = "dailyCheckInRecord";
  static constexpr const char* kCheckInDaysKey = "mellix.continueCheckInDays";
  static constexpr const char* kLastCheckInTimeKey = "mellix.lastCheckInTime";
  static constexpr const char* kShownTimeKey = "mellix.dailyCheckInShownTime";
  static constexpr int kDaysInWeek = 7;
  static constexpr int kGiftBoxDays = 5;

  DailyCheckInManagerBase();
  virtual ~DailyCheckInManagerBase() = default;
  DailyCheckInManagerBase(const DailyCheckInManagerBase&) = delete;
  DailyCheckInManagerBase& operator=(const DailyCheckInManagerBase&) = delete;

  virtual DailyCheckInRewards getDailyCheckInRewards(int day, DailyCheckInType type);
  virtual std::vector<int> getCurGiftBoxesConfigs();
  // A subclass answers true to switch the feature off: no check-in, no dialog.
  virtual bool isLocked() { return false; }
  // Forgets the claims and the day count, and deletes the file.
  virtual void clearData();

  void loadRecords();
  static std::string getRecordFilePath();
  void tidyUp();
  bool saveRecords();
  // Keeps the n entries with the largest day numbers; true when it erased any.
  static bool resizeRecords(std::map<std::string, bool>& records, size_t n);

  bool hasRewardsClaimed(int day, DailyCheckInType type) const;
  void claimRewards(int day, DailyCheckInType type);
  void clearDailyCheckInWeeklyRecords();

  int getCheckInDays() const;
  int64_t getLastCheckInTime() const;
  void updateLastCheckInTime();
  void updateLastShownTime();

  void checkIn();
  bool checkIfNeedShowDialog();
  std::vector<DailyCheckInRewards> getAvailableRewards();
  void claimAvailableRewards();

  const DailyCheckInRecord& record() const { return claimRecord; }

 protected:
  DailyCheckInRecord claimRecord;
  nlohmann::json rewardsConfig;
  nlohmann::json giftBoxConfig;
  std::vector<int> giftBoxDays;
  std::unordered_map<int, std::vector<int>> availableRewardDays;
  bool vip = false;

 private:
  std::map<std::string, bool>* recordsOf(DailyCheckInType type);
  const std::map<std::string, bool>* recordsOf(DailyCheckInType type) const;
};

}  // namespace zorva
