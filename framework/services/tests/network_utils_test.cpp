#include "framework/services/net/network_utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "framework/services/tests/session_double.h"
#include "engine/net/http_client.h"
#include "framework/services/config/deployment.h"
#include "harness_support.h"

using engine::net::HttpClient;
using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using zorva::NetworkUtils;
using ::testing::ElementsAre;

namespace {

struct Outcome {
  bool done = false;
  bool ok = false;
  std::string body;
};

class NetworkUtilsTest : public svc_test::HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    session_double::reset();
    zorva::deployment().baseUrl = h().http().baseUrl() + "/api/";
    javaText("getVersion", "1.2.3");
    javaText("getBuild", "45");
    h().http().on("*", "/api/*", [](const Request& r) {
      if (r.path() == "/api/forbidden") return Reply(403, "forbidden-body");
      if (r.path() == "/api/created") return Reply(201, "created-body");
      if (r.path() == "/api/empty") return Reply(204);
      if (r.path() == "/api/blank") return Reply(200, "");
      if (r.path() == "/api/zipped") return Reply::gzipped(200, std::string(2000, 'z'));
      return Reply(200, "fine");
    });
    h().http().on("POST", "/upload", [](const Request&) { return Reply(200, "stored"); });
  }

  // Runs frames until the callback was called; the callback never runs inside the call.
  std::shared_ptr<Outcome> run(const std::function<void(NetworkUtils::Callback)>& send) {
    auto outcome = std::make_shared<Outcome>();
    send([outcome](bool ok, const std::string& body) {
      outcome->done = true;
      outcome->ok = ok;
      outcome->body = body;
    });
    EXPECT_FALSE(outcome->done) << "called back before the call returned";
    EXPECT_TRUE(h().runUntil([&] { return outcome->done; }, 20));
    return outcome;
  }

  std::string host() { return "Host: 127.0.0.1:" + std::to_string(h().http().port()); }
  std::vector<std::string> wire(std::vector<std::string> lines) {
    lines.insert(lines.begin(), host());
    return lines;
  }
};

TEST_F(NetworkUtilsTest, ApiRequestsCarryTheStandardLinesInOrder) {
  struct Case {
    const char* what;
    std::function<void(NetworkUtils::Callback)> send;
    const char* method;
    const char* target;
    std::vector<std::string> lines;
    std::string body;
  };
  const std::string client = "X-CLIENT:android/1.2.3/45";
  const std::vector<Case> cases = {
      {"bare GET", [](auto cb) { NetworkUtils::GET("checkUpdate?language=de", cb); }, "GET",
       "/api/checkUpdate?language=de", {"Accept-Encoding:gzip", client}, ""},
      {"GET with headers, keys in order",
       [](auto cb) { NetworkUtils::GET("a", {{"b", "2"}, {"a", "1"}}, cb); }, "GET", "/api/a",
       {"a:1", "b:2", "Accept-Encoding:gzip", client}, ""},
      {"text POST", [](auto cb) { NetworkUtils::POST("bonus/consume/x", std::string("hello"), cb); }, "POST",
       "/api/bonus/consume/x",
       {"Accept-Encoding:gzip", client, "Content-Type:application/octet-stream", "Content-Length:5"}, "hello"},
      {"empty text POST", [](auto cb) { NetworkUtils::POST("p", "", cb); }, "POST", "/api/p",
       {"Accept-Encoding:gzip", client}, ""},
      {"byte POST", [](auto cb) { NetworkUtils::POST("p", std::vector<uint8_t>{0, 1, 255}, cb); }, "POST", "/api/p",
       {"Accept-Encoding:gzip", client, "Content-Type:application/octet-stream", "Content-Length:3"},
       std::string("\0\1\xff", 3)},
      {"JSON POST", [](auto cb) { NetworkUtils::POST("event", json{{"b", 1}, {"a", "é"}}, cb); }, "POST",
       "/api/event", {"Accept-Encoding:gzip", client, "Content-Type:application/json", "Content-Length:16"},
       "{\"a\":\"é\",\"b\":1}"},
      {"JSON zero", [](auto cb) { NetworkUtils::POST("event", json(0), cb); }, "POST", "/api/event",
       {"Accept-Encoding:gzip", client, "Content-Type:application/json", "Content-Length:1"}, "0"},
      {"empty JSON object", [](auto cb) { NetworkUtils::POST("event", json::object(), cb); }, "POST", "/api/event",
       {"Accept-Encoding:gzip", client}, ""},
      {"empty JSON array", [](auto cb) { NetworkUtils::POST("event", json::array(), cb); }, "POST", "/api/event",
       {"Accept-Encoding:gzip", client}, ""},
      {"JSON null", [](auto cb) { NetworkUtils::POST("event", json(), cb); }, "POST", "/api/event",
       {"Accept-Encoding:gzip", client}, ""},
      {"JSON text that is not UTF-8", [](auto cb) { NetworkUtils::POST("e", json{{"n", "\xff"}}, cb); }, "POST",
       "/api/e", {"Accept-Encoding:gzip", client, "Content-Type:application/json", "Content-Length:11"},
       "{\"n\":\"\xef\xbf\xbd\"}"},
      {"DELETE", [](auto cb) { NetworkUtils::DELETE("user", cb); }, "DELETE", "/api/user",
       {"Accept-Encoding:gzip", client}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = h().http().requestCount();
    auto outcome = run(c.send);
    EXPECT_TRUE(outcome->ok);
    EXPECT_EQ(outcome->body, "fine");
    ASSERT_EQ(h().http().requestCount(), before + 1);
    const Request r = h().http().lastRequest();
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.headerLines, wire(c.lines));
    EXPECT_EQ(r.body.text(), c.body);
  }
}

