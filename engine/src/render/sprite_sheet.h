#pragma once
// Reading the frame list of a property-list sprite sheet (the four common formats):
//   0: "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight"
//   1: "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "sourceSize" "{w,h}"
//   2: as 1, plus "rotated"
//   3: "textureRect", "spriteOffset", "spriteSourceSize", "textureRotated", "aliases"
// The format comes from "metadata"/"format"; without one each frame's keys decide.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/geometry.h"

namespace engine::detail {

struct SheetFrame {
  std::string name;
  Rect rect;
  Vec2 offset;
  bool rotated = false;
  Size originalSize;
  std::vector<std::string> aliases;
};

struct SheetData {
  int format = -1;              // from the metadata; -1 when it names none
  std::string textureFileName;  // from the metadata; empty when it names none
  std::vector<SheetFrame> frames;
  std::vector<std::string> skipped;  // names of entries that are not readable frames
  std::string error;                 // why the document is not a sheet
};

// False, with `error` set, when the document is not a sprite sheet at all; unreadable frame
// entries are left out and listed in `skipped`.
bool parseSpriteSheet(const nlohmann::json& root, SheetData& out);

// "{{1,2},{3,4}}" and the like: the numbers in order; false unless there are exactly `count`
// finite ones.
bool parseNumbers(const std::string& text, size_t count, float* out);

}  // namespace engine::detail
