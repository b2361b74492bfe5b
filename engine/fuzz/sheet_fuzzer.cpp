// Runs arbitrary bytes through the property-list reader and the sprite-sheet frame reader.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/platform/plist.h"
#include "render/sprite_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  engine::logcap::clear();
  nlohmann::json root = engine::plist::readData(engine::Data(data, size));
  engine::detail::SheetData sheet;
  if (engine::detail::parseSpriteSheet(root, sheet)) {
    for (const auto& f : sheet.frames) {
      if (f.name.empty()) __builtin_trap();
      if (!(f.rect.size.width >= 0 && f.rect.size.height >= 0)) __builtin_trap();
      if (!std::isfinite(f.rect.origin.x) || !std::isfinite(f.offset.y)) __builtin_trap();
    }
  }
  // The rectangle text reader on its own, straight from the bytes.
  float numbers[4];
  engine::detail::parseNumbers(std::string(reinterpret_cast<const char*>(data), size), 4, numbers);
  return 0;
}