TEST_F(NetworkUtilsTest, TokenAndDeviceLinesAppearWhenTheyHaveValues) {
  session_double::setToken("tok-secret");
  javaText("getAdjustId", "adj");
  javaText("getGoogleAdId", "gaid");
  javaText("getCountry", "DE");
  run([](auto cb) { NetworkUtils::GET("experiment?index=3", cb); });
  EXPECT_EQ(h().http().lastRequest().headerLines,
            wire({"Accept-Encoding:gzip", "X-KDB-SESSION-TOKEN:tok-secret", "X-CLIENT:android/1.2.3/45",
                  "X-DEVICE-AD-ID:adj", "X-GOOGLE-ID:gaid", "X-COUNTRY:DE"}));
  EXPECT_FALSE(engine::logcap::contains("tok-secret"));
}

TEST_F(NetworkUtilsTest, OnlyStatus200SucceedsAndA403WithATokenSignsOut) {
  struct Case {
    const char* path;
    const char* token;
    bool ok;
    const char* body;
    int signOuts;
  };
  const Case cases[] = {
      {"fine", "", true, "fine", 0},
      {"blank", "", true, "", 0},
      {"created", "", false, "created-body", 0},
      {"empty", "", false, "", 0},
      {"forbidden", "", false, "forbidden-body", 0},
      {"forbidden", "tok-secret", false, "forbidden-body", 1},
      {"fine", "tok-secret", true, "fine", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " token '" + c.token + "'");
    session_double::reset();
    session_double::setToken(c.token);
    auto outcome = run([&](auto cb) { NetworkUtils::GET(c.path, cb); });
    EXPECT_EQ(outcome->ok, c.ok);
    EXPECT_EQ(outcome->body, c.body);
    EXPECT_EQ(session_double::signOutCount(), c.signOuts);
  }
  EXPECT_EQ(h().http().lastRequest().header("X-KDB-SESSION-TOKEN"), "tok-secret");
  session_double::reset();
  session_double::setToken("tok-secret");
  run([](auto cb) { NetworkUtils::POST("forbidden", json{{"a", 1}}, cb); });
  EXPECT_EQ(session_double::signOutCount(), 1);
  // The sign-out took the token: the next request goes without one.
  run([](auto cb) { NetworkUtils::GET("forbidden", cb); });
  EXPECT_EQ(h().http().lastRequest().header("X-KDB-SESSION-TOKEN"), "");
  EXPECT_EQ(session_double::signOutCount(), 1) << "the second 403 came to a request without a token";
}

TEST_F(NetworkUtilsTest, CompressedRepliesArriveDecoded) {
  auto outcome = run([](auto cb) { NetworkUtils::GET("zipped", cb); });
  EXPECT_TRUE(outcome->ok);
  EXPECT_EQ(outcome->body, std::string(2000, 'z'));
}

TEST_F(NetworkUtilsTest, WithoutABaseAddressNothingIsSentAndTheNextFrameHearsFailure) {
  zorva::deployment().baseUrl.clear();
  auto outcome = std::make_shared<Outcome>();
  NetworkUtils::GET("anything", [outcome](bool ok, const std::string& body) {
    outcome->done = true;
    outcome->ok = ok;
    outcome->body = body;
  });
  EXPECT_FALSE(outcome->done);
  h().step();
  EXPECT_TRUE(outcome->done);
  EXPECT_FALSE(outcome->ok);
  EXPECT_EQ(outcome->body, "");
  EXPECT_EQ(h().http().requestCount(), 0u);
}

