#include "framework/services/net/download_address.h"

#include <exception>

#include "framework/services/config/deployment.h"
#include "framework/services/net/url.h"

namespace zorva {

bool isAllowedDownloadAddress(const std::string& url) {
  try {
    const Url parsed(url);
    if (parsed.scheme() == "https") return !parsed.host().empty();
    if (parsed.scheme() == "http" && deployment().allowLoopbackHttp)
      return parsed.host() == "127.0.0.1" || parsed.host() == "localhost";
  } catch (const std::exception&) {
    // Not a URL at all.
  }
  return false;
}

std::string addressForLog(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

}  // namespace zorva
