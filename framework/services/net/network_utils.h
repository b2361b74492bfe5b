#pragma once
// Requests to the game's HTTP API. GET, POST and DELETE go to the deployment's base address
// followed directly by the caller's path, with the identifying header lines below; a raw POST
// and a multipart upload go to a full address without them. The transfer is the engine's HTTP
// client's; replies arrive on the GL thread, always after the call has returned.
//
// Header lines of every API request, in this order:
//   the caller's header map, in ascending key order (only the GET with headers has one);
//   "Accept-Encoding:gzip" (the client decodes a compressed reply);
//   "X-KDB-SESSION-TOKEN:" + the account token, when there is one;
//   "X-CLIENT:android/<version>/<build>";
//   "X-DEVICE-AD-ID:", "X-GOOGLE-ID:", "X-COUNTRY:" + their values, each when not empty;
// then for a POST with a body "Content-Type:application/json" (JSON) or
// "Content-Type:application/octet-stream" (text or bytes), and "Content-Length:<bytes>".
//
// A request succeeds (ok) exactly when a whole reply with status 200 arrived. A 403 to a request
// that carried a session token signs the player out before the callback runs. Nothing is
// retried. With an empty base address nothing is sent and the callback hears (false, "") in the
// next frame. Nothing here logs a header value or a body.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::net {
class HttpRequest;
}

namespace zorva {

class NetworkUtils {
 public:
  using Callback = std::function<void(bool ok, const std::string& body)>;
  using HeaderMap = std::map<std::string, std::string>;

  struct MultipartFile {
    std::string name;  // the form field of the file part
    std::string path;  // the local file to send
  };

  // The fixed multipart boundary.
  static constexpr const char* kBoundary = "--------------------------987836195764361469452437";
  // Connect and read time-outs set on the shared client before every API request.
  static constexpr int kTimeoutSeconds = 15;

  static void GET(const std::string& path, Callback callback);
  static void GET(const std::string& path, const HeaderMap& headers, Callback callback);
  // A GET whose reply may hold at most maxReplyBytes (after decoding, below the client's own
  // limit); a longer reply fails like a broken transfer, before more of it is kept.
  static void GET(const std::string& path, size_t maxReplyBytes, Callback callback);
  // The text's bytes as an octet stream; an empty text sends a POST without body.
  static void POST(const std::string& path, const std::string& body, Callback callback);
  static void POST(const std::string& path, const char* body, Callback callback) {
    POST(path, std::string(body ? body : ""), std::move(callback));
  }
  // A number would otherwise turn into a null text pointer; JSON numbers are passed as JSON.
  static void POST(const std::string& path, int, Callback) = delete;
  static void POST(const std::string& path, const std::vector<uint8_t>& body, Callback callback);
  // Compact JSON; null, an empty object and an empty array send a POST without body.
  static void POST(const std::string& path, const nlohmann::json& body, Callback callback);
  static void DELETE(const std::string& path, Callback callback);

  // POST to a full address. With a size above 0 the body is `size` bytes from `data` and the
  // header lines are the caller's followed by "Content-Length:<size>"; otherwise the request
  // carries neither body nor header lines. No time-out change, no 403 rule; a failed transfer
  // calls back with an empty body.
  static void POST(const std::string& url, std::vector<std::string> headers, const char* data, int size,
                   Callback callback);

  // A multipart form upload of one file and text fields (ascending key order) to a full address,
  // sent with the raw POST.
  static void UPLOAD(const std::string& url, const MultipartFile& file, const HeaderMap& fields, Callback callback);

  // The multipart body: the file part, then the fields. Throws std::bad_alloc when it cannot be
  // built.
  static std::string multipartBody(const std::string& fieldName, const std::string& fileName,
                                   const std::string& fileBytes, const HeaderMap& fields);
};

// The request shared by the API operations: address, header lines and the completion handler
// that applies the status and 403 rules. Null when the base address is empty; the caller then
// reports the failure. The caller owns the returned reference.
engine::net::HttpRequest* createRequest(const std::string& path, const NetworkUtils::HeaderMap& headers,
                                        NetworkUtils::Callback callback);

}  // namespace zorva
