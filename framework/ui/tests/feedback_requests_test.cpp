// Feedback messages and the feedback service's requests against a loopback service that checks
// the signatures the way the real one does: MD5 of the message's time and the signing key, and
// MD5 of app-instance id, API key and package for the file service's token.
#include <mutex>

#include "engine/net/http_client.h"
#include "framework/services/config/deployment.h"
#include "framework/services/net/session.h"
#include "framework/services/tests/harness_support.h"
#include "framework/services/util/digest.h"
#include "framework/services/util/strings.h"
#include "framework/ui/feedback/feedback_dialog.h"
#include "framework/ui/feedback/feedback_helper_base.h"

namespace {

using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using zorva::FeedbackDialog;

class StubHelper : public zorva::FeedbackHelperBase {
 public:
  std::string getAddPictureButtonXml() override { return ""; }
  uint8_t getBgOpacity() override { return 178; }
  std::string getDialogXml() override { return ""; }
  std::string getDialogItemXml() override { return ""; }
  std::vector<std::string> getLSTROptions() override { return options; }
  const std::vector<std::string>& getOptions() override { return options; }
  std::string getPictureItemXml() override { return ""; }
  std::string getOtherInfor() override { return "other"; }
  std::string getValueProperties() override { return "value"; }
  std::string getStatusProperties() override { return "coins:5"; }
  std::string getTimeProperties() override { return "time"; }
  int isAdsRemoved() override { return 0; }
  int isSubscriptionActive() override { return 1; }
  void showErrorNoOption() override {}
  void showErrorNoPermission() override {}
  void showErrorNoEmail() override {}
  void showThanks() override {}
  std::string getApiKey() override { return "3f9a1c7e5b2d8046"; }
  std::string getToken() override { return ""; }
  std::string getFirstInstallVersion() override { return "1.0"; }
  void showLoadingLayer(bool) override {}

  std::vector<std::string> options = {"Too many ads", "Game is fun"};
};

class Account : public zorva::SessionHook {
 public:
  std::string sessionToken() const override { return "t"; }
  void onSessionRefused() override {}
  int accountId() const override { return 4711; }
};

class FeedbackRequestsTest : public svc_test::HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    zorva::deployment().feedbackBaseUrl = h().http().baseUrl() + "/fb";
    zorva::deployment().fileServiceBaseUrl = h().http().baseUrl() + "/files";
    zorva::deployment().feedbackMd5Key = key;
    javaText("getPackage", "com.vorqane.tiles");
    javaText("getFirebaseAnalyticsID", "app-instance-1");
    javaText("getVersion", "2.3.0");
    // The service: a message is stored only when its signature is the time's with our key.
    h().http().on("POST", "/fb/api/v2/feedbackinsert", [this](const Request& r) {
      const json m = json::parse(std::string(r.body.bytes(), r.body.bytes() + r.body.size()), nullptr, false);
      std::lock_guard<std::mutex> lock(mutex);
      received.push_back(r);
      const bool signedRight = m.is_object() && m.contains("time") &&
                               m["signature"] == zorva::computeMD5Hex(std::to_string(m["time"].get<int64_t>()) + key);
      return signedRight ? Reply(200, "{\"ret\":0}") : Reply(403, "bad signature");
    });
    h().http().on("POST", "/files/api/v1/token", [this](const Request& r) {
      const json m = json::parse(std::string(r.body.bytes(), r.body.bytes() + r.body.size()), nullptr, false);
      const std::string expected = zorva::computeMD5Hex("app-instance-1" + helper.getApiKey() + "com.vorqane.tiles");
      return m.value("signature", "") == expected ? Reply(200, R"({"data":{"token":"file-token"}})") : Reply(403, "no");
    });
  }
  void TearDown() override {
    zorva::setSessionHook(nullptr);
    HarnessTest::TearDown();
  }

  struct Outcome {
    bool done = false, ok = false;
    std::string body;
  };
  Outcome post(const std::string& url, const json& body) {
    Outcome out;
    FeedbackDialog::POST(url, body, [&out](bool ok, const std::string& b) { out = {true, ok, b}; });
    EXPECT_TRUE(h().runUntil([&] { return out.done; }, 20));
    return out;
  }

  const std::string key = "Qm7_vTr2xW9kLp4Z";
  StubHelper helper;
  std::mutex mutex;
  std::vector<Request> received;
};

