#pragma once
// The path of a one-time bonus token on the game's API: "bonus/consume/" followed by the token
// as one path segment. Tokens come from links and other outside text, so every byte but the
// letters, digits, '-', '_' and '~' is percent-encoded (dots too, so "." and ".." cannot be
// taken for dot segments), and "/" or "%" can never reach another path.
#include <cstddef>
#include <string>

namespace zorva {

constexpr size_t kMaxBonusTokenBytes = 128;

// True for a token of 1 to 128 bytes.
bool isAcceptableBonusToken(const std::string& token);
// "bonus/consume/" + the encoded token; "" for a token that is not acceptable.
std::string bonusConsumePath(const std::string& token);

}  // namespace zorva
