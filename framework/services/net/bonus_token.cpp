#include "framework/services/net/bonus_token.h"

#include "framework/services/net/url.h"

namespace zorva {

namespace {

bool keptInToken(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '~';
}

}  // namespace

bool isAcceptableBonusToken(const std::string& token) {
  return !token.empty() && token.size() <= kMaxBonusTokenBytes;
}

std::string bonusConsumePath(const std::string& token) {
  if (!isAcceptableBonusToken(token)) return {};
  return "bonus/consume/" + percentEncode(token, keptInToken);
}

}  // namespace zorva
