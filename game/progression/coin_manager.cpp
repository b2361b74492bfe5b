#include "game/progression/coin_manager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "app/settings.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/platform/file_system.h"
#include "framework/services/config/deployment.h"
#include "framework/services/db/user_property.h"
#include "game/progression/legacy_save.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace {

constexpr const char* kLegacySaveFile = "data";

const std::unordered_map<int, std::string>& itemKeyMap() {
  static const std::unordered_map<int, std::string> map = {
      {kCoins, "coins"},   {kChange, "change_v2"}, {kHints, "hints_v2"}, {kRefresh, "refresh_v2"},
      {kJigsaw, "jigsaw"}, {kIqTimes, "iq_times"}, {kWand, "wand_v2"},
  };
  return map;
}

const std::unordered_map<int, std::string>& itemStatNameMap() {
  static const std::unordered_map<int, std::string> map = {
      {kCoins, "coin"}, {kChange, "change"}, {kHints, "hints"}, {kRefresh, "refresh"}, {kWand, "wand"},
  };
  return map;
}

const std::unordered_map<int, std::string>& eventWayNameMap() {
  static const std::unordered_map<int, std::string> map = {
      {kWayNone, ""}, {kWayFree, "free"}, {kWayIaa, "iaa"}, {kWayCoinBuy, "coin_buy"}, {kWayProp, "prop"},
      {kWayRevive, "revive"},
  };
  return map;
}

std::string wayName(EventWay way) {
  const auto it = eventWayNameMap().find(way);
  return it == eventWayNameMap().end() ? std::string() : it->second;
}

const std::map<int, const char*>& countPropertyMap() {
  static const std::map<int, const char*> map = {
      {kCoins, "coinCount"}, {kChange, "changeCount"}, {kHints, "hintCount"}, {kRefresh, "refreshCount"},
      {kWand, "wandCount"},
  };
  return map;
}

struct Lifetime {
  const char* settingsKey;
  const char* userProperty;
};

const std::map<int, Lifetime>& lifetimeMap() {
  static const std::map<int, Lifetime> map = {
      {kCoins, {Settings::kCoinTotalUsed, "lt_coin_use"}},
      {kChange, {Settings::kChangeTotalUsed, "lt_change_use"}},
      {kHints, {Settings::kHintTotalUsed, "lt_hint_use"}},
      {kRefresh, {Settings::kRefreshTotalUsed, "lt_refresh_use"}},
      {kWand, {Settings::kWandTotalUsed, "lt_wand_use"}},
  };
  return map;
}

