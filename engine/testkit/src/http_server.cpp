#include "engine/test/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace engine::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 4;
constexpr size_t kMaxQueuedConnections = 64;
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 64u << 20;
constexpr int kSliceMs = 50;
constexpr auto kRequestTime = std::chrono::seconds(10);
constexpr int kMaxDelayMs = 60000;

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char* reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

std::string gzipped(const std::string& text) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  std::string out(deflateBound(&zs, static_cast<uLong>(text.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Waits for the socket in short slices; false on stop, deadline, end of stream or error.
bool readSome(int fd, std::string& buffer, Clock::time_point deadline, const std::atomic<bool>& stop) {
  char chunk[65536];
  while (!stop.load() && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, kSliceMs);
    if (r < 0 && errno != EINTR) return false;
    if (r <= 0) continue;
    ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      buffer.append(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
  }
  return false;
}

bool sendAll(int fd, std::string_view bytes, const std::atomic<bool>& stop) {
  auto deadline = Clock::now() + kRequestTime;
  while (!bytes.empty()) {
    if (stop.load() || Clock::now() >= deadline) return false;
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, kSliceMs);
  }
  return true;
}

// Ends the connection after the reply without resetting it: the peer reads all of it.
void closeGracefully(int fd, const std::atomic<bool>& stop) {
  ::shutdown(fd, SHUT_WR);
  std::string sink;
  auto deadline = Clock::now() + std::chrono::seconds(1);
  while (readSome(fd, sink, deadline, stop)) sink.clear();
}

bool bindLoopback(int fd, uint16_t& port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  port = ntohs(addr.sin_port);
  return true;
}

bool isPrefix(const std::string& pattern) { return !pattern.empty() && pattern.back() == '*'; }

}  // namespace

// ---- Request ----

std::string Request::path() const { return target.substr(0, target.find('?')); }

std::string Request::header(std::string_view name) const {
  for (const auto& line : headerLines) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (equalsIgnoreCase(trim(std::string_view(line).substr(0, colon)), name))
      return std::string(trim(std::string_view(line).substr(colon + 1)));
  }
  return {};
}

// ---- HttpServer ----

HttpServer::~HttpServer() { stop(); }

void HttpServer::start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (listenFd_ >= 0) return;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  uint16_t port = 0;
  if (fd < 0 || !bindLoopback(fd, port) || ::listen(fd, 64) != 0) {
    ADD_FAILURE() << "the test HTTP server cannot listen on 127.0.0.1: " << std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return;
  }
  listenFd_ = fd;
  port_ = port;
  stopping_.store(false);
  acceptor_ = std::thread([this] { acceptLoop(); });
  for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { connectionLoop(); });
}

void HttpServer::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (listenFd_ < 0) return;
    stopping_.store(true);
  }
  changed_.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  for (auto& w : workers_)
    if (w.joinable()) w.join();
  workers_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  for (int fd : connections_) ::close(fd);
  connections_.clear();
  ::close(listenFd_);
  listenFd_ = -1;
}

bool HttpServer::running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return listenFd_ >= 0;
}

std::string HttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void HttpServer::on(const std::string& method, const std::string& pathOrPrefix, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_.push_back({method, pathOrPrefix, std::move(handler)});
}

void HttpServer::onFile(const std::string& path, Data bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[path] = std::move(bytes);
}

void HttpServer::setDefault(Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  default_ = std::move(reply);
}

void HttpServer::setDelay(const std::string& pathOrPrefix, int ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  delays_[pathOrPrefix] = std::clamp(ms, 0, kMaxDelayMs);
}

std::vector<Request> HttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t HttpServer::requestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

Request HttpServer::lastRequest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.empty() ? Request{} : requests_.back();
}

bool HttpServer::waitForRequests(size_t n, int ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)),
                           [&] { return requests_.size() >= n; });
}

void HttpServer::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_.clear();
  files_.clear();
  delays_.clear();
  default_ = Reply(404, "not found");
  requests_.clear();
}

void HttpServer::acceptLoop() {
  while (!stopping_.load()) {
    pollfd p{listenFd_, POLLIN, 0};
    int r = ::poll(&p, 1, kSliceMs);
    if (r <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (connections_.size() >= kMaxQueuedConnections) {
        ::close(fd);
        continue;
      }
      connections_.push_back(fd);
    }
    changed_.notify_all();
  }
}

