#pragma once
// The game's own layout element types. The framework's node maker knows the names of the game's
// elements but not the classes behind them, which live above it; the game registers a builder
// for each at launch (in one file), and the maker asks here.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Node;
}

namespace zorva {

// Makes the element's object, autoreleased and not added to a parent; null when it fails.
using ElementBuilder = engine::Node* (*)(const nlohmann::json& element);

// Registers (or replaces) the builder of an element type; a null builder removes it.
void registerElementType(const std::string& type, ElementBuilder build);
// The builder registered for the type, or null.
ElementBuilder findElementType(const std::string& type);
// Forgets every registration (tests).
void clearElementTypes();

}  // namespace zorva
