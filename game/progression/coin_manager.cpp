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

// The state of the import of the old save, a row of its own: kLegacyWaiting while an old save is
// present that could not be read yet, kLegacyImported once it is imported. A store seeded without
// an old save, or written by an earlier version, has no row and never imports.
constexpr const char* kLegacyImportKey = "legacy_import";
constexpr int kLegacyWaiting = 0;
constexpr int kLegacyImported = 1;

using LegacyItems = std::vector<std::pair<std::string, int64_t>>;

enum class OldSave { Absent, Unreadable, Read };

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

// An old save that is present but cannot be read now may be read later: the deployment may
// gain its key, and a file still being written may be whole at the next start.
OldSave readOldSave(LegacyItems& items) {
  engine::FileSystem* files = engine::FileSystem::getInstance();
  const std::string path = files->writableFolder() + kLegacySaveFile;
  if (!files->fileExists(path)) return OldSave::Absent;
  const engine::Data bytes = files->readData(path);
  if (bytes.isNull()) {
    engine::log("[Coins] the old save is empty; it is read again at the next start");
    return OldSave::Unreadable;
  }
  const std::string& key = zorva::deployment().legacySaveKey;
  if (key.empty()) {
    engine::log("[Coins] the deployment has no legacy-save key; the old save stays unread");
    return OldSave::Unreadable;
  }
  auto read = readLegacySave(bytes.bytes(), bytes.size(), key);
  if (!read) {
    engine::log("[Coins] invalid data in the old save; it is read again at the next start");
    return OldSave::Unreadable;
  }
  items = std::move(*read);
  return OldSave::Read;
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
  reconcileLifetimeUse();
  const bool fresh = store_->isEmpty();
  const bool waiting =
      !fresh && store_->isExist(kLegacyImportKey) && store_->getInt(kLegacyImportKey) == kLegacyWaiting;
  if (fresh || waiting) {
    LegacyItems items;
    const OldSave save = readOldSave(items);
    if (fresh || save == OldSave::Read) {
      // The import, the starting counts and the import's state land together or not at all: a
      // start killed in between leaves the store as it was, and the next start does it again.
      const bool stored = store_->writeTogether([&] {
        int written = 0;
        if (save == OldSave::Read && !convertLegencyData(items, !fresh, written)) return false;
        if (fresh && written == 0 && !initValues()) return false;
        if (save != OldSave::Absent &&
            !store_->set(kLegacyImportKey, save == OldSave::Read ? kLegacyImported : kLegacyWaiting))
          return false;
        return store_->initValueIfNotExist(storageKey(kWand), 3);
      });
      if (!stored) {
        // Nothing more is written: a store left empty is a new install again at the next start.
        engine::log("[Coins] the old save or the starting counts were not stored; the next start tries again");
        return;
      }
    }
  }
  store_->initValueIfNotExist(storageKey(kWand), 3);
}

bool CoinManager::initValues() {
  const int initial[] = {0, 3, 3, 3, 0, 5, 3};
  return store_->writeTogether([&] {
    for (int type = kCoins; type <= kWand; ++type)
      if (!store_->set(storageKey(static_cast<VirtualItemType>(type)), initial[type])) return false;
    return true;
  });
}

bool CoinManager::convertLegencyData(const LegacyItems& items, bool ontoHeld, int& written) {
  for (const auto& [name, value] : items) {
    const bool item = isItemKey(name);
    if (value < 0 && item) {
      engine::log("[Coins] old save: negative count of %s refused", name.c_str());
      continue;
    }
    // After the starting counts the player may have earned items; those stay, and the old
    // save's counts come on top of them.
    const int64_t held = ontoHeld && item ? store_->getInt(name) : 0;
    if (!store_->set(name, saturated(held + saturated(value)))) return false;
    ++written;
  }
  return true;
}

void CoinManager::reconcileLifetimeUse() {
  // The settings' copy is written after the spend's transaction; a process killed in between
  // left it behind.
  for (const auto& [type, lifetime] : lifetimeMap()) {
    const int stored = store_->getInt(lifetime.settingsKey);
    if (stored > Settings::getInt(lifetime.settingsKey, 0)) Settings::set(lifetime.settingsKey, stored);
  }
}

// ---- counts

int CoinManager::getCount(VirtualItemType type) {
  const char* key = storageKey(type);
  return key ? store_->getInt(key) : 0;
}

bool CoinManager::add(VirtualItemType type, int n, EventWay way) {
  const char* key = storageKey(type);
  if (!key) {
    engine::log("[Coins] add: %d is not an item kind", static_cast<int>(type));
    return false;
  }
  const int count = saturated(int64_t{store_->getInt(key)} + n);
  if (!store_->set(key, count)) {
    engine::log("[Coins] %d items of kind %d not stored", n, static_cast<int>(type));
    return false;
  }
  announce(type, n, way, count);
  return true;
}

void CoinManager::announce(VirtualItemType type, int n, EventWay way, int count) {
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
  const int held = getCount(type);
  if (held >= n) {
    const auto lifetime = lifetimeMap().find(type);
    const bool counted = lifetime != lifetimeMap().end();
    // The store's counter is the one kept with the count; the settings' copy may be ahead of
    // it only from before the store kept one.
    const char* counter = counted ? lifetime->second.settingsKey : nullptr;
    const int total =
        counted ? saturated(int64_t{std::max(store_->getInt(counter), Settings::getInt(counter, 0))} + n) : 0;
    const bool stored = store_->writeTogether(
        [&] { return store_->set(storageKey(type), held - n) && (!counted || store_->set(counter, total)); });
    if (!stored) {
      engine::log("[Coins] spend of %d items of kind %d not stored", n, static_cast<int>(type));
      return false;
    }
    announce(type, -n, way, held - n);
    if (counted) {
      Settings::set(counter, total);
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

bool CoinManager::takeJigsawPieces(int coins, EventWay way) {
  if (getCount(kJigsaw) <= 0) return false;
  const char* coinKey = storageKey(kCoins);
  const int count = saturated(int64_t{store_->getInt(coinKey)} + coins);
  const bool ok = store_->writeTogether(
      [&] { return store_->set(storageKey(kJigsaw), 0) && store_->set(coinKey, count); });
  if (!ok) {
    engine::log("[Coins] the piece and its %d coins not stored", coins);
    return false;
  }
  announce(kCoins, coins, way, count);
  return true;
}

void CoinManager::resetIqTimes() { store_->set(storageKey(kIqTimes), 5); }

void CoinManager::setInt(const std::string& key, int value) { store_->set(key, value); }

int CoinManager::getInt(const std::string& key) { return store_->getInt(key); }

void CoinManager::clearData() {
  // Emptied and seeded together: an empty store would be taken for a new install at the next
  // start.
  if (!store_->writeTogether([&] { return store_->clearData() && initValues(); }))
    engine::log("[Coins] clearing the item store failed; it keeps its counts");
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
