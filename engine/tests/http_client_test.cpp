#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/net/http_client.h"
#include "engine/test/http_server.h"
#include "net_test_support.h"

using engine::MainThreadQueue;
using engine::net::HttpClient;
using engine::net::HttpRequest;
using engine::net::HttpResponse;
using engine::test::HttpServer;
using engine::test::Reply;
using engine::test::Request;
using Type = HttpRequest::Type;

namespace {

struct Got {
  bool done = false;
  bool ok = false;
  long code = -1;
  std::string body;
  std::string error;
  std::vector<std::string> headers;
  std::string tag;
  std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::clear();
    server.start();
    server.on("*", "/echo", [](const Request&) { return Reply{200, "fine"}; });
  }
  void TearDown() override {
    HttpClient::destroyInstance();
    MainThreadQueue::shared().clear();
    server.stop();
  }

  std::shared_ptr<Got> send(Type type, const std::string& url, std::vector<std::string> headers = {},
                            const std::string& body = "", const std::string& tag = "", size_t maxBytes = 0) {
    auto got = std::make_shared<Got>();
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(type);
    request->setHeaders(headers);
    request->setRequestData(body.data(), body.size());
    request->setTag(tag);
    request->setMaxResponseBytes(maxBytes);
    request->setResponseCallback([got](HttpClient*, HttpResponse* r) {
      got->done = true;
      got->ok = r->isSucceed();
      got->code = r->getResponseCode();
      got->body.assign(r->getResponseData().begin(), r->getResponseData().end());
      got->error = r->getErrorBuffer();
      got->headers = r->getResponseHeaders();
      got->tag = r->getHttpRequest()->getTag();
      got->thread = std::this_thread::get_id();
    });
    HttpClient::getInstance()->send(request);
    request->release();
    return got;
  }

  std::shared_ptr<Got> sendAndWait(Type type, const std::string& url, std::vector<std::string> headers = {},
                                   const std::string& body = "", size_t maxBytes = 0) {
    auto got = send(type, url, std::move(headers), body, "", maxBytes);
    EXPECT_TRUE(nettest::runFramesUntil([&] { return got->done; })) << "no reply for " << url;
    return got;
  }

  std::string host() const { return "Host: 127.0.0.1:" + std::to_string(server.port()); }

  HttpServer server;
};

// The multipart body as the framework's upload builds it: a file part, then the form fields.
std::string multipartBody(const std::string& boundary, const std::string& fileBytes) {
  const std::string crlf = "\r\n";
  return crlf + "--" + boundary + crlf + "Content-Disposition: form-data; name=\"file\"; filename=\"shot.png\"" +
         crlf + "Content-Type: application/octet-stream" + crlf + crlf + fileBytes + crlf + "--" + boundary + crlf +
         "Content-Disposition: form-data; name=\"a\"" + crlf + crlf + "1" + crlf + crlf + "--" + boundary + "--";
}

