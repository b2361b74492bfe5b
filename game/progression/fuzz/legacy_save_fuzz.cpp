// The old save file, as bytes of any kind, read with the shipped legacy-save key. Inputs whose
// first byte is 0 are encrypted first, so the decoder behind the decryption sees arbitrary
// plaintexts too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/xxtea.h"
#include "game/progression/legacy_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string key = "#Wt7&mR2xLv8dQnH";
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  if (size > 0 && data[0] == 0) {
    const engine::Data cipher = engine::xxtea::encrypt(data + 1, static_cast<uint32_t>(size - 1), k, 16);
    readLegacySave(cipher.bytes(), cipher.size(), key);
  } else {
    readLegacySave(data, size, key);
  }
  return 0;
}
