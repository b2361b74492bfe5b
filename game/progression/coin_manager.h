#pragma once
// The item store: the player's coins, tool items, pending jigsaw pieces and iq times, one
// integer per item in the user-property store ("properties.db"). Every gain and spend goes
// through add and use, which report it to analytics and tell the listeners; only setInt,
// clearJigsaw and resetIqTimes write a count directly.
//
// On first use an empty store imports the old save file "data" once (its key is a deployment
// setting), else it is seeded with the starting counts. An old save that cannot be read yet (no
// key in the deployment, or a file still being written) leaves the starting counts, and each
// later start tries the import again until it succeeds. Each of these steps is one transaction
// with the import's state, so a process killed in the middle leaves nothing half written. Counts
// never wrap: sums saturate at the int limits, and a negative item count in the old save is
// refused.
//
// A spend stores the count and its lifetime counter together; the settings keep a copy of the
// counter, brought up to the store's at every start. A write the store refuses changes nothing:
// no report, no listener, and a refused spend answers false.
//
// GL thread only. Listeners may register and unregister while they are being told.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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

  // Adds n, reports it and tells the listeners; false, with nothing reported, when the store
  // did not take it.
  bool add(VirtualItemType type, int n, EventWay way);
  bool addCoins(int n) { return add(kCoins, n, kWayNone); }
  // Spends n when at least n are held (lifetime use counted); otherwise changes nothing, and
  // for coins shows the coin counter's not-enough animation and vibrates (when on). False as
  // well when the store did not take the spend.
  bool use(VirtualItemType type, int n, EventWay way);
  bool useCoins(int n, EventWay way) { return use(kCoins, n, way); }

  // Direct writes: no analytics, no user property, no listener.
  void setInt(VirtualItemType type, int value);
  void clearJigsaw();
  // Takes the pending pieces and credits their coins in one write, so a kill pays them once:
  // false, with nothing changed, when no piece is pending or the store refused the write.
  bool takeJigsawPieces(int coins, EventWay way);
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
  // Writes the old save's items; ontoHeld adds its item counts to those held (an import that
  // comes after the starting counts). `written` counts the rows written.
  bool convertLegencyData(const std::vector<std::pair<std::string, int64_t>>& items, bool ontoHeld, int& written);
  bool initValues();
  // The settings' lifetime counters catch up with the store's.
  void reconcileLifetimeUse();
  // Reports a change of n to `count` and tells the listeners.
  void announce(VirtualItemType type, int n, EventWay way, int count);
  void reportToolGet(VirtualItemType type, int n, EventWay way);
  void reportCoinGet(int n, EventWay way);

  zorva::UserProperty* store_;
  std::vector<CoinListener*> listeners_;
};
