// Opens arbitrary bytes as a zip archive and reads every entry.
#include <cstddef>
#include <cstdint>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/platform/zip_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  engine::logcap::clear();
  auto zip = engine::ZipFile::fromData(engine::Data(data, size));
  for (const auto& name : zip->entries()) {
    if (!zip->fileExists(name)) __builtin_trap();
    engine::Data bytes = zip->getFileData(name);
    (void)bytes;
  }
  return 0;
}
