#pragma once
// Which addresses the app fetches files from: https with a host, or plain http to a loopback host
// (127.0.0.1 or localhost) while the deployment allows it for tests against a local server. Text
// that is not a URL is refused.
#include <string>

namespace zorva {

bool isAllowedDownloadAddress(const std::string& url);

// The address as logs show it: without its query and fragment, which may carry tokens.
std::string addressForLog(const std::string& url);

}  // namespace zorva
