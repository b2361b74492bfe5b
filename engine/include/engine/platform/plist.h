#pragma once
// Reader of XML property lists. Values map onto JSON: dict -> object, array -> array,
// string, key and date -> string (a date keeps its text), integer -> integer, real -> float,
// true/false -> boolean, data -> binary (the decoded bytes). Any failure answers null with
// one log line.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/data.h"

namespace engine::plist {

nlohmann::json readFile(const std::string& path);
nlohmann::json readData(const Data& data);

}  // namespace engine::plist
