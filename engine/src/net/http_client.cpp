#include "engine/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string_view>

#include "content_decoding.h"
#include "curl_common.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"

namespace engine::net {

namespace {

using Steady = std::chrono::steady_clock;

std::mutex g_instanceMutex;
HttpClient* g_instance = nullptr;

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The name part of "Name:value" (or of libcurl's "Name;" form).
std::string_view headerName(std::string_view line) {
  size_t end = line.find_first_of(":;");
  return trim(line.substr(0, end));
}

bool listsHeader(const std::vector<std::string>& lines, std::string_view name) {
  for (const auto& l : lines)
    if (equalsIgnoreCase(headerName(l), name)) return true;
  return false;
}

// Lines that would let a caller's text break out of its own header line.
bool isSafeHeaderLine(std::string_view line) {
  if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  size_t colon = line.find(':');
  return colon != std::string_view::npos && colon > 0;
}

}  // namespace

// ---- HttpRequest ----

void HttpRequest::setRequestData(const char* data, size_t size) {
  if (!data || size == 0) {
    data_.clear();
    return;
  }
  data_.assign(data, data + size);
}

const char* HttpRequest::methodName(Type type) {
  switch (type) {
    case Type::Get: return "GET";
    case Type::Post: return "POST";
    case Type::Put: return "PUT";
    case Type::Delete: return "DELETE";
  }
  return "GET";
}

// ---- HttpClient ----

// A request's fields, copied when it is sent, so the network thread never touches the
// caller's object (nor its reference count, which belongs to the thread that made it).
struct HttpClient::Job {
  std::string url;
  HttpRequest::Type type = HttpRequest::Type::Get;
  std::vector<std::string> headers;
  std::vector<char> data;
  HttpRequest::Callback callback;
  std::string tag;
  size_t maxResponseBytes = 0;
};

struct HttpClient::Outcome {
  bool succeed = false;
  long code = 0;
  std::vector<char> data;
  std::vector<std::string> headers;
  std::string error;
};

// Shared with replies waiting in the main-thread queue, which outlive a destroyed client.
struct HttpClient::Life {
  std::atomic<bool> alive{true};
  std::atomic<bool> abort{false};
};

HttpClient* HttpClient::getInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance) g_instance = new HttpClient();
  return g_instance;
}

bool HttpClient::hasInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  return g_instance != nullptr;
}

void HttpClient::destroyInstance() {
  HttpClient* client = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    client = g_instance;
  }
  if (!client) return;
  // Joined before the instance is unregistered: a sender on another thread meanwhile still
  // finds a live client, which drops its request.
  client->shutdown();
  {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_instance = nullptr;
  }
  delete client;
}

HttpClient::HttpClient()
    : pending_(std::make_shared<std::atomic<size_t>>(0)), life_(std::make_shared<Life>()) {
  if (!detail::ensureCurl()) log("[HTTP] libcurl failed to initialise");
  worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() { shutdown(); }

void HttpClient::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ && !worker_.joinable()) return;
    stopping_ = true;
    queue_.clear();
  }
  life_->abort.store(true);
  life_->alive.store(false);
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  pending_->store(0);
}

void HttpClient::setConnectTimeout(int seconds) { connectTimeout_.store(std::max(0, seconds)); }

void HttpClient::setReadTimeout(int seconds) { readTimeout_.store(std::max(0, seconds)); }

void HttpClient::send(HttpRequest* request) {
  if (!request) return;
  auto job = std::make_shared<Job>();
  job->url = request->getUrl();
  job->type = request->getRequestType();
  job->headers = request->getHeaders();
  job->data = request->getRequestData();
  job->callback = request->getResponseCallback();
  job->tag = request->getTag();
  job->maxResponseBytes = request->getMaxResponseBytes();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      log("[HTTP] %s %s dropped: the client is shutting down", HttpRequest::methodName(job->type),
          detail::urlForLog(job->url).c_str());
      return;
    }
    queue_.push_back(std::move(job));
    pending_->fetch_add(1);
  }
  wake_.notify_one();
}

void HttpClient::run() {
  while (true) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    Outcome outcome = perform(*job);
    if (life_->abort.load()) return;
    deliver(std::move(job), std::move(outcome));
  }
}

namespace {

struct Transfer {
  const std::atomic<bool>* abort = nullptr;
  size_t maxBytes = 0;
  int readTimeout = 0;
  bool connected = false;
  Steady::time_point connectedAt;
  bool timedOut = false;
  bool tooLarge = false;
  std::vector<char> body;
  std::vector<std::string> headers;
};

size_t onBody(char* ptr, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (n > t->maxBytes - t->body.size()) {
    t->tooLarge = true;
    return 0;  // fails the transfer
  }
  t->body.insert(t->body.end(), ptr, ptr + n);
  return n;
}

size_t onHeader(char* ptr, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string_view line(ptr, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // A new status line starts a new header block (after "100 Continue", for one).
  if (line.substr(0, 5) == "HTTP/") {
    t->headers.clear();
  } else if (!line.empty()) {
    t->headers.emplace_back(line);
  }
  return n;
}

int onPrerequest(void* user, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  t->connected = true;
  t->connectedAt = Steady::now();
  return CURL_PREREQFUNC_OK;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->abort->load()) return 1;
  if (t->connected && t->readTimeout > 0 &&
      Steady::now() - t->connectedAt >= std::chrono::seconds(t->readTimeout)) {
    t->timedOut = true;
    return 1;
  }
  return 0;
}

}  // namespace

