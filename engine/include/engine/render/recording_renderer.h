#pragma once
// A renderer that keeps what it is given, for tests: attach it with Director::setRenderer and
// read back what the last frame drew, in the order it reaches the screen (global z, then the
// order of the visit, which already sorts siblings by local z and arrival).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class RecordingRenderer : public Renderer {
 public:
  // The first command of a new frame drops the previous frame's.
  void addCommand(const DrawCommand& command) override;
  const std::vector<DrawCommand>& commands() const { return commands_; }
  void clear() { commands_.clear(); }

  // The resource names, or the kinds, in draw order (handy in assertions).
  std::vector<std::string> resources() const;
  std::vector<std::string> kinds() const;

 private:
  std::vector<DrawCommand> commands_;
  uint64_t frame_ = 0;
  bool any_ = false;
};

}  // namespace engine
