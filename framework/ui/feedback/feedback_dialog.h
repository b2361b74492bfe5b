#pragma once
// The feedback form. What every message to the feedback service carries, and the small HTTP layer
// that posts a message and the file service's requests, are the form's static functions: the
// rate-us dialog sends its comments through them too.
//
// A message is one JSON object (see generateFeedbackMessage) signed with the MD5 of its time and
// the deployment's signing key; the file service's token request is signed with the MD5 of the
// app-instance id, the service's API key and the package name. Keys are never logged.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::net {
class HttpRequest;
}

namespace zorva {

class FeedbackHelperBase;

class FeedbackDialog {
 public:
  using Callback = std::function<void(bool ok, const std::string& body)>;

  // A message's text is cut to this many bytes (whole UTF-8 characters only).
  static constexpr size_t kMaxContentBytes = 990;
  // Connect and read time-outs of the feedback requests, on the shared client.
  static constexpr int kTimeoutSeconds = 15;

  // The message for these inputs. Cuts content in place when it is longer than kMaxContentBytes.
  static nlohmann::json generateFeedbackMessage(FeedbackHelperBase* helper, const std::vector<std::string>& options,
                                                std::string& content, const std::string& email);
  // The token request's body for the file service.
  static nlohmann::json tokenRequest(FeedbackHelperBase* helper);

  // Compact JSON (keys in ascending order) with "Content-Type:application/json".
  static void POST(const std::string& url, const nlohmann::json& body, Callback callback);
  // A POST to the full address: a non-empty body goes with "Content-Length:<bytes>" followed by
  // the given header lines; an empty one with no header lines.
  static void rawPost(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                      Callback callback);
  // Sets the time-outs, and makes the request with one "name:value" line per header; the
  // callback hears (false, "") for a transfer that did not complete, else (status == 200, body).
  // The caller owns the returned reference.
  static engine::net::HttpRequest* createRequest(const std::string& url, const std::map<std::string, std::string>& headers,
                                                 Callback callback);
};

}  // namespace zorva
