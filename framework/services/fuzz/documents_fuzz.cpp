// Documents reach the game from files, zip packages and servers: whatever the bytes, the readers
// answer a value or null, never crash, and what they answer can be dumped again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/zip_file.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/documents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  if (size == 0) {
    (void)zorva::parseJson("");
    (void)zorva::parseMsgPack(data, size);
    return 0;
  }
  const uint8_t mode = data[0] % 4;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  const std::string text(reinterpret_cast<const char*>(body), length);
  switch (mode) {
    case 0: {
      nlohmann::json value = zorva::parseJson(text);
      (void)zorva::dumpJson(value);
      break;
    }
    case 1: {
      nlohmann::json value = zorva::parseMsgPack(body, length);
      (void)zorva::dumpJson(value);
      break;
    }
    case 2: {
      auto zip = engine::ZipFile::fromData(engine::Data(body, length));
      if (!zip || !zip->isOpen()) break;
      int seen = 0;
      for (const auto& entry : zip->entries()) {
        if (++seen > 16) break;
        engine::Data bytes = zip->getFileData(entry);
        nlohmann::json value = zorva::parseMsgPack(bytes.bytes(), bytes.size());
        (void)zorva::dumpJson(value);
      }
      break;
    }
    default: {
      zorva::StringTable table;
      zorva::mergeStringTable(text, table, "fuzz");
      break;
    }
  }
  engine::logcap::clear();
  return 0;
}
