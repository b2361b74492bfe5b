#pragma once
// Checked readers of JSON values that never throw. A value of the wrong kind, a missing member,
// an element that is not an object and a number outside the target type's range all give the
// caller's default, so data from files and servers can be read field by field without a
// try block around every access.
//
// Numbers: the integer readers take integral JSON numbers, and floating-point numbers that are
// finite and inside the range (cut toward zero); booleans and texts are not numbers.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zorva {

// The member of an object, or null when the value is not an object or lacks it.
const nlohmann::json* findMember(const nlohmann::json& object, std::string_view key);

int asInt(const nlohmann::json& value, int def);
int64_t asInt64(const nlohmann::json& value, int64_t def);
double asDouble(const nlohmann::json& value, double def);
bool asBool(const nlohmann::json& value, bool def);
std::string asString(const nlohmann::json& value, const std::string& def = {});

int readInt(const nlohmann::json& object, std::string_view key, int def);
int64_t readInt64(const nlohmann::json& object, std::string_view key, int64_t def);
double readDouble(const nlohmann::json& object, std::string_view key, double def);
bool readBool(const nlohmann::json& object, std::string_view key, bool def);
std::string readString(const nlohmann::json& object, std::string_view key, const std::string& def = {});

}  // namespace zorva