void HttpServer::connectionLoop() {
  while (true) {
    int fd = -1;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_.load() || !connections_.empty(); });
      if (stopping_.load()) return;
      fd = connections_.front();
      connections_.pop_front();
    }
    serve(fd);
    ::close(fd);
  }
}

bool HttpServer::sleepUnlessStopped(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

void HttpServer::serve(int fd) {
  const auto deadline = Clock::now() + kRequestTime;
  std::string buffer;
  size_t headEnd;
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (buffer.size() > kMaxHead) {
      sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", stopping_);
      return;
    }
    if (!readSome(fd, buffer, deadline, stopping_)) return;
  }

  Request request;
  std::string_view head(buffer.data(), headEnd);
  size_t lineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, lineEnd);
  size_t sp1 = requestLine.find(' ');
  size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) {
    sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", stopping_);
    return;
  }
  request.method = std::string(requestLine.substr(0, sp1));
  request.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
  while (lineEnd != std::string_view::npos) {
    size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    request.headerLines.emplace_back(head.substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start));
  }

  size_t length = 0;
  std::string lengthText = request.header("Content-Length");
  if (!lengthText.empty()) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(lengthText.c_str(), &end, 10);
    if (!end || *end != '\0' || v > kMaxBody) {
      sendAll(fd, "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", stopping_);
      return;
    }
    length = static_cast<size_t>(v);
  }
  if (equalsIgnoreCase(request.header("Expect"), "100-continue") && length > 0)
    sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", stopping_);
  std::string body = buffer.substr(headEnd + 4);
  while (body.size() < length)
    if (!readSome(fd, body, deadline, stopping_)) return;
  body.resize(length);
  request.body = Data::fromString(body);

  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  changed_.notify_all();

  int delayMs = 0;
  Reply reply = answer(request, delayMs);
  if (delayMs > 0 && !sleepUnlessStopped(delayMs)) return;
  if (reply.dropConnection) return;

  std::string payload = reply.gzip ? gzipped(reply.body) : reply.body;
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  for (const auto& h : reply.headers) out += h + "\r\n";
  if (reply.gzip) out += "Content-Encoding: gzip\r\n";
  out += "Content-Length: " + std::to_string(payload.size()) + "\r\nConnection: close\r\n\r\n";
  out += reply.truncateBody ? payload.substr(0, payload.size() / 2) : payload;
  if (sendAll(fd, out, stopping_) && !reply.truncateBody) closeGracefully(fd, stopping_);
}

Reply HttpServer::answer(const Request& request, int& delayMs) {
  const std::string path = request.path();
  Handler handler;
  Reply reply;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto methodMatches = [&](const Route& r) { return r.method == "*" || r.method == request.method; };
    for (const auto& r : routes_) {
      if (!isPrefix(r.pattern) && r.pattern == path && methodMatches(r)) {
        handler = r.handler;
        found = true;
        break;
      }
    }
    if (!found && request.method == "GET") {
      auto it = files_.find(path);
      if (it != files_.end()) {
        reply = Reply(200, it->second.text());
        found = true;
      }
    }
    if (!found) {
      size_t best = 0;
      for (const auto& r : routes_) {
        if (!isPrefix(r.pattern) || !methodMatches(r)) continue;
        std::string_view prefix(r.pattern.data(), r.pattern.size() - 1);
        if (path.compare(0, prefix.size(), prefix) == 0 && (!found || prefix.size() > best)) {
          handler = r.handler;
          best = prefix.size();
          found = true;
        }
      }
    }
    if (!found) reply = default_;

    delayMs = 0;
    auto exact = delays_.find(path);
    if (exact != delays_.end()) {
      delayMs = exact->second;
    } else {
      size_t best = 0;
      for (const auto& [pattern, ms] : delays_) {
        if (!isPrefix(pattern)) continue;
        std::string_view prefix(pattern.data(), pattern.size() - 1);
        if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= best) {
          best = prefix.size();
          delayMs = ms;
        }
      }
    }
  }
  if (!handler) return reply;
  try {
    return handler(request);
  } catch (const std::exception& e) {
    return Reply(500, e.what());
  } catch (...) {
    return Reply(500, "handler failed");
  }
}

// ---- RefusingPort ----

RefusingPort::RefusingPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || !bindLoopback(fd_, port_)) ADD_FAILURE() << "cannot bind a loopback port";
}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) ::close(fd_);
}

std::string RefusingPort::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace engine::test
