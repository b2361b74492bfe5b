#include "framework/services/util/json_read.h"

#include <cmath>
#include <limits>

using nlohmann::json;

namespace zorva {

namespace {

template <class T>
T integral(const json& value, T def) {
  using Limits = std::numeric_limits<T>;
  if (value.is_number_unsigned()) {
    const auto v = value.get<json::number_unsigned_t>();
    return v <= static_cast<json::number_unsigned_t>(Limits::max()) ? static_cast<T>(v) : def;
  }
  if (value.is_number_integer()) {
    const auto v = value.get<json::number_integer_t>();
    return v >= static_cast<json::number_integer_t>(Limits::min()) &&
                   v <= static_cast<json::number_integer_t>(Limits::max())
               ? static_cast<T>(v)
               : def;
  }
  if (value.is_number_float()) {
    const double v = std::trunc(value.get<double>());
    // -min is a power of two, exact as a double, unlike the maximum of int64_t.
    if (std::isfinite(v) && v >= static_cast<double>(Limits::min()) && v < -static_cast<double>(Limits::min()))
      return static_cast<T>(v);
  }
  return def;
}

}  // namespace

const json* findMember(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

int asInt(const json& value, int def) { return integral<int>(value, def); }
int64_t asInt64(const json& value, int64_t def) { return integral<int64_t>(value, def); }

double asDouble(const json& value, double def) { return value.is_number() ? value.get<double>() : def; }

bool asBool(const json& value, bool def) { return value.is_boolean() ? value.get<bool>() : def; }

std::string asString(const json& value, const std::string& def) {
  return value.is_string() ? value.get_ref<const std::string&>() : def;
}

int readInt(const json& object, std::string_view key, int def) {
  const json* m = findMember(object, key);
  return m ? asInt(*m, def) : def;
}

int64_t readInt64(const json& object, std::string_view key, int64_t def) {
  const json* m = findMember(object, key);
  return m ? asInt64(*m, def) : def;
}

double readDouble(const json& object, std::string_view key, double def) {
  const json* m = findMember(object, key);
  return m ? asDouble(*m, def) : def;
}

bool readBool(const json& object, std::string_view key, bool def) {
  const json* m = findMember(object, key);
  return m ? asBool(*m, def) : def;
}

std::string readString(const json& object, std::string_view key, const std::string& def) {
  const json* m = findMember(object, key);
  return m ? asString(*m, def) : def;
}

}  // namespace zorva
