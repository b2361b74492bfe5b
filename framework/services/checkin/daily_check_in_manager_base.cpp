#include "framework/services/checkin/daily_check_in_manager_base.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/base/clock.h"
#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/settings_store.h"
#include "framework/services/util/dates.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"

using nlohmann::json;

namespace zorva {

namespace {

int settingInt(const char* key) { return engine::SettingsStore::getInstance()->getInt(key, 0); }

void setSetting(const char* key, int value) {
  auto* store = engine::SettingsStore::getInstance();
  store->setInt(key, value);
  store->flush();
}

int nowSeconds() { return static_cast<int>(engine::clock::wallSeconds()); }

// A day key as a number; keys that are not numbers sort below every day, so trimming drops them
// first.
int64_t dayOf(const std::string& key) {
  int64_t v = 0;
  const auto [end, err] = std::from_chars(key.data(), key.data() + key.size(), v);
  if (err != std::errc() || end != key.data() + key.size()) return std::numeric_limits<int64_t>::min();
  return v;
}

std::map<std::string, bool> readFlags(const json& j, const char* key) {
  std::map<std::string, bool> out;
  const json* m = findMember(j, key);
  if (!m || !m->is_object()) return out;
  for (const auto& [day, flag] : m->items())
    if (flag.is_boolean()) out[day] = flag.get<bool>();
  return out;
}

}  // namespace

void from_json(const json& j, DailyCheckInRewardsItem& item) {
  item.type = readInt(j, "type", item.type);
  item.count = readInt(j, "count", item.count);
}

void to_json(json& j, const DailyCheckInRewardsItem& item) { j = json{{"type", item.type}, {"count", item.count}}; }

void from_json(const json& j, DailyCheckInRewards& rewards) {
  rewards.type = readInt(j, "type", rewards.type);
  const json* items = findMember(j, "items");
  if (!items || !items->is_array()) return;
  rewards.items.clear();
  for (const json& e : *items) {
    DailyCheckInRewardsItem item;
    from_json(e, item);
    rewards.items.push_back(item);
  }
}

void to_json(json& j, const DailyCheckInRewards& rewards) {
  j = json{{"type", rewards.type}, {"items", json::array()}};
  for (const auto& item : rewards.items) j["items"].push_back(item);
}

std::vector<std::vector<DailyCheckInRewards>> readDailyCheckInConfigs(const json& j) {
  std::vector<std::vector<DailyCheckInRewards>> out;
  const json* configs = findMember(j, "configs");
  if (!configs || !configs->is_array()) return out;
  for (const json& config : *configs) {
    std::vector<DailyCheckInRewards> list;
    if (const json* items = findMember(config, "items"); items && items->is_array())
      for (const json& e : *items) {
        DailyCheckInRewards r;
        from_json(e, r);
        list.push_back(r);
      }
    out.push_back(std::move(list));
  }
  return out;
}

void from_json(const json& j, DailyCheckInRecord& record) {
  record.giftbox = readFlags(j, "giftbox");
  record.common = readFlags(j, "common");
  record.vip = readFlags(j, "vip");
}

void to_json(json& j, const DailyCheckInRecord& record) {
  j = json{{"common", record.common}, {"giftbox", record.giftbox}, {"vip", record.vip}};
}

DailyCheckInManagerBase::DailyCheckInManagerBase() { loadRecords(); }

std::string DailyCheckInManagerBase::getRecordFilePath() {
  return engine::FileSystem::getInstance()->writableFolder() + kRecordFile;
}

void DailyCheckInManagerBase::loadRecords() {
  const json j = parseMsgPackFile(getRecordFilePath());
  if (j.is_null()) return;
  from_json(j, claimRecord);
  tidyUp();
}

void DailyCheckInManagerBase::tidyUp() {
  bool trimmed = resizeRecords(claimRecord.giftbox, kGiftBoxDays);
  trimmed = resizeRecords(claimRecord.vip, kDaysInWeek) || trimmed;
  trimmed = resizeRecords(claimRecord.common, kDaysInWeek) || trimmed;
  if (trimmed) saveRecords();
}

bool DailyCheckInManagerBase::saveRecords() {
  json j;
  to_json(j, claimRecord);
  const std::vector<uint8_t> bytes = json::to_msgpack(j);
  if (engine::FileSystem::getInstance()->writeData(engine::Data(bytes), getRecordFilePath())) return true;
  engine::log("[CheckIn] the claim record could not be written");
  return false;
}

bool DailyCheckInManagerBase::resizeRecords(std::map<std::string, bool>& records, size_t n) {
  if (records.size() <= n) return false;
  std::vector<std::pair<int64_t, std::string>> days;
  for (const auto& [key, flag] : records) days.emplace_back(dayOf(key), key);
  std::sort(days.begin(), days.end());
  for (size_t i = 0; i + n < days.size(); ++i) records.erase(days[i].second);
  return true;
}

std::map<std::string, bool>* DailyCheckInManagerBase::recordsOf(DailyCheckInType type) {
  switch (type) {
    case kCommon: return &claimRecord.common;
    case kVip: return &claimRecord.vip;
    case kGiftBox: return &claimRecord.giftbox;
  }
  return nullptr;
}

const std::map<std::string, bool>* DailyCheckInManagerBase::recordsOf(DailyCheckInType type) const {
  return const_cast<DailyCheckInManagerBase*>(this)->recordsOf(type);
}

bool DailyCheckInManagerBase::hasRewardsClaimed(int day, DailyCheckInType type) const {
  const auto* records = recordsOf(type);
  if (!records) return false;
  const auto it = records->find(std::to_string(day));
  return it != records->end() && it->second;
}

void DailyCheckInManagerBase::claimRewards(int day, DailyCheckInType type) {
  auto* records = recordsOf(type);
  if (!records) return;
  (*records)[std::to_string(day)] = true;
  saveRecords();
}

void DailyCheckInManagerBase::clearDailyCheckInWeeklyRecords() {
  claimRecord.common.clear();
  claimRecord.vip.clear();
  saveRecords();
}

int DailyCheckInManagerBase::getCheckInDays() const { return settingInt(kCheckInDaysKey); }

int64_t DailyCheckInManagerBase::getLastCheckInTime() const { return settingInt(kLastCheckInTimeKey); }

void DailyCheckInManagerBase::updateLastCheckInTime() { setSetting(kLastCheckInTimeKey, nowSeconds()); }

void DailyCheckInManagerBase::updateLastShownTime() { setSetting(kShownTimeKey, nowSeconds()); }

void DailyCheckInManagerBase::clearData() {
  claimRecord = {};
  setSetting(kCheckInDaysKey, 0);
  engine::FileSystem::getInstance()->removeFile(getRecordFilePath());
}

void DailyCheckInManagerBase::checkIn() {
  if (isLocked()) return;
  const int64_t now = engine::clock::wallSeconds();
  int d = getCheckInDays();
  if (d == 0) {
    d = 1;
  } else {
    const int64_t last = getLastCheckInTime();
    if (isSameLocalDay(last, now) || last >= now) return;
    if (d % kDaysInWeek != 0) {
      ++d;
    } else if (hasRewardsClaimed(d, vip ? kVip : kCommon)) {
      // The week closes only once its last day's reward was taken.
      ++d;
      clearDailyCheckInWeeklyRecords();
    }
  }
  setSetting(kCheckInDaysKey, d);
  updateLastCheckInTime();
}

bool DailyCheckInManagerBase::checkIfNeedShowDialog() {
  if (isLocked()) return false;
  const int64_t shown = settingInt(kShownTimeKey);
  if (shown == 0) return true;
  const int64_t now = engine::clock::wallSeconds();
  if (isSameLocalDay(shown, now) || shown >= now) return false;
  return isSameLocalDay(getLastCheckInTime(), now);
}

DailyCheckInRewards DailyCheckInManagerBase::getDailyCheckInRewards(int day, DailyCheckInType type) {
  DailyCheckInRewards out;
  if (type == kCommon || type == kVip) {
    const json* list = findMember(rewardsConfig, type == kCommon ? "common" : "vip");
    if (!list || !list->is_array() || list->empty()) return out;
    const int s = static_cast<int>(list->size());
    const int at = ((day - 1) % s + s) % s;
    from_json((*list)[static_cast<size_t>(at)], out);
    return out;
  }
  if (type != kGiftBox) return out;
  getCurGiftBoxesConfigs();
  const json* list = findMember(rewardsConfig, "giftbox");
  if (!list || !list->is_array()) return out;
  const json* best = nullptr;
  int bestDay = std::numeric_limits<int>::min();
  for (const json& e : *list) {
    const int d = readInt(e, "day", std::numeric_limits<int>::min());
    if (d == std::numeric_limits<int>::min() || d >= day) continue;
    if (!best || d > bestDay) {
      best = &e;
      bestDay = d;
    }
  }
  if (best) from_json(*best, out);
  return out;
}

std::vector<int> DailyCheckInManagerBase::getCurGiftBoxesConfigs() {
  if (!giftBoxDays.empty() || !giftBoxConfig.is_object()) return giftBoxDays;
  const int d = getCheckInDays();
  for (const auto& [key, value] : giftBoxConfig.items()) {
    const int64_t s64 = dayOf(key);
    if (s64 < std::numeric_limits<int>::min() || s64 >= d || !value.is_array()) continue;
    const int s = static_cast<int>(s64);
    if (value.size() >= 2) {
      for (const json& day : value)
        if (const int v = asInt(day, std::numeric_limits<int>::min()); v != std::numeric_limits<int>::min())
          giftBoxDays.push_back(v);
    } else if (value.size() == 1) {
      const int c = asInt(value[0], 0);
      // A step of 0 (or below) names no days; it must not divide.
      if (c <= 0) continue;
      const int64_t span = int64_t{kGiftBoxDays} * c;
      const int64_t q = (d - s) / span;
      const int64_t r = (d - s) % span;
      const int64_t k = r == 0 ? q - 1 : q;
      const int64_t first = s + c * (kGiftBoxDays * k + 1);
      for (int i = 0; i < kGiftBoxDays; ++i) giftBoxDays.push_back(static_cast<int>(first + int64_t{i} * c));
    }
  }
  if (giftBoxDays.size() > kGiftBoxDays)
    giftBoxDays.erase(giftBoxDays.begin(), giftBoxDays.end() - kGiftBoxDays);
  return giftBoxDays;
}

std::vector<DailyCheckInRewards> DailyCheckInManagerBase::getAvailableRewards() {
  availableRewardDays.clear();
  const int d = getCheckInDays();
  const std::vector<int> g = getCurGiftBoxesConfigs();
  const int week = d / kDaysInWeek;
  const int b = (d > 0 && d % kDaysInWeek == 0) ? kDaysInWeek * (week - 1) : kDaysInWeek * week;
  std::vector<DailyCheckInRewards> out;
  auto offer = [&](int day, DailyCheckInType type) {
    out.push_back(getDailyCheckInRewards(day, type));
    availableRewardDays[type].push_back(day);
  };
  for (int i = 1; i <= kDaysInWeek; ++i) {
    const int f = b + i;
    if (f > d) continue;
    if (!hasRewardsClaimed(f, kCommon)) offer(f, kCommon);
    if (vip && !hasRewardsClaimed(f, kVip)) offer(f, kVip);
  }
  for (const int f : g)
    if (f <= d && !hasRewardsClaimed(f, kGiftBox)) offer(f, kGiftBox);
  return out;
}

void DailyCheckInManagerBase::claimAvailableRewards() {
  for (const auto& [type, days] : availableRewardDays)
    for (const int day : days) claimRewards(day, static_cast<DailyCheckInType>(type));
}

}  // namespace zorva
