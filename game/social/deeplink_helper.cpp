#include "game/social/deeplink_helper.h"

namespace {

std::string& pending() {
  static std::string url;
  return url;
}

}  // namespace

void DeeplinkHelper::open(const std::string& url) {
  if (!url.empty()) pending() = url;
}

const std::string& DeeplinkHelper::pendingUrl() { return pending(); }
