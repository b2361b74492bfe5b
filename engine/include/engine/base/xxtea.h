#pragma once
// XXTEA (the corrected block TEA) over byte buffers. The plaintext length travels in one
// extra little-endian word at the end of the ciphertext, so a decrypt can check it and
// answer exactly the bytes that were encrypted. Keys are always the caller's: up to 16
// bytes, read as four little-endian words, shorter keys padded with zero bytes.
#include <cstdint>

#include "engine/base/data.h"

namespace engine::xxtea {

// An empty buffer when there is nothing to encrypt or no key.
Data encrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLen);
// An empty buffer when the recovered length word does not fit the input (wrong key,
// truncated or foreign data, or inputs of 4 bytes or fewer).
Data decrypt(const uint8_t* data, uint32_t size, const uint8_t* key, uint32_t keyLen);

}  // namespace engine::xxtea
