#include "engine/render/recording_renderer.h"

#include <algorithm>

#include "engine/scene/director.h"

namespace engine {

void RecordingRenderer::addCommand(const DrawCommand& command) {
  Director* d = Director::peekInstance();
  uint64_t frame = d ? d->getTotalFrames() : 0;
  if (any_ && frame != frame_) commands_.clear();
  any_ = true;
  frame_ = frame;
  // After every command of the same or a lower global z: a stable order by global z.
  auto at = std::upper_bound(commands_.begin(), commands_.end(), command.globalZ,
                             [](float z, const DrawCommand& c) { return z < c.globalZ; });
  commands_.insert(at, command);
}

std::vector<std::string> RecordingRenderer::resources() const {
  std::vector<std::string> out;
  for (const auto& c : commands_) out.push_back(c.resource);
  return out;
}

std::vector<std::string> RecordingRenderer::kinds() const {
  std::vector<std::string> out;
  for (const auto& c : commands_) out.push_back(c.kind);
  return out;
}

}  // namespace engine
