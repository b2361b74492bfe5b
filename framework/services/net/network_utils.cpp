#include "framework/services/net/network_utils.h"

#include <cstdint>
#include <new>

#include "engine/base/main_queue.h"
#include "engine/net/http_client.h"
#include "engine/platform/file_system.h"
#include "framework/services/config/deployment.h"
#include "framework/services/net/session.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/strings.h"
#include "platform/mellix/mellix.h"

using engine::net::HttpClient;
using engine::net::HttpRequest;
using engine::net::HttpResponse;
using nlohmann::json;

namespace zorva {

namespace {

using Type = HttpRequest::Type;

// Replies come from the client on the GL thread; this failure takes the same road, one frame on.
void failNextFrame(NetworkUtils::Callback callback) {
  if (!callback) return;
  engine::MainThreadQueue::shared().post([callback = std::move(callback)] { callback(false, std::string()); });
}

std::string replyText(const HttpResponse* response) {
  const std::vector<char>& data = response->getResponseData();
  return std::string(data.begin(), data.end());
}

void addIfSet(std::vector<std::string>& lines, const char* name, const std::string& value) {
  if (!value.empty()) lines.push_back(name + value);
}

// Sets the method and body of an API request and sends it.
void sendApi(HttpRequest* request, Type type, const char* contentType, const std::string& body) {
  request->setRequestType(type);
  if (contentType && !body.empty()) {
    std::vector<std::string> lines = request->getHeaders();
    lines.push_back(std::string("Content-Type:") + contentType);
    lines.push_back("Content-Length:" + std::to_string(body.size()));
    request->setHeaders(lines);
    request->setRequestData(body.data(), body.size());
  }
  HttpClient::getInstance()->send(request);
  request->release();
}

void api(const std::string& path, const NetworkUtils::HeaderMap& headers, Type type, const char* contentType,
         const std::string& body, NetworkUtils::Callback callback, size_t maxReplyBytes = 0) {
  HttpRequest* request = createRequest(path, headers, callback);
  if (!request) {
    failNextFrame(std::move(callback));
    return;
  }
  request->setMaxResponseBytes(maxReplyBytes);
  sendApi(request, type, contentType, body);
}

}  // namespace

HttpRequest* createRequest(const std::string& path, const NetworkUtils::HeaderMap& headers,
                           NetworkUtils::Callback callback) {
  HttpClient* client = HttpClient::getInstance();
  client->setConnectTimeout(NetworkUtils::kTimeoutSeconds);
  client->setReadTimeout(NetworkUtils::kTimeoutSeconds);
  const std::string& base = kBaseUrl();
  if (base.empty()) return nullptr;

  const std::string token = sessionToken();
  std::vector<std::string> lines;
  for (const auto& [key, value] : headers) lines.push_back(key + ":" + value);
  lines.push_back("Accept-Encoding:gzip");
  addIfSet(lines, "X-KDB-SESSION-TOKEN:", token);
  lines.push_back("X-CLIENT:android/" + mellix::getVersion() + "/" + mellix::getBuild());
  addIfSet(lines, "X-DEVICE-AD-ID:", mellix::getAdjustId());
  addIfSet(lines, "X-GOOGLE-ID:", mellix::getGoogleAdId());
  addIfSet(lines, "X-COUNTRY:", mellix::getCountry());

  auto* request = new HttpRequest();
  request->setUrl(base + path);
  request->setHeaders(lines);
  request->setResponseCallback([token, callback = std::move(callback)](HttpClient*, HttpResponse* response) {
    if (!response->isSucceed()) {
      if (callback) callback(false, response->getErrorBuffer());
      return;
    }
    const std::string body = replyText(response);
    const long status = response->getResponseCode();
    if (status == 403 && !token.empty()) endRefusedSession();
    if (callback) callback(status == 200, body);
  });
  return request;
}

void NetworkUtils::GET(const std::string& path, Callback callback) { GET(path, HeaderMap(), std::move(callback)); }

void NetworkUtils::GET(const std::string& path, const HeaderMap& headers, Callback callback) {
  api(path, headers, Type::Get, nullptr, {}, std::move(callback));
}

void NetworkUtils::GET(const std::string& path, size_t maxReplyBytes, Callback callback) {
  api(path, {}, Type::Get, nullptr, {}, std::move(callback), maxReplyBytes);
}

void NetworkUtils::POST(const std::string& path, const std::string& body, Callback callback) {
  api(path, {}, Type::Post, "application/octet-stream", body, std::move(callback));
}

void NetworkUtils::POST(const std::string& path, const std::vector<uint8_t>& body, Callback callback) {
  api(path, {}, Type::Post, "application/octet-stream", std::string(body.begin(), body.end()), std::move(callback));
}

void NetworkUtils::POST(const std::string& path, const json& body, Callback callback) {
  const bool none = body.is_null() || ((body.is_object() || body.is_array()) && body.empty());
  api(path, {}, Type::Post, "application/json", none ? std::string() : dumpJson(body), std::move(callback));
}

void NetworkUtils::DELETE(const std::string& path, Callback callback) {
  api(path, {}, Type::Delete, nullptr, {}, std::move(callback));
}

void NetworkUtils::POST(const std::string& url, std::vector<std::string> headers, const char* data, int size,
                        Callback callback) {
  auto* request = new HttpRequest();
  request->setUrl(url);
  request->setRequestType(Type::Post);
  if (size > 0 && data) {
    headers.push_back("Content-Length:" + std::to_string(size));
    request->setHeaders(headers);
    request->setRequestData(data, static_cast<size_t>(size));
  }
  request->setResponseCallback([callback = std::move(callback)](HttpClient*, HttpResponse* response) {
    if (!callback) return;
    if (response->isSucceed())
      callback(response->getResponseCode() == 200, replyText(response));
    else
      callback(false, std::string());
  });
  HttpClient::getInstance()->send(request);
  request->release();
}

std::string NetworkUtils::multipartBody(const std::string& fieldName, const std::string& fileName,
                                        const std::string& fileBytes, const HeaderMap& fields) {
  static const std::string crlf = "\r\n";
  static const std::string dq = "\"";
  const std::string boundary = kBoundary;
  const std::string head = crlf + "--" + boundary + crlf + "Content-Disposition: form-data; name=" + dq +
                           fieldName + dq + "; filename=" + dq + fileName + dq + crlf +
                           "Content-Type: application/octet-stream" + crlf + crlf;
  std::string tail;
  for (const auto& [key, value] : fields)
    tail += crlf + "--" + boundary + crlf + "Content-Disposition: form-data; name=" + dq + key + dq + crlf + crlf +
            value + crlf;
  tail += crlf + "--" + boundary + "--";

  std::string body;
  body.reserve(head.size() + fileBytes.size() + tail.size());
  body += head;
  body += fileBytes;
  body += tail;
  return body;
}

void NetworkUtils::UPLOAD(const std::string& url, const MultipartFile& file, const HeaderMap& fields,
                          Callback callback) {
  // An unreadable file sends an empty file part.
  const engine::Data bytes = engine::FileSystem::getInstance()->readData(file.path);
  std::string body;
  try {
    body = multipartBody(file.name, baseFileName(file.path), bytes.text(), fields);
  } catch (const std::bad_alloc&) {
    failNextFrame(std::move(callback));
    return;
  }
  if (body.size() > static_cast<size_t>(INT32_MAX)) {
    failNextFrame(std::move(callback));
    return;
  }
  POST(url, {std::string("Content-Type: multipart/form-data; boundary=") + kBoundary}, body.data(),
       static_cast<int>(body.size()), std::move(callback));
}

}  // namespace zorva
