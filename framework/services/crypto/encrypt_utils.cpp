#include "framework/services/crypto/encrypt_utils.h"

#include <utility>

#include "engine/base/log.h"

#include "engine/base/xxtea.h"

namespace zorva {

RC4::RC4(const uint8_t* key, uint32_t keyLength) : key_(key, key + keyLength) {
  for (int k = 0; k < 256; ++k) s_[k] = static_cast<uint8_t>(k);
  uint8_t j = 0;
  for (int k = 0; k < 256; ++k) {
    j = static_cast<uint8_t>(j + s_[k] + key_[static_cast<size_t>(k) % key_.size()]);
    std::swap(s_[k], s_[j]);
  }
}

void RC4::KeyStream(uint32_t n) {
  stream_.assign(n, 0);
  for (uint32_t k = 0; k < n; ++k) {
    i_ = static_cast<uint8_t>(i_ + 1);
    j_ = static_cast<uint8_t>(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    stream_[k] = s_[static_cast<uint8_t>(s_[i_] + s_[j_])];
  }
}

engine::Data EncryptUtils::RC4_Encrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLength) {
  if (size == 0) return {};
  if (!key || keyLength == 0 || keyLength > 256 || !data) {
    engine::log("[RC4] refused: the key must hold 1 to 256 bytes and the data must be given");
    return {};
  }
  RC4 rc4(key, keyLength);
  rc4.KeyStream(size);
  std::vector<uint8_t> out(data, data + size);
  for (uint32_t k = 0; k < size; ++k) out[k] ^= rc4.stream()[k];
  return engine::Data(std::move(out));
}

engine::Data EncryptUtils::RC4_Decrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLength) {
  return RC4_Encrypt(data, size, key, keyLength);
}

engine::Data EncryptUtils::xxtea_Encrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLength) {
  return engine::xxtea::encrypt(data, size, key, keyLength);
}
engine::Data EncryptUtils::xxtea_Decrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLength) {
  return engine::xxtea::decrypt(data, size, key, keyLength);
}

}  // namespace zorva