int saturated(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

bool isItemKey(const std::string& key) {
  for (const auto& [type, name] : itemKeyMap())
    if (name == key) return true;
  return false;
}

std::function<void()>& notEnoughCoinsHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

CoinManager* CoinManager::shared() {
  static CoinManager* manager = new CoinManager(zorva::UserProperty::shared());
  return manager;
}

CoinManager::CoinManager(zorva::UserProperty* store) : store_(store) { loadData(); }

const char* CoinManager::storageKey(VirtualItemType type) {
  const auto it = itemKeyMap().find(type);
  return it == itemKeyMap().end() ? nullptr : it->second.c_str();
}

bool CoinManager::isTool(VirtualItemType type) {
  return type == kChange || type == kHints || type == kRefresh || type == kWand;
}

void CoinManager::setNotEnoughCoinsHandler(std::function<void()> handler) {
  notEnoughCoinsHandler() = std::move(handler);
}

// ---- start

void CoinManager::loadData() {
  if (store_->isEmpty()) {
    convertLegencyData();
    if (store_->isEmpty()) {
      initValues();
      return;
    }
  }
  store_->initValueIfNotExist(storageKey(kWand), 3);
}

void CoinManager::initValues() {
  const int initial[] = {0, 3, 3, 3, 0, 5, 3};
  for (int type = kCoins; type <= kWand; ++type)
    store_->set(storageKey(static_cast<VirtualItemType>(type)), initial[type]);
}

void CoinManager::convertLegencyData() {
  engine::FileSystem* files = engine::FileSystem::getInstance();
  const engine::Data bytes = files->readData(files->writableFolder() + kLegacySaveFile);
  if (bytes.isNull()) return;
  const std::string& key = zorva::deployment().legacySaveKey;
  if (key.empty()) {
    engine::log("[Coins] the deployment has no legacy-save key; the old save stays unread");
    return;
  }
  const auto items = readLegacySave(bytes.bytes(), bytes.size(), key);
  if (!items) {
    engine::log("invalid data");
    return;
  }
  for (const auto& [name, value] : *items) {
    if (value < 0 && isItemKey(name)) {
      engine::log("[Coins] old save: negative count of %s refused", name.c_str());
      continue;
    }
    store_->set(name, saturated(value));
  }
}

// ---- counts

int CoinManager::getCount(VirtualItemType type) {
  const char* key = storageKey(type);
  return key ? store_->getInt(key) : 0;
}

void CoinManager::add(VirtualItemType type, int n, EventWay way) {
  const char* key = storageKey(type);
  if (!key) {
    engine::log("[Coins] add: %d is not an item kind", static_cast<int>(type));
    return;
  }
  const int count = saturated(int64_t{store_->getInt(key)} + n);
  store_->set(key, count);
  if (n > 0 && isTool(type))
    reportToolGet(type, n, way);
  else if (type == kCoins)
    reportCoinGet(n, way);
  const auto prop = countPropertyMap().find(type);
  if (prop != countPropertyMap().end()) Stats::setUserProperty(prop->second, std::to_string(count));
  notifyChanged(type);
}

bool CoinManager::use(VirtualItemType type, int n, EventWay way) {
  if (n < 0 || !storageKey(type)) {
    engine::log("[Coins] use of %d items of kind %d refused", n, static_cast<int>(type));
    return false;
  }
  if (getCount(type) >= n) {
    add(type, -n, way);
    const auto lifetime = lifetimeMap().find(type);
    if (lifetime != lifetimeMap().end()) {
      const int total = saturated(int64_t{Settings::getInt(lifetime->second.settingsKey, 0)} + n);
      Settings::set(lifetime->second.settingsKey, total);
      Stats::setUserProperty(lifetime->second.userProperty, total);
    }
    return true;
  }
  if (type == kCoins) {
    if (notEnoughCoinsHandler()) notEnoughCoinsHandler()();
    if (Settings::getBool(Settings::kVibrationOn, true)) mellix::vibrate();
  }
  return false;
}

void CoinManager::setInt(VirtualItemType type, int value) {
  if (const char* key = storageKey(type)) store_->set(key, value);
}

void CoinManager::clearJigsaw() { store_->set(storageKey(kJigsaw), 0); }

void CoinManager::resetIqTimes() { store_->set(storageKey(kIqTimes), 5); }

void CoinManager::setInt(const std::string& key, int value) { store_->set(key, value); }

int CoinManager::getInt(const std::string& key) { return store_->getInt(key); }

void CoinManager::clearData() {
  store_->clearData();
  initValues();
}

// ---- analytics

void CoinManager::reportToolGet(VirtualItemType type, int n, EventWay way) {
  Stats::onEvent("Prop_get", {{"way", wayName(way)}, {"type", itemStatNameMap().at(type)}, {"amount", n}});
}

void CoinManager::reportCoinGet(int n, EventWay way) {
  Stats::onEvent(n < 0 ? "Coin_used" : "Coin_get", {{"way", wayName(way)}, {"type", "coin"}, {"amount", n}});
}

// ---- listeners

void CoinManager::addListener(CoinListener* listener) { listeners_.push_back(listener); }

void CoinManager::removeListener(CoinListener* listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void CoinManager::notifyChanged(VirtualItemType type) {
  const std::vector<CoinListener*> told = listeners_;
  for (CoinListener* listener : told) {
    // One that left during an earlier call may be gone already.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    listener->onVirtualItemChanged(type);
  }
}

// ---- random rewards

std::vector<RewardItem> CoinManager::randomRewards() {
  if (engine::random::between(1, 2) == 1) return {{kCoins, 75, -1}};
  return {{kCoins, 50, -1}, {fakeRandomTool(), 1, -1}};
}

VirtualItemType CoinManager::fakeRandomTool() {
  std::vector<std::pair<int, VirtualItemType>> tools = {
      {getCount(kChange), kChange}, {getCount(kRefresh), kRefresh}, {getCount(kHints), kHints}};
  std::stable_sort(tools.begin(), tools.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const int lo = tools[0].first, mid = tools[1].first, hi = tools[2].first;
  size_t pick;
  if (lo == mid && mid == hi) {
    pick = static_cast<size_t>(engine::random::between(0, 2));
  } else {
    const int d = engine::random::between(0, 9);
    if (lo == mid)
      pick = d <= 2 ? 0 : d <= 5 ? 1 : 2;  // 30 / 30 / 40
    else if (mid == hi)
      pick = d <= 1 ? 0 : d <= 5 ? 1 : 2;  // 20 / 40 / 40
    else
      pick = d <= 1 ? 0 : d <= 4 ? 1 : 2;  // 20 / 30 / 50
  }
  return tools[pick].second;
}
