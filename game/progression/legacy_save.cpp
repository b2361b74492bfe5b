#include "game/progression/legacy_save.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/xxtea.h"
#include "framework/services/util/documents.h"

using nlohmann::json;

namespace {

const uint8_t* keyBytes(const std::string& key) { return reinterpret_cast<const uint8_t*>(key.data()); }

void take(const std::string& key, const json& value, std::vector<std::pair<std::string, int64_t>>& out) {
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    const auto top = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    out.emplace_back(key, static_cast<int64_t>(u > top ? top : u));
  } else if (value.is_number_integer()) {
    out.emplace_back(key, value.get<int64_t>());
  }
}

}  // namespace

std::optional<std::vector<std::pair<std::string, int64_t>>> readLegacySave(const uint8_t* bytes, size_t size,
                                                                          const std::string& key) {
  if (!bytes || size == 0 || size > std::numeric_limits<uint32_t>::max() || key.empty()) return std::nullopt;
  const engine::Data plain = engine::xxtea::decrypt(bytes, static_cast<uint32_t>(size), keyBytes(key),
                                                    static_cast<uint32_t>(key.size()));
  if (plain.isNull()) return std::nullopt;
  json value;
  if (!zorva::decodeMsgPack(plain.bytes(), plain.size(), value)) return std::nullopt;
  std::vector<std::pair<std::string, int64_t>> items;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) take(it.key(), it.value(), items);
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) take(std::to_string(i), value[i], items);
  } else {
    take("", value, items);
  }
  return items;
}
