#pragma once
// A small HTTP/1.1 server for tests, listening on 127.0.0.1 only, on a port the system picks.
// It records every request as it arrived on the wire (header lines raw and in order, body
// bytes), answers by method and path or path prefix, serves files for downloads, can hold a
// path's reply back for time-out tests, and can misbehave on purpose (drop the connection, cut
// the body short). Every reply carries Content-Length and closes its connection.
//
// Bounded: one accept thread and a fixed number of connection threads; every wait is sliced
// and ends when the server stops; a connection gets a fixed time to send its request. The
// server stops by itself when destroyed.
//
// Handlers run on the server's threads, not on the test thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/data.h"

namespace engine::test {

struct Request {
  std::string method;
  std::string target;                    // path and query, as on the request line
  std::vector<std::string> headerLines;  // raw, in order, without line ends
  Data body;

  // The target without its query.
  std::string path() const;
  // The value of the first header line with that name (case-insensitive), without the
  // whitespace around it; "" when there is none.
  std::string header(std::string_view name) const;
};

struct Reply {
  Reply() = default;
  explicit Reply(int status, std::string body = {}, std::vector<std::string> headers = {})
      : status(status), body(std::move(body)), headers(std::move(headers)) {}
  static Reply gzipped(int status, std::string body) {
    Reply r(status, std::move(body));
    r.gzip = true;
    return r;
  }
  static Reply dropped() {
    Reply r;
    r.dropConnection = true;
    return r;
  }
  static Reply truncated(int status, std::string body) {
    Reply r(status, std::move(body));
    r.truncateBody = true;
    return r;
  }

  int status = 200;
  std::string body;
  // Extra header lines, sent as given after the status line.
  std::vector<std::string> headers;
  // Sends the body gzip-compressed, with "Content-Encoding: gzip".
  bool gzip = false;
  // Closes the connection without answering.
  bool dropConnection = false;
  // Announces the whole body's length but sends only its first half, then closes.
  bool truncateBody = false;
};

class HttpServer {
 public:
  using Handler = std::function<Reply(const Request&)>;

  HttpServer() = default;
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1 on an ephemeral port and starts serving; does nothing when running.
  // A server that cannot bind fails the running test.
  void start();
  void stop();
  bool running() const;
  uint16_t port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string baseUrl() const;

  // A path ending in '*' is a prefix ("/api/*"); a method of "*" matches every method. An exact
  // path wins over a file, a file over a prefix, and a longer prefix over a shorter one.
  void on(const std::string& method, const std::string& pathOrPrefix, Handler handler);
  // Answers GET of path with these bytes (status 200).
  void onFile(const std::string& path, Data bytes);
  // The reply for requests nothing else answers (404 until set).
  void setDefault(Reply reply);
  // Holds back the reply to path (or prefix, with '*') by ms milliseconds, at most a minute.
  void setDelay(const std::string& pathOrPrefix, int ms);

  // Copies, safe while the server runs.
  std::vector<Request> requests() const;
  size_t requestCount() const;
  Request lastRequest() const;
  // Waits until at least n requests were recorded, up to ms milliseconds.
  bool waitForRequests(size_t n, int ms) const;
  // Forgets handlers, files, delays, the default reply and the recorded requests.
  void reset();

 private:
  struct Route {
    std::string method;
    std::string pattern;
    Handler handler;
  };

  void acceptLoop();
  void connectionLoop();
  void serve(int fd);
  Reply answer(const Request& request, int& delayMs);
  bool sleepUnlessStopped(int ms);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Route> routes_;
  std::map<std::string, Data> files_;
  std::map<std::string, int> delays_;
  Reply default_{404, "not found"};
  std::vector<Request> requests_;

  std::deque<int> connections_;
  std::atomic<bool> stopping_{false};
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

// A loopback port that refuses connections: bound, never listening, held until destroyed.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  uint16_t port() const { return port_; }
  std::string baseUrl() const;

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace engine::test
