#include "engine/scene/describer.h"

namespace engine {

void Describer::text(std::string key, std::string_view value) {
  fields_.push_back({std::move(key), std::string(value), false});
}

void Describer::number(std::string key, double value) { fields_.push_back({std::move(key), value, false}); }

void Describer::flag(std::string key, bool value) { fields_.push_back({std::move(key), value, false}); }

void Describer::raw(std::string key, std::string value) {
  fields_.push_back({std::move(key), std::move(value), true});
}

}  // namespace engine
