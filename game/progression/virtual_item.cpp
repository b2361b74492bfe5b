#include "game/progression/virtual_item.h"

#include <cmath>

using nlohmann::json;

namespace {

// The number as an int: integers in range, finite floating-point numbers in range (cut toward
// zero) and, where allowed, booleans; false for anything else.
bool toInt(const json& value, bool allowBool, int32_t& out) {
  if (value.is_boolean()) {
    if (!allowBool) return false;
    out = value.get<bool>() ? 1 : 0;
    return true;
  }
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT32_MAX)) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  if (value.is_number_integer()) {
    const int64_t i = value.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int32_t>(i);
    return true;
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d) || d <= -2147483649.0 || d >= 2147483648.0) return false;
    out = static_cast<int32_t>(d);
    return true;
  }
  return false;
}

void readField(const json& j, const char* key, bool allowBool, int32_t& field) {
  const auto it = j.find(key);
  if (it == j.end()) return;
  int32_t value = 0;
  if (toInt(*it, allowBool, value)) field = value;
}

}  // namespace

void to_json(json& j, const RewardItem& item) {
  j = json{{"type", static_cast<int32_t>(item.type)}, {"count", item.count}, {"dur", item.dur}};
}

void from_json(const json& j, RewardItem& item) {
  if (!j.is_object()) return;
  int32_t type = item.type;
  readField(j, "type", false, type);
  item.type = static_cast<VirtualItemType>(type);
  readField(j, "count", true, item.count);
  readField(j, "dur", true, item.dur);
}