HttpClient::Outcome HttpClient::perform(const Job& job) {
  Outcome out;
  for (const auto& line : job.headers) {
    if (!isSafeHeaderLine(line)) {
      out.error = "invalid header line";
      return out;
    }
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    out.error = "cannot start a transfer";
    return out;
  }

  Transfer t;
  t.abort = &life_->abort;
  t.maxBytes = maxResponseBytes_.load();
  if (job.maxResponseBytes > 0) t.maxBytes = std::min(t.maxBytes, job.maxResponseBytes);
  t.readTimeout = readTimeout_.load();
  const int connectTimeout = connectTimeout_.load();
  char errorBuffer[CURL_ERROR_SIZE] = {0};

  detail::applyCommonOptions(curl);
  curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onPrerequest);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
  if (connectTimeout > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
  // A hard limit as well, in case progress calls are late: the two time-outs together.
  if (connectTimeout > 0 && t.readTimeout > 0)
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(connectTimeout + t.readTimeout + 1));

  const bool withBody = job.type != HttpRequest::Type::Get && !job.data.empty();
  if (withBody) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.data.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.data.data());
  }
  if (job.type != HttpRequest::Type::Get && !(withBody && job.type == HttpRequest::Type::Post))
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, HttpRequest::methodName(job.type));

  // The caller's lines, then empty entries that keep libcurl's automatic lines off the wire.
  curl_slist* list = nullptr;
  auto append = [&list](const std::string& line) {
    if (curl_slist* next = curl_slist_append(list, line.c_str())) list = next;
  };
  for (const auto& line : job.headers) {
    std::string_view value = trim(std::string_view(line).substr(line.find(':') + 1));
    if (value.empty()) {
      // libcurl reads "Name:" as "remove Name"; "Name;" sends the empty line as written.
      append(line.substr(0, line.find(':')) + ";");
    } else {
      append(line);
    }
  }
  for (const char* name : {"Accept", "Expect", "Content-Type", "User-Agent"})
    if (!listsHeader(job.headers, name)) append(std::string(name) + ":");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(list);

  const char* method = HttpRequest::methodName(job.type);
  const std::string where = detail::urlForLog(job.url);
  if (rc != CURLE_OK) {
    if (t.abort->load()) {
      out.error = "the client was shut down";
    } else if (t.timedOut || rc == CURLE_OPERATION_TIMEDOUT) {
      out.error = t.timedOut ? "read time-out after " + std::to_string(t.readTimeout) + " s"
                             : std::string(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
      out.error = "response body exceeds " + std::to_string(t.maxBytes) + " bytes";
    } else {
      out.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    }
    log("[HTTP] %s %s failed (status %ld): %s", method, where.c_str(), status, out.error.c_str());
    return out;
  }

  std::string encoding;
  for (const auto& h : t.headers)
    if (equalsIgnoreCase(headerName(h), "Content-Encoding")) encoding = trim(h.substr(h.find(':') + 1));
  if (!encoding.empty() && listsHeader(job.headers, "Accept-Encoding")) {
    std::vector<char> decoded;
    detail::DecodeResult dr =
        detail::decodeContent(encoding, t.body.data(), t.body.size(), t.maxBytes, decoded);
    if (dr != detail::DecodeResult::Ok) {
      out.error = detail::describe(dr);
      log("[HTTP] %s %s failed (status %ld): %s", method, where.c_str(), status, out.error.c_str());
      return out;
    }
    t.body = std::move(decoded);
  }

  out.succeed = true;
  out.code = status;
  out.data = std::move(t.body);
  out.headers = std::move(t.headers);
  if (status < 200 || status >= 300) log("[HTTP] %s %s answered status %ld", method, where.c_str(), status);
  return out;
}

void HttpClient::deliver(std::shared_ptr<Job> job, Outcome outcome) {
  std::shared_ptr<Life> life = life_;
  std::shared_ptr<std::atomic<size_t>> pending = pending_;
  HttpClient* client = this;
  auto result = std::make_shared<Outcome>(std::move(outcome));
  MainThreadQueue::shared().post([life, pending, client, job, result] {
    if (!life->alive.load()) return;
    auto* request = new HttpRequest();
    request->setUrl(job->url);
    request->setRequestType(job->type);
    request->setHeaders(job->headers);
    request->setRequestData(job->data.data(), job->data.size());
    request->setResponseCallback(job->callback);
    request->setTag(job->tag);
    request->setMaxResponseBytes(job->maxResponseBytes);
    RefPtr<HttpResponse> response(new HttpResponse());
    response->release();  // the RefPtr holds the only reference
    response->request_ = request;
    request->release();
    response->succeed_ = result->succeed;
    response->code_ = result->code;
    response->data_ = std::move(result->data);
    response->headers_ = std::move(result->headers);
    response->error_ = std::move(result->error);
    // Counted down before the callback, so a callback that sends again sees its own request.
    if (pending->load() > 0) pending->fetch_sub(1);
    if (job->callback) job->callback(client, response.get());
  });
}

}  // namespace engine::net
