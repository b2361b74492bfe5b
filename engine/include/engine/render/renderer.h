#pragma once
// Where visited nodes send their draw commands. Nothing reaches a GPU: the base renderer discards
// every command; a recording renderer keeps them for tests.
#include <string>

#include "engine/math/affine.h"
#include "engine/math/color.h"

namespace engine {

class Node;

struct DrawCommand {
  const Node* node = nullptr;
  std::string kind;      // "sprite", "label", ...
  Affine transform;      // node to world
  uint8_t opacity = 255; // displayed opacity
  Color3B color;         // displayed colour
  float globalZ = 0;
  std::string resource;  // image, frame or font name
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void addCommand(const DrawCommand& command) { (void)command; }
};

}  // namespace engine