TEST_F(HttpClientTest, HeaderLinesAndBodiesGoOnTheWireExactlyAsGiven) {
  const std::string boundary = "--------------------------987836195764361469452437";
  const std::string upload = multipartBody(boundary, std::string("\x89PNG\0\xff\r\n", 8));
  const std::string large(2u << 20, 'L');
  struct Case {
    const char* name;
    Type type;
    std::vector<std::string> headers;
    std::string body;
    const char* method;
    std::vector<std::string> wireAfterHost;
  };
  const std::vector<Case> cases = {
      {"plain GET", Type::Get, {"Accept-Encoding:gzip", "X-CLIENT:android/1.0/1"}, "", "GET",
       {"Accept-Encoding:gzip", "X-CLIENT:android/1.0/1"}},
      {"JSON POST",
       Type::Post,
       {"Accept-Encoding:gzip", "X-KDB-SESSION-TOKEN:tok", "X-CLIENT:android/1.0/1", "Content-Type:application/json",
        "Content-Length:7"},
       "{\"a\":1}",
       "POST",
       {"Accept-Encoding:gzip", "X-KDB-SESSION-TOKEN:tok", "X-CLIENT:android/1.0/1", "Content-Type:application/json",
        "Content-Length:7"}},
      {"POST without body has no content lines", Type::Post, {"X-CLIENT:android/1.0/1"}, "", "POST",
       {"X-CLIENT:android/1.0/1"}},
      {"multipart upload",
       Type::Post,
       {"Content-Type: multipart/form-data; boundary=" + boundary, "Content-Length:" + std::to_string(upload.size())},
       upload,
       "POST",
       {"Content-Type: multipart/form-data; boundary=" + boundary, "Content-Length:" + std::to_string(upload.size())}},
      {"a large body carries no Expect line", Type::Post, {"Content-Length:2097152"}, large, "POST",
       {"Content-Length:2097152"}},
      {"PUT", Type::Put, {"Content-Length:3"}, "abc", "PUT", {"Content-Length:3"}},
      {"DELETE", Type::Delete, {"X-CLIENT:android/1.0/1"}, "", "DELETE", {"X-CLIENT:android/1.0/1"}},
      {"an empty value is sent, not dropped", Type::Get, {"X-EMPTY:"}, "", "GET", {"X-EMPTY:"}},
      {"a body without its own length line still carries one", Type::Post, {}, "xyz", "POST",
       {"Content-Length: 3"}},
      {"GET never sends a body", Type::Get, {}, "ignored", "GET", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = server.requestCount();
    auto got = sendAndWait(c.type, server.baseUrl() + "/echo?x=1", c.headers, c.body);
    EXPECT_TRUE(got->ok);
    EXPECT_EQ(got->code, 200);
    EXPECT_EQ(got->body, "fine");
    ASSERT_EQ(server.requestCount(), before + 1);
    Request r = server.lastRequest();
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.target, "/echo?x=1");
    std::vector<std::string> wire = {host()};
    wire.insert(wire.end(), c.wireAfterHost.begin(), c.wireAfterHost.end());
    EXPECT_EQ(r.headerLines, wire);
    EXPECT_EQ(r.body.text(), c.type == Type::Get ? "" : c.body);
  }
}

