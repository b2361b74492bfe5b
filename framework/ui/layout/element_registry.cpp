#include "framework/ui/layout/element_registry.h"

#include <map>

namespace zorva {

namespace {

std::map<std::string, ElementBuilder>& registry() {
  static std::map<std::string, ElementBuilder> builders;
  return builders;
}

}  // namespace

void registerElementType(const std::string& type, ElementBuilder build) {
  if (build)
    registry()[type] = build;
  else
    registry().erase(type);
}

ElementBuilder findElementType(const std::string& type) {
  auto it = registry().find(type);
  return it == registry().end() ? nullptr : it->second;
}

void clearElementTypes() { registry().clear(); }

}  // namespace zorva
