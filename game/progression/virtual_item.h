#pragma once
// The item vocabulary shared by every reward source and spender: the item kinds, how an item
// was gained or spent (for analytics), one reward line, and the listener the item store tells.
#include <cstdint>

#include <nlohmann/json.hpp>

// The item kinds. Tools are change, hints, refresh and wand; jigsaw counts world-picture pieces
// earned and not yet placed on the chapter map.
enum VirtualItemType : int32_t {
  kCoins = 0,
  kChange = 1,
  kHints = 2,
  kRefresh = 3,
  kJigsaw = 4,
  kIqTimes = 5,
  kWand = 6,
};

// How an item was gained or spent, sent as the "way" of the item analytics. 3 is reserved.
enum EventWay : int32_t {
  kWayNone = 0,     // ""
  kWayFree = 1,     // "free": claimed without a video
  kWayIaa = 2,      // "iaa": earned by a rewarded video
  kWayCoinBuy = 4,  // "coin_buy": tools bought with coins
  kWayProp = 5,     // "prop": coins spent on tools
  kWayRevive = 6,   // "revive": coins spent on a revive
};

// One reward line. dur is carried with the item; the item store does not read it. The fields
// start at 0; a reader leaves a field it finds no usable value for as it was.
struct RewardItem {
  VirtualItemType type = kCoins;
  int32_t count = 0;
  int32_t dur = 0;
};

// {"type", "count", "dur"} as integers.
void to_json(nlohmann::json& j, const RewardItem& item);
// From an object only: "type" from any number, "count" and "dur" from any number or a boolean,
// each only when present and convertible to an int; anything else leaves the field (a
// non-object, the whole record) as it was. Never throws.
void from_json(const nlohmann::json& j, RewardItem& item);

// Told by the item store after a count changed.
class CoinListener {
 public:
  virtual void onVirtualItemChanged(VirtualItemType type) = 0;

 protected:
  ~CoinListener() = default;
};
