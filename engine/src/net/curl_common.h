#pragma once
// What the HTTP client and the file downloader share about libcurl: one-time global set-up,
// the options every transfer gets, and the form of a URL that may appear in a log line.
#include <curl/curl.h>

#include <string>
#include <string_view>

namespace engine::net::detail {

// Initialises libcurl once for the process (thread-safe). Answers false when it failed.
bool ensureCurl();

// Options every transfer gets: HTTP and HTTPS only, no redirects, TLS peer and host
// verification, no proxy from the environment, no signals, HTTP/1.1 so header lines go out
// as written.
void applyCommonOptions(CURL* curl);

// The URL without user info, query or fragment: what a log line may show.
std::string urlForLog(std::string_view url);

}  // namespace engine::net::detail
