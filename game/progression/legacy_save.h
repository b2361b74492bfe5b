#pragma once
// The reader of the old save file "data": XXTEA-encrypted MessagePack whose integer items were
// the item counts and counters of the first versions of the game. Outside data: it never
// throws, and anything it cannot read answers no items.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Decrypts with the 16-character legacy-save key and decodes the plaintext as one MessagePack
// value (the whole of it). The items are a map's members, an array's elements under their
// decimal index ("0", "1", ...), or a single value under the empty key; only integer items are
// kept, with their full value. None when there is no plaintext or it does not decode.
std::optional<std::vector<std::pair<std::string, int64_t>>> readLegacySave(const uint8_t* bytes, size_t size,
                                                                          const std::string& key);
