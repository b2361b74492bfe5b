#pragma once
// Byte-buffer ciphers of the framework's toolbox. Every key is an argument; none is built in.
//
// RC4 is broken: its key stream is biased and it has no integrity check. It does NOT protect
// data and nothing in the app may rely on it for secrecy; it exists only to read and write
// buffers in that format.
#include <cstdint>
#include <vector>

#include "engine/base/data.h"

namespace zorva {

// The RC4 state: the permutation, a copy of the key and the last key stream drawn.
class RC4 {
 public:
  // The key must hold 1 to 256 bytes (the callers check).
  RC4(const uint8_t* key, uint32_t keyLength);

  // Replaces the key-stream buffer with the next n bytes of output.
  void KeyStream(uint32_t n);
  const std::vector<uint8_t>& stream() const { return stream_; }

 private:
  uint8_t s_[256];
  uint8_t i_ = 0;
  uint8_t j_ = 0;
  std::vector<uint8_t> key_;
  std::vector<uint8_t> stream_;
};

class EncryptUtils {
 public:
  // data XOR the RC4 key stream of key. A key that is empty or longer than 256 bytes, or a null
  // pointer, is refused with a log line and gives an empty buffer; so does size 0.
  static engine::Data RC4_Encrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLength);
  // The same operation: RC4 is its own inverse.
  static engine::Data RC4_Decrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLength);

  // The engine's XXTEA; an empty buffer when it gives nothing.
  static engine::Data xxtea_Encrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLength);
  static engine::Data xxtea_Decrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLength);
};

}  // namespace zorva
