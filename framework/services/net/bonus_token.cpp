#include "framework/services/net/bonus_token.h"

namespace zorva {

bool isAcceptableBonusToken(const std::string& token) {
  return !token.empty() && token.size() <= kMaxBonusTokenBytes;
}

std::string bonusConsumePath(const std::string& token) {
  if (!isAcceptableBonusToken(token)) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "bonus/consume/";
  for (char ch : token) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '~';
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace zorva
