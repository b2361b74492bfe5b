#pragma once
// Links that opened the app. The Java side hands them over as soon as it has them, which may be
// before the home scene is ready to act on one, so until the home scene has shown its content
// the newest link waits here; from then on links are acted on at once.
//
// Only links of the game are taken: the custom scheme "kaldorcrodmere" with any host, or https
// on one of the game's two site hosts (deployment settings "site_hosts"). Scheme and host are
// compared as the framework's Url parses them; a link Url cannot parse is refused like a
// foreign one. A redeem link hands its token to the redeem handler, a store link opens the
// store-update popup; both come in as hooks, since the helper sits below the parts that own them.
// GL thread only.
#include <functional>
#include <string>

class DeeplinkHelperImpl {
 public:
  // The longest redeem token passed on, in bytes.
  static constexpr size_t kMaxTokenBytes = 128;

  bool canOpen(const std::string& url) const;
  bool open(const std::string& url);
  bool openPendingUrl();
  // Hands a well-formed token to the redeem handler; an empty, over-long or control-character
  // token, or one that is a dot segment, is refused with a log line.
  void handleRedeemToken(const std::string& token);

  bool ready = false;
  std::string pendingUrl;
  std::function<void(const std::string&)> redeemHandler;
  std::function<void()> storeLinkOpener;
};

class DeeplinkHelper {
 public:
  DeeplinkHelper() = delete;

  // Whether the link is one of the game's.
  static bool canOpen(const std::string& url);
  // False for a link that is not the game's. Otherwise true: before the game is ready the link
  // is kept (replacing a kept one), afterwards it is acted on at once.
  static bool open(const std::string& url);
  // Marks the game ready and opens the kept link; true when there was one.
  static bool openPendingUrl();
  // The link waiting to be opened; empty when none is.
  static const std::string& pendingUrl();

  // The redeem store's entry for a token; without one a redeem link only logs.
  static void setRedeemHandler(std::function<void(const std::string& token)> handler);
  // Opens the store-update popup; without one a store link only logs.
  static void setStoreLinkOpener(std::function<void()> opener);

  // Back to a fresh process's state: not ready, nothing kept, no hooks (for tests).
  static void reset();
};
