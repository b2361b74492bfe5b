#pragma once
// The item store: the player's coins, tool items, pending jigsaw pieces and iq times, one
// integer per item in the user-property store ("properties.db"). Every gain and spend goes
// through add and use, which report it to analytics and tell the listeners; only setInt,
// clearJigsaw and resetIqTimes write a count directly.
//
// On first use an empty store imports the old save file "data" once (its key is a deployment
// setting), else it is seeded with the starting counts. Counts never wrap: sums saturate at
// the int limits, and a negative item count in the old save is refused.
//
// GL thread only. Listeners may register and unregister while they are being told.
#include <functional>
#include <string>
#include <vector>

#include "game/progression/virtual_item.h"

namespace zorva {
class UserProperty;
}

class CoinManager {
 public:
  // The process-wide store over the shared user-property store, loaded on first use.
  static CoinManager* shared();
  // A store over the given user-property store, loaded at once (a restart in tests).
  explicit CoinManager(zorva::UserProperty* store);
  CoinManager(const CoinManager&) = delete;
  CoinManager& operator=(const CoinManager&) = delete;

  // The stored count; 0 when absent.
  int getCount(VirtualItemType type);
  int getCoins() { return getCount(kCoins); }

  // Adds n (a spend passes it negative through use), reports it and tells the listeners.
  void add(VirtualItemType type, int n, EventWay way);
  void addCoins(int n) { add(kCoins, n, kWayNone); }
  // Spends n when at least n are held (lifetime use counted); otherwise changes nothing, and
  // for coins shows the coin counter's not-enough animation and vibrates (when on).
  bool use(VirtualItemType type, int n, EventWay way);
  bool useCoins(int n, EventWay way) { return use(kCoins, n, way); }

  // Direct writes: no analytics, no user property, no listener.
  void setInt(VirtualItemType type, int value);
  void clearJigsaw();
  void resetIqTimes();
  void setInt(const std::string& key, int value);
  int getInt(const std::string& key);

  static bool isTool(VirtualItemType type);

  // Appends (duplicates allowed); removes the first occurrence.
  void addListener(CoinListener* listener);
  void removeListener(CoinListener* listener);
  void notifyChanged(VirtualItemType type);

  // Empties the whole user-property store, then seeds the starting counts.
  void clearData();

  // A random small reward: 75 coins, or 50 coins and one tool.
  std::vector<RewardItem> randomRewards();
  // A tool, favouring the one the player holds most of (never the wand).
  VirtualItemType fakeRandomTool();

  // The running coin counter's not-enough animation, which the counter installs while it is
  // the current one; none when no counter runs.
  static void setNotEnoughCoinsHandler(std::function<void()> handler);

  // The storage key of an item kind; null for a value that is not a kind.
  static const char* storageKey(VirtualItemType type);

 private:
  void loadData();
  void convertLegencyData();
  void initValues();
  void reportToolGet(VirtualItemType type, int n, EventWay way);
  void reportCoinGet(int n, EventWay way);

  zorva::UserProperty* store_;
  std::vector<CoinListener*> listeners_;
};