TEST_F(FeedbackRequestsTest, ASignedMessageIsAcceptedAndCarriesItsFieldsAsTheServiceReadsThem) {
  Account account;
  zorva::setSessionHook(&account);
  std::string text = "It crashes";
  const json message = FeedbackDialog::generateFeedbackMessage(&helper, {"Too many ads", "Game is fun"}, text, "a@b.example");
  const Outcome out = post(zorva::kFeedbackUrl(), message);
  EXPECT_TRUE(out.ok) << out.body;
  ASSERT_EQ(received.size(), 1u);
  const Request& r = received[0];
  ASSERT_GE(r.headerLines.size(), 2u);
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
  const std::string body(r.body.bytes(), r.body.bytes() + r.body.size());
  EXPECT_EQ(body, message.dump()) << "compact, keys in ascending order";
  EXPECT_EQ(message["option"], json::parse(R"([{"title":"1","answer":["Too many ads","Game is fun"]}])"));
  EXPECT_EQ(message["content"], json::parse(R"([{"title":"1","answer":["It crashes"]}])"));
  EXPECT_EQ(message["status"], "userId:4711;coins:5");
  EXPECT_EQ(message["package"], "com.vorqane.tiles");
  EXPECT_EQ(message["uid"], "app-instance-1");
  EXPECT_EQ(message["shield_ad"], 0);
  EXPECT_EQ(message["subscribe"], 1);
  EXPECT_EQ(message["language"], "EN");
  EXPECT_FALSE(message.contains("url"));
}

TEST_F(FeedbackRequestsTest, AWrongKeyIsRefusedByTheServiceAndNoAccountSendsIdZero) {
  zorva::deployment().feedbackMd5Key = "not the right one";
  std::string text;
  const json message = FeedbackDialog::generateFeedbackMessage(&helper, {}, text, "");
  EXPECT_EQ(message["status"], "userId:0;coins:5");
  EXPECT_EQ(message["option"][0]["answer"], json::array());
  const Outcome out = post(zorva::kFeedbackUrl(), message);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.body, "bad signature");
}

TEST_F(FeedbackRequestsTest, TheTokenRequestIsSignedWithTheApiKey) {
  const Outcome out = post(zorva::kGetTokenUrl(), FeedbackDialog::tokenRequest(&helper));
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(json::parse(out.body)["data"]["token"], "file-token");
}

TEST_F(FeedbackRequestsTest, TheTextIsCutToWholeCharactersWithin990Bytes) {
  const std::string e = "\xc3\xa9";  // two bytes
  const std::pair<std::string, size_t> cases[] = {
      {std::string(990, 'a'), 990},
      {std::string(991, 'a'), 990},
      {std::string(989, 'a') + e, 989},  // the character would end at byte 991
      {std::string(988, 'a') + e, 990},
      {std::string(987, 'a') + "\xe2\x82\xac" + "x", 990},
  };
  for (const auto& [input, size] : cases) {
    std::string text = input;
    const json message = FeedbackDialog::generateFeedbackMessage(&helper, {}, text, "");
    EXPECT_EQ(text.size(), size);
    EXPECT_EQ(message["content"][0]["answer"][0], text);
    EXPECT_NO_THROW((void)message.dump());
  }
}

TEST_F(FeedbackRequestsTest, FailuresReachTheCallerAndTheTimeOutsAreSet) {
  h().http().on("POST", "/files/api/v1/upload", [](const Request&) { return Reply(500, "busy"); });
  h().http().on("POST", "/files/api/v1/preUpload", [](const Request&) { return Reply::dropped(); });
  Outcome busy = post(zorva::kUploadFileUrl(), json{{"a", 1}});
  EXPECT_FALSE(busy.ok);
  EXPECT_EQ(busy.body, "busy");
  Outcome cut = post(zorva::kPreUploadFileUrl(), json{{"a", 1}});
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.body, "");
  EXPECT_EQ(engine::net::HttpClient::getInstance()->getConnectTimeout(), FeedbackDialog::kTimeoutSeconds);
  EXPECT_EQ(engine::net::HttpClient::getInstance()->getReadTimeout(), FeedbackDialog::kTimeoutSeconds);
}

}  // namespace
