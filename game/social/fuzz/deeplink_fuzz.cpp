// Incoming deep links are outside input: whatever the text, deciding whether it is the game's
// and acting on it never crashes, and only a link of the game's scheme or site reaches the
// redeem store or the store-update popup, with a token within its limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/services/config/deployment.h"
#include "framework/services/net/url.h"
#include "game/social/deeplink_helper.h"

namespace {

bool isGameLink(const std::string& text) {
  try {
    const Url url(text);
    const auto& hosts = zorva::deployment().siteHosts;
    return url.scheme() == "kaldorcrodmere" ||
           (url.scheme() == "https" && std::find(hosts.begin(), hosts.end(), url.host()) != hosts.end());
  } catch (const std::exception&) {
    return false;
  }
}

bool wellFormedToken(const std::string& token) {
  return !token.empty() && token.size() <= DeeplinkHelperImpl::kMaxTokenBytes &&
         std::none_of(token.begin(), token.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zorva::deployment().siteHosts = {"www.crodmere.example", "www.crodmere.test"};
  DeeplinkHelper::reset();
  int acted = 0;
  DeeplinkHelper::setRedeemHandler([&acted](const std::string& token) {
    if (!wellFormedToken(token)) std::abort();
    ++acted;
  });
  DeeplinkHelper::setStoreLinkOpener([&acted] { ++acted; });

  const bool game = isGameLink(text);
  if (DeeplinkHelper::canOpen(text) != game) std::abort();
  // A cold start keeps the link, the home scene opens it, and a warm link acts at once.
  if (DeeplinkHelper::open(text) != game) std::abort();
  if (acted != 0) std::abort();
  if (DeeplinkHelper::openPendingUrl() != game) std::abort();
  DeeplinkHelper::open(text);
  if (!game && acted != 0) std::abort();
  return 0;
}