TEST_F(HttpClientTest, AHeaderLineThatCouldSplitTheRequestIsRefused) {
  auto got = sendAndWait(Type::Get, server.baseUrl() + "/echo", {"X-A:1\r\nX-Injected:2"});
  EXPECT_FALSE(got->ok);
  EXPECT_EQ(got->code, 0);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, CompletedRepliesOfAnyStatusAreKeptApartFromFailedTransfers) {
  server.on("GET", "/api/*", [](const Request& r) {
    if (r.path() == "/api/forbidden") return Reply{403, "secret-body-403"};
    if (r.path() == "/api/broken") return Reply{500, "secret-body-500"};
    if (r.path() == "/api/drop") return Reply::dropped();
    if (r.path() == "/api/truncated") return Reply::truncated(200, std::string(4000, 'z'));
    if (r.path() == "/api/moved") return Reply{302, "", {"Location: /echo"}};
    return Reply{200, "{\"ok\":1}", {"X-Reply:yes"}};
  });
  engine::test::RefusingPort refusing;
  struct Case {
    std::string url;
    bool ok;
    long code;
    std::string body;
  };
  const std::vector<Case> cases = {
      {server.baseUrl() + "/api/fine", true, 200, "{\"ok\":1}"},
      {server.baseUrl() + "/api/forbidden", true, 403, "secret-body-403"},
      {server.baseUrl() + "/api/broken", true, 500, "secret-body-500"},
      {server.baseUrl() + "/api/moved", true, 302, ""},  // not followed
      {server.baseUrl() + "/api/drop", false, 0, ""},
      {server.baseUrl() + "/api/truncated", false, 0, ""},
      {refusing.baseUrl() + "/api/refused", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto got = sendAndWait(Type::Get, c.url + "?token=secret-query",
                           {"Accept-Encoding:gzip", "X-KDB-SESSION-TOKEN:secret-token"});
    EXPECT_EQ(got->ok, c.ok);
    EXPECT_EQ(got->code, c.code);
    EXPECT_EQ(got->body, c.body);
    EXPECT_EQ(got->error.empty(), c.ok) << got->error;
  }
  EXPECT_EQ(server.requestCount(), 6u) << "the redirect is not followed";
  auto fine = sendAndWait(Type::Get, server.baseUrl() + "/api/fine");
  EXPECT_NE(std::find(fine->headers.begin(), fine->headers.end(), "X-Reply:yes"), fine->headers.end());

  // Failures and non-2xx replies are logged by path and status; header values, bodies and
  // queries never are.
  EXPECT_TRUE(engine::logcap::contains("GET " + server.baseUrl() + "/api/forbidden answered status 403"));
  EXPECT_TRUE(engine::logcap::contains("GET " + server.baseUrl() + "/api/truncated failed (status 200)"));
  EXPECT_TRUE(engine::logcap::contains("GET " + refusing.baseUrl() + "/api/refused failed (status 0)"));
  for (const char* secret : {"secret-token", "secret-body", "secret-query"})
    EXPECT_FALSE(engine::logcap::contains(secret)) << secret;
}

TEST_F(HttpClientTest, AReplyPastTheReadTimeoutFails) {
  server.setDelay("/slow", 5000);
  HttpClient::getInstance()->setConnectTimeout(2);
  HttpClient::getInstance()->setReadTimeout(1);
  EXPECT_EQ(HttpClient::getInstance()->getReadTimeout(), 1);
  auto got = sendAndWait(Type::Get, server.baseUrl() + "/slow");
  EXPECT_FALSE(got->ok);
  EXPECT_EQ(got->code, 0);
  EXPECT_NE(got->error.find("time-out"), std::string::npos) << got->error;
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, BodiesAreDecodedWhenAskedAndBoundedInSize) {
  const std::string big(200000, 'a');
  server.on("GET", "/gzip", [&](const Request&) { return Reply::gzipped(200, big); });
  server.on("GET", "/bad-gzip", [](const Request&) {
    return Reply{200, "this is not gzip", {"Content-Encoding: gzip"}};
  });
  server.on("GET", "/huge", [](const Request&) { return Reply{200, std::string(300000, 'h')}; });

  auto decoded = sendAndWait(Type::Get, server.baseUrl() + "/gzip", {"Accept-Encoding:gzip"});
  EXPECT_TRUE(decoded->ok);
  EXPECT_EQ(decoded->body, big);

  auto bad = sendAndWait(Type::Get, server.baseUrl() + "/bad-gzip", {"Accept-Encoding:gzip"});
  EXPECT_FALSE(bad->ok);
  EXPECT_EQ(bad->code, 0);
  EXPECT_EQ(bad->body, "");
  EXPECT_TRUE(engine::logcap::contains("/bad-gzip failed (status 200): invalid compressed body"));

  HttpClient::getInstance()->setMaxResponseBytes(100000);
  auto huge = sendAndWait(Type::Get, server.baseUrl() + "/huge");
  EXPECT_FALSE(huge->ok);
  EXPECT_NE(huge->error.find("exceeds 100000 bytes"), std::string::npos) << huge->error;
  // A small compressed body that expands past the limit fails the same way.
  auto bomb = sendAndWait(Type::Get, server.baseUrl() + "/gzip", {"Accept-Encoding:gzip"});
  EXPECT_FALSE(bomb->ok);
  EXPECT_EQ(bomb->error, "decoded body too large");
}

TEST_F(HttpClientTest, ARequestMayLowerTheBodyLimitForItselfAlone) {
  const std::string big(5000, 'b');
  server.on("GET", "/big", [&](const Request&) { return Reply{200, big}; });
  server.on("GET", "/gzip", [&](const Request&) { return Reply::gzipped(200, big); });
  struct Case {
    const char* what;
    std::string path;
    size_t clientLimit;
    size_t requestLimit;
    const char* error;  // null: the body arrives whole
  };
  const Case cases[] = {
      {"at the request's limit", "/big", 100000, 5000, nullptr},
      {"one byte past it", "/big", 100000, 4999, "response body exceeds 4999 bytes"},
      {"decoded past it", "/gzip", 100000, 1000, "decoded body too large"},
      {"no limit of its own", "/big", 100000, 0, nullptr},
      {"a limit above the client's", "/big", 1000, 1u << 20, "response body exceeds 1000 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpClient::getInstance()->setMaxResponseBytes(c.clientLimit);
    auto got = sendAndWait(Type::Get, server.baseUrl() + c.path, {"Accept-Encoding:gzip"}, "", c.requestLimit);
    EXPECT_EQ(got->ok, c.error == nullptr);
    EXPECT_EQ(got->body, c.error ? "" : big);
    if (c.error) {
      EXPECT_EQ(got->error, c.error);
    }
  }
  EXPECT_EQ(HttpClient::getInstance()->getMaxResponseBytes(), 1000u) << "the client's limit is its own";
}

TEST_F(HttpClientTest, AReplyIsNeverDeliveredBeforeTheNextFrame) {
  std::shared_ptr<Got> second;
  auto first = std::make_shared<Got>();
  auto* request = new HttpRequest();
  request->setUrl(server.baseUrl() + "/echo");
  request->setResponseCallback([&, first](HttpClient*, HttpResponse* r) {
    first->done = true;
    first->ok = r->isSucceed();
    second = send(Type::Get, server.baseUrl() + "/echo?second");
  });
  HttpClient::getInstance()->send(request);
  request->release();
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 1u);

  // The transfer finishes on the network thread; the reply waits for the frame.
  ASSERT_TRUE(nettest::waitForQueuedWork());
  EXPECT_FALSE(first->done);
  MainThreadQueue::shared().drain();
  ASSERT_TRUE(first->done);
  EXPECT_TRUE(first->ok);
  ASSERT_TRUE(second);
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 1u);

  // A request sent from a callback is answered in a later frame, not in the same drain.
  ASSERT_TRUE(nettest::waitForQueuedWork());
  EXPECT_FALSE(second->done);
  MainThreadQueue::shared().drain();
  EXPECT_TRUE(second->done);
  EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, RequestsFromAnotherThreadAreAnsweredOnTheGLThreadInSendOrder) {
  std::vector<std::shared_ptr<Got>> got(3);
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      got[i] = send(Type::Post, server.baseUrl() + "/echo?n=" + std::to_string(i), {"Content-Length:1"},
                    std::to_string(i), "tag" + std::to_string(i));
    }
  });
  worker.join();
  ASSERT_TRUE(nettest::runFramesUntil([&] { return got[0]->done && got[1]->done && got[2]->done; }));
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].target, "/echo?n=" + std::to_string(i));
    EXPECT_EQ(got[i]->thread, std::this_thread::get_id());
    EXPECT_EQ(got[i]->tag, "tag" + std::to_string(i));
  }
}

TEST_F(HttpClientTest, DestroyingTheClientDropsRepliesNotYetDelivered) {
  auto delivered = send(Type::Get, server.baseUrl() + "/echo");
  ASSERT_TRUE(nettest::waitForQueuedWork());
  server.setDelay("/slow", 30000);
  auto stuck = send(Type::Get, server.baseUrl() + "/slow");
  ASSERT_TRUE(server.waitForRequests(2, 10000));
  // Returns without waiting for the held-back reply.
  HttpClient::destroyInstance();
  MainThreadQueue::shared().drain();
  EXPECT_FALSE(delivered->done);
  EXPECT_FALSE(stuck->done);
  // A new client starts clean.
  auto after = sendAndWait(Type::Get, server.baseUrl() + "/echo");
  EXPECT_TRUE(after->ok);
}

}  // namespace
