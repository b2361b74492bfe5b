// The path of a bonus token: one segment whatever bytes the token holds, and the length rule.
#include "framework/services/net/bonus_token.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BonusTokenPath, EveryTokenStaysOneSegmentAndOnlyOneTo128BytesAreTaken) {
  struct Case {
    std::string token;
    std::string path;  // "" when refused
  };
  const Case cases[] = {
      {"Ab-9_~z", "bonus/consume/Ab-9_~z"},
      {"a/b", "bonus/consume/a%2Fb"},
      {"..", "bonus/consume/%2E%2E"},
      {"../user", "bonus/consume/%2E%2E%2Fuser"},
      {"50%", "bonus/consume/50%25"},
      {std::string("a\0b", 3), "bonus/consume/a%00b"},
      {"a b?c#d", "bonus/consume/a%20b%3Fc%23d"},
      {"\xc3\xa9", "bonus/consume/%C3%A9"},
      {std::string(128, 'x'), "bonus/consume/" + std::string(128, 'x')},
      {std::string(129, 'x'), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token.size() < 20 ? c.token : std::to_string(c.token.size()) + " bytes");
    EXPECT_EQ(zorva::bonusConsumePath(c.token), c.path);
    EXPECT_EQ(zorva::isAcceptableBonusToken(c.token), !c.path.empty());
  }
}

}  // namespace
