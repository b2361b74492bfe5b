#pragma once
// Links that opened the app. The Java side hands them over as soon as it has them, which may be
// before the home scene is ready to act on one, so the newest link waits here until then.
// GL thread only.
#include <string>

class DeeplinkHelper {
 public:
  DeeplinkHelper() = delete;

  // Keeps the link until the game is ready; an empty link keeps nothing.
  static void open(const std::string& url);
  // The link waiting to be opened; empty when none is.
  static const std::string& pendingUrl();
};
