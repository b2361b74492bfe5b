#include "curl_common.h"

#include <mutex>

namespace engine::net::detail {

bool ensureCurl() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

void applyCommonOptions(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // An empty proxy turns off proxies named by the environment as well.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // The body arrives as the server sent it; decoding is done by the caller where asked for.
  curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
}

std::string urlForLog(std::string_view url) {
  size_t end = url.find_first_of("?#");
  std::string_view head = url.substr(0, end);
  size_t scheme = head.find("://");
  size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
  size_t pathStart = head.find('/', hostStart);
  std::string_view authority = head.substr(hostStart, pathStart == std::string_view::npos ? std::string_view::npos
                                                                                         : pathStart - hostStart);
  size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(head);
  std::string out(head.substr(0, hostStart));
  out += authority.substr(at + 1);
  if (pathStart != std::string_view::npos) out += head.substr(pathStart);
  return out;
}

}  // namespace engine::net::detail