TEST_F(NetworkUtilsTest, ApiRequestsSetTheTimeOutsAndRawPostsLeaveThem) {
  HttpClient::getInstance()->setConnectTimeout(99);
  HttpClient::getInstance()->setReadTimeout(98);
  run([&](auto cb) { NetworkUtils::POST(h().http().baseUrl() + "/upload", {}, "x", 1, cb); });
  EXPECT_EQ(HttpClient::getInstance()->getConnectTimeout(), 99);
  EXPECT_EQ(HttpClient::getInstance()->getReadTimeout(), 98);
  run([](auto cb) { NetworkUtils::GET("fine", cb); });
  EXPECT_EQ(HttpClient::getInstance()->getConnectTimeout(), 15);
  EXPECT_EQ(HttpClient::getInstance()->getReadTimeout(), 15);
}

TEST_F(NetworkUtilsTest, FailedTransfersReportTheClientsErrorOrNothingForRawPosts) {
  engine::test::RefusingPort refusing;
  zorva::deployment().baseUrl = refusing.baseUrl() + "/api/";
  auto api = run([](auto cb) { NetworkUtils::GET("fine", cb); });
  EXPECT_FALSE(api->ok);
  EXPECT_FALSE(api->body.empty());
  auto raw = run([&](auto cb) { NetworkUtils::POST(refusing.baseUrl() + "/upload", {"X-A:1"}, "x", 1, cb); });
  EXPECT_FALSE(raw->ok);
  EXPECT_EQ(raw->body, "");
}

TEST_F(NetworkUtilsTest, RawPostsSendTheCallersLinesOnlyWithABody) {
  const std::string url = h().http().baseUrl() + "/upload";
  auto outcome = run([&](auto cb) { NetworkUtils::POST(url, {"X-B:2", "X-A:1"}, "abc", 3, cb); });
  EXPECT_TRUE(outcome->ok);
  EXPECT_EQ(outcome->body, "stored");
  Request r = h().http().lastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.headerLines, wire({"X-B:2", "X-A:1", "Content-Length:3"}));
  EXPECT_EQ(r.body.text(), "abc");

  run([&](auto cb) { NetworkUtils::POST(url, {"X-B:2"}, "abc", 0, cb); });
  r = h().http().lastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.headerLines, wire({}));
  EXPECT_EQ(r.body.text(), "");

  // Raw posts know nothing of tokens or the 403 rule.
  session_double::setToken("tok-secret");
  h().http().on("POST", "/denied", [](const Request&) { return Reply(403, "no"); });
  auto denied = run([&](auto cb) { NetworkUtils::POST(h().http().baseUrl() + "/denied", {}, "a", 1, cb); });
  EXPECT_FALSE(denied->ok);
  EXPECT_EQ(denied->body, "no");
  EXPECT_EQ(session_double::signOutCount(), 0);
}

TEST_F(NetworkUtilsTest, UploadsSendTheMultipartBodyByteForByte) {
  const std::string picture("\x89PNG\r\n\0\xff", 8);
  std::ofstream(writable("shot.png"), std::ios::binary) << picture;
  const std::string url = h().http().baseUrl() + "/upload";
  auto outcome = run([&](auto cb) {
    NetworkUtils::UPLOAD(url, {"file", writable("shot.png")}, {{"b", "2"}, {"a", "1"}}, cb);
  });
  EXPECT_TRUE(outcome->ok);
  const std::string B = "--------------------------987836195764361469452437";
  const std::string expected = "\r\n--" + B + "\r\n" +
                               "Content-Disposition: form-data; name=\"file\"; filename=\"shot.png\"\r\n" +
                               "Content-Type: application/octet-stream\r\n\r\n" + picture +  //
                               "\r\n--" + B + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" +
                               "\r\n--" + B + "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n" +
                               "\r\n--" + B + "--";
  Request r = h().http().lastRequest();
  EXPECT_EQ(r.body.text(), expected);
  EXPECT_EQ(r.headerLines, wire({"Content-Type: multipart/form-data; boundary=" + B,
                                 "Content-Length:" + std::to_string(expected.size())}));

  // No fields, and a file that cannot be read: an empty file part and the closing line.
  run([&](auto cb) { NetworkUtils::UPLOAD(url, {"pic", writable("gone.jpg")}, {}, cb); });
  EXPECT_EQ(h().http().lastRequest().body.text(),
            "\r\n--" + B + "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"gone.jpg\"\r\n" +
                "Content-Type: application/octet-stream\r\n\r\n\r\n--" + B + "--");
}

}  // namespace
