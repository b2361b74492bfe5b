#pragma once
// Asynchronous HTTP over libcurl. Requests go out one at a time, in send order, on one network
// thread; every reply is handed to the GL thread through the main-thread queue, so a callback
// never runs before the next frame and never on the network thread.
//
// What goes on the wire is what the caller asked for: the header lines exactly as given, in
// order, after the Host line; libcurl's own Accept, Expect, Content-Type and User-Agent lines
// are left out unless the request lists them. A body is sent only when set (never with GET);
// it carries the request's own Content-Length line, and libcurl adds one only when the request
// has a body but lists none, since the server could not find the body's end otherwise.
// Redirects are not followed. TLS peer and host verification stay on. When the request lists an
// "Accept-Encoding" line, a gzip or deflate reply reaches the callback decoded.
//
// Nothing here logs header values or bodies: failures are logged with method, address without
// query, and status.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/ref.h"

namespace engine::net {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
 public:
  enum class Type { Get, Post, Put, Delete };
  using Callback = std::function<void(HttpClient*, HttpResponse*)>;

  void setUrl(const std::string& url) { url_ = url; }
  const std::string& getUrl() const { return url_; }
  void setRequestType(Type type) { type_ = type; }
  Type getRequestType() const { return type_; }
  // Whole lines, "Name:value"; sent as given and in this order.
  void setHeaders(const std::vector<std::string>& lines) { headers_ = lines; }
  const std::vector<std::string>& getHeaders() const { return headers_; }
  void setRequestData(const char* data, size_t size);
  const std::vector<char>& getRequestData() const { return data_; }
  void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
  const Callback& getResponseCallback() const { return callback_; }
  void setTag(const std::string& tag) { tag_ = tag; }
  const std::string& getTag() const { return tag_; }
  // A body limit (after decoding) for this request below the client's; 0 keeps the client's.
  void setMaxResponseBytes(size_t bytes) { maxResponseBytes_ = bytes; }
  size_t getMaxResponseBytes() const { return maxResponseBytes_; }

  // "GET", "POST", "PUT" or "DELETE".
  static const char* methodName(Type type);

 private:
  std::string url_;
  Type type_ = Type::Get;
  std::vector<std::string> headers_;
  std::vector<char> data_;
  Callback callback_;
  std::string tag_;
  size_t maxResponseBytes_ = 0;
};

class HttpResponse : public Ref {
 public:
  // The request as it was sent: a copy made on the GL thread, with the same address, type,
  // header lines, body, callback, tag and body limit.
  HttpRequest* getHttpRequest() const { return request_.get(); }
  // True when a whole HTTP response arrived, whatever its status (a 403 is a success here).
  // False on a refused connection, a time-out, a dropped or truncated reply, a body over the
  // client's limit or one that does not decode; the status is then 0 and the error buffer says
  // what happened.
  bool isSucceed() const { return succeed_; }
  long getResponseCode() const { return code_; }
  const std::vector<char>& getResponseData() const { return data_; }
  // The reply's header lines without the status line and without line ends.
  const std::vector<std::string>& getResponseHeaders() const { return headers_; }
  const std::string& getErrorBuffer() const { return error_; }

 private:
  friend class HttpClient;
  RefPtr<HttpRequest> request_;
  bool succeed_ = false;
  long code_ = 0;
  std::vector<char> data_;
  std::vector<std::string> headers_;
  std::string error_;
};

class HttpClient {
 public:
  static constexpr int kDefaultConnectTimeout = 30;
  static constexpr int kDefaultReadTimeout = 60;
  // Bodies (after decoding) beyond this many bytes fail the request.
  static constexpr size_t kDefaultMaxResponseBytes = 32u << 20;

  // Thread-safe; the first call starts the network thread.
  static HttpClient* getInstance();
  // Whether a client exists, without starting one.
  static bool hasInstance();
  // Stops the network thread (a transfer in flight is abandoned) and drops every request not
  // yet answered, including replies already queued for the GL thread: their callbacks never run.
  static void destroyInstance();

  // Any thread. Queues the request; its callback runs on the GL thread after the transfer.
  // The request's fields are read here: changing the request afterwards does not change what
  // is sent, and the client keeps no reference to it.
  void send(HttpRequest* request);

  // Thread-safe. In seconds: the connect time-out limits connecting, the read time-out limits
  // the rest of the transfer (0 = no limit). A request uses the values in force when it starts.
  void setConnectTimeout(int seconds);
  int getConnectTimeout() const { return connectTimeout_.load(); }
  void setReadTimeout(int seconds);
  int getReadTimeout() const { return readTimeout_.load(); }
  void setMaxResponseBytes(size_t bytes) { maxResponseBytes_.store(bytes); }
  size_t getMaxResponseBytes() const { return maxResponseBytes_.load(); }

  // Requests sent whose callbacks have not run yet (queued, in flight or awaiting delivery).
  size_t pendingCount() const { return pending_->load(); }

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  struct Job;
  struct Outcome;
  struct Life;

  HttpClient();
  ~HttpClient();
  void shutdown();
  void run();
  Outcome perform(const Job& job);
  void deliver(std::shared_ptr<Job> job, Outcome outcome);

  std::atomic<int> connectTimeout_{kDefaultConnectTimeout};
  std::atomic<int> readTimeout_{kDefaultReadTimeout};
  std::atomic<size_t> maxResponseBytes_{kDefaultMaxResponseBytes};
  std::shared_ptr<std::atomic<size_t>> pending_;
  std::shared_ptr<Life> life_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace engine::net
