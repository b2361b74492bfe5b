/*
 * Decides whether a link belongs to the game and acts on it or keeps it until the game is ready.
 * The static functions forward to one shared object, which holds the ready flag, the waiting link
 * and the two hooks. A link is parsed and matched before anything else; a game link then waits or
 * is taken apart into a redeem token or a store request. Hooks need to be set before
 * openPendingUrl, which acts on the waiting link at once.
 */
#include "game/social/deeplink_helper.h"

#include <algorithm>
#include <vector>

#include "engine/base/log.h"
#include "framework/services/config/deployment.h"
#include "framework/services/net/url.h"
#include "framework/ui/layout/values.h"

namespace {

constexpr const char* kGameScheme = "kaldorcrodmere";

// Allocated once and never freed, so the state stays usable for callers that run during process
// exit.
DeeplinkHelperImpl& impl() {
  static DeeplinkHelperImpl* helper = new DeeplinkHelperImpl();
  return *helper;
}

struct Parsed {
  std::string scheme;
  std::string host;
  std::string path;
};

// Url throws on a malformed link; here that is a link the game does not take.
bool parse(const std::string& text, Parsed& out) {
  try {
    const Url url(text);
    out.scheme = url.scheme();
    out.host = url.host();
    out.path = url.path();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// An empty host never matches, even if the deployment list held an empty entry.
bool isSiteHost(const std::string& host) {
  const std::vector<std::string>& hosts = zorva::deployment().siteHosts;
  return !host.empty() && std::find(hosts.begin(), hosts.end(), host) != hosts.end();
}

bool isGameLink(const Parsed& link) {
  return link.scheme == kGameScheme || (link.scheme == "https" && isSiteHost(link.host));
}

}  // namespace

bool DeeplinkHelperImpl::canOpen(const std::string& url) const {
  Parsed link;
  return parse(url, link) && isGameLink(link);
}

bool DeeplinkHelperImpl::open(const std::string& url) {
  Parsed link;
  // Checked before the ready test, so a foreign link cannot replace a game link that is already
  // waiting.
  if (!parse(url, link) || !isGameLink(link)) {
    engine::log("[Deeplink] not a link of the game, refused");
    return false;
  }
  if (!ready) {
    if (!pendingUrl.empty()) engine::log("[Deeplink] a newer link replaces the waiting one");
    pendingUrl = url;
    return true;
  }
  // With host "b" and path "/abc" the token is "abc"; a bare "/" is shorter than two characters
  // and is passed over. The answer is true either way, since it only says that the link is the
  // game's.
  if (link.scheme == kGameScheme) {
    // Everything after the first "/" is the token, further "/" included.
    if (link.host == "b" && link.path.size() >= 2) handleRedeemToken(link.path.substr(1));
    return true;
  }
  // On a site link only the third piece is the token; later pieces are ignored, unlike in the
  // custom scheme.
  const std::vector<std::string> segments = zorva::split(link.path, '/');
  if (segments.size() == 2 && (segments[1] == "open_market" || segments[1] == "OpenMarket")) {
    if (storeLinkOpener)
      storeLinkOpener();
    else
      engine::log("[Deeplink] no store-update popup to open");
  } else if (segments.size() >= 3 && segments[1] == "b") {
    handleRedeemToken(segments[2]);
  }
  return true;
}

bool DeeplinkHelperImpl::openPendingUrl() {
  // Set before open() runs, or open() would just store the link again. The link is also copied and
  // cleared first, so a hook that asks for the pending link finds none.
  ready = true;
  if (pendingUrl.empty()) return false;
  const std::string url = pendingUrl;
  pendingUrl.clear();
  open(url);
  return true;
}

void DeeplinkHelperImpl::handleRedeemToken(const std::string& token) {
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
  // control characters.
  const bool control = std::any_of(token.begin(), token.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  if (token.empty() || token.size() > kMaxTokenBytes || control || token == "." || token == "..") {
    engine::log("[Deeplink] redeem token refused (%zu bytes)", token.size());
    return;
  }
  if (!redeemHandler) {
    engine::log("[Deeplink] no redeem store to take the token");
    return;
  }
  redeemHandler(token);
}

bool DeeplinkHelper::canOpen(const std::string& url) { return impl().canOpen(url); }
bool DeeplinkHelper::open(const std::string& url) { return impl().open(url); }
bool DeeplinkHelper::openPendingUrl() { return impl().openPendingUrl(); }
const std::string& DeeplinkHelper::pendingUrl() { return impl().pendingUrl; }

void DeeplinkHelper::setRedeemHandler(std::function<void(const std::string&)> handler) {
  impl().redeemHandler = std::move(handler);
}

void DeeplinkHelper::setStoreLinkOpener(std::function<void()> opener) { impl().storeLinkOpener = std::move(opener); }

void DeeplinkHelper::reset() { impl() = DeeplinkHelperImpl(); }
