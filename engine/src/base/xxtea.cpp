#include "engine/base/xxtea.h"

#include <array>
#include <vector>

#include "engine/base/log.h"

namespace engine::xxtea {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

using Key = std::array<uint32_t, 4>;

Key keyWords(const uint8_t* key, uint32_t keyLen) {
  uint8_t bytes[16] = {};
  for (uint32_t i = 0; i < keyLen && i < 16; ++i) bytes[i] = key[i];
  Key k{};
  for (int i = 0; i < 4; ++i)
    k[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
           uint32_t(bytes[4 * i + 3]) << 24;
  return k;
}

// Little-endian words of the bytes, the last word padded with zero bytes.
std::vector<uint32_t> toWords(const uint8_t* data, size_t size, size_t words) {
  std::vector<uint32_t> v(words, 0);
  for (size_t i = 0; i < size; ++i) v[i >> 2] |= uint32_t(data[i]) << ((i & 3) * 8);
  return v;
}

std::vector<uint8_t> toBytes(const std::vector<uint32_t>& v, size_t size) {
  std::vector<uint8_t> out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(v[i >> 2] >> ((i & 3) * 8));
  return out;
}

inline uint32_t mx(uint32_t sum, uint32_t y, uint32_t z, uint32_t p, uint32_t e, const Key& k) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void encryptWords(std::vector<uint32_t>& v, const Key& k) {
  const uint32_t n = uint32_t(v.size());
  if (n < 2) return;
  uint32_t rounds = 6 + 52 / n;
  uint32_t sum = 0;
  uint32_t z = v[n - 1];
  while (rounds-- > 0) {
    sum += kDelta;
    const uint32_t e = (sum >> 2) & 3;
    uint32_t p = 0;
    for (; p < n - 1; ++p) {
      const uint32_t y = v[p + 1];
      z = v[p] += mx(sum, y, z, p, e, k);
    }
    const uint32_t y = v[0];
    z = v[n - 1] += mx(sum, y, z, p, e, k);
  }
}

void decryptWords(std::vector<uint32_t>& v, const Key& k) {
  const uint32_t n = uint32_t(v.size());
  if (n < 2) return;
  uint32_t rounds = 6 + 52 / n;
  uint32_t sum = rounds * kDelta;
  uint32_t y = v[0];
  while (rounds-- > 0) {
    const uint32_t e = (sum >> 2) & 3;
    uint32_t p = n - 1;
    for (; p > 0; --p) {
      const uint32_t z = v[p - 1];
      y = v[p] -= mx(sum, y, z, p, e, k);
    }
    const uint32_t z = v[n - 1];
    y = v[0] -= mx(sum, y, z, p, e, k);
    sum -= kDelta;
  }
}

bool keyUsable(const uint8_t* key, uint32_t keyLen) {
  if (key && keyLen > 0) return true;
  log("[xxtea] no key given");
  return false;
}

}  // namespace

Data encrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLen) {
  if (!data || size == 0 || !keyUsable(key, keyLen)) return Data();
  // The length word must be able to state the size, and 4n - 4 must not wrap.
  if (size > 0xFFFFFFF0u) {
    log("[xxtea] input too large: %u bytes", size);
    return Data();
  }
  const size_t dataWords = (size_t(size) + 3) / 4;
  std::vector<uint32_t> v = toWords(data, size, dataWords + 1);
  v[dataWords] = size;
  encryptWords(v, keyWords(key, keyLen));
  return Data(toBytes(v, v.size() * 4));
}

Data decrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLen) {
  if (!data || size == 0 || !keyUsable(key, keyLen)) return Data();
  const size_t words = (size_t(size) + 3) / 4;
  std::vector<uint32_t> v = toWords(data, size, words);
  decryptWords(v, keyWords(key, keyLen));
  const uint32_t n = uint32_t(words);
  const uint32_t m = v[words - 1];
  // Both bounds as unsigned 32-bit numbers: for n = 1 the lower bound wraps above the
  // upper one, so a single word never yields a plaintext.
  const uint32_t lo = 4u * n - 7u;
  const uint32_t hi = 4u * n - 4u;
  if (m < lo || m > hi) return Data();
  return Data(toBytes(v, m));
}

}  // namespace engine::xxtea
