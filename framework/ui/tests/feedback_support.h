#pragma once
// What the feedback form and rate-us tests share: a helper that answers with the game's layout
// files and records what the dialogs asked it to show, and a loopback feedback service with its
// file service. The file service keeps what it received by MD5, as the real one does: a
// pre-upload of a stored file answers its address, anything else 41104. Any path's reply can be
// replaced to stage a fault.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/test/harness.h"
#include "engine/test/http_server.h"
#include "framework/services/config/deployment.h"
#include "framework/services/util/digest.h"
#include "framework/ui/feedback/feedback_helper_base.h"

namespace feedback_test {

using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;

class RecordingHelper : public zorva::FeedbackHelperBase {
 public:
  RecordingHelper() { maxAttachedPictureCount = 3; }
  std::string getAddPictureButtonXml() override { return addPictureXml; }
  uint8_t getBgOpacity() override { return 178; }
  std::string getDialogXml() override { return "layout/common/feedback_dialog.xml"; }
  std::string getDialogItemXml() override { return "layout/common/feedback_item.xml"; }
  std::vector<std::string> getLSTROptions() override { return {"Ads!", "Bugs!", "Hard!", "Fun!"}; }
  const std::vector<std::string>& getOptions() override { return options; }
  std::string getPictureItemXml() override { return "layout/common/feedback_picture_item.xml"; }
  std::string getOtherInfor() override { return "other"; }
  std::string getValueProperties() override { return "value"; }
  std::string getStatusProperties() override { return "status"; }
  std::string getTimeProperties() override { return "time"; }
  int isAdsRemoved() override { return 0; }
  int isSubscriptionActive() override { return 0; }
  void showErrorNoOption() override { shown.push_back("no option"); }
  void showErrorNoPermission() override { shown.push_back("no permission"); }
  void showErrorNoEmail() override { shown.push_back("no email"); }
  void showThanks() override { shown.push_back("thanks"); }
  std::string getApiKey() override { return "0a1b2c3d4e5f6071"; }
  std::string getToken() override { return ""; }
  std::string getFirstInstallVersion() override { return "1.0"; }
  void showLoadingLayer(bool show) override {
    shown.push_back(show ? "loading" : "loaded");
    loading = show;
  }

  std::vector<std::string> options = {"Too many ads", "Crash/Freeze/Bugs", "Game is difficult", "Game is fun"};
  std::string addPictureXml = "layout/common/feedback_add_picture_btn.xml";
  std::vector<std::string> shown;
  bool loading = false;
};

class FeedbackService {
 public:
  static constexpr const char* kKey = "Kp3_wZ8qLm2xVt7R";
  static constexpr const char* kToken = "file-token-7";

  explicit FeedbackService(engine::test::HttpServer& http) : http_(http) {
    zorva::deployment().feedbackBaseUrl = http.baseUrl() + "/fb";
    zorva::deployment().fileServiceBaseUrl = http.baseUrl() + "/files";
    zorva::deployment().feedbackMd5Key = kKey;
    http.on("POST", "/fb/*", [this](const Request& r) { return answer("message", r); });
    http.on("POST", "/files/*", [this](const Request& r) {
      const std::string path = r.path();
      return answer(path.substr(path.rfind('/') + 1), r);
    });
  }

  // Replaces the answer of "message", "token", "preUpload" or "upload".
  void fail(const std::string& what, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[what] = reply;
  }
  void heal() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
  }
  // The requests by kind, in arrival order.
  std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<json> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  void forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }
  std::string urlOf(const std::string& bytes) { return "https://cdn.example/" + zorva::computeMD5Hex(bytes); }

 private:
  static std::string text(const Request& r) { return std::string(r.body.bytes(), r.body.bytes() + r.body.size()); }

  // The file's bytes in a multipart body: after the blank line that ends its headers, up to the
  // next boundary line.
  static std::string fileBytes(const std::string& body) {
    const size_t field = body.find("name=\"file\"");
    if (field == std::string::npos) return {};
    const size_t start = body.find("\r\n\r\n", field);
    const size_t end = body.find("\r\n--", start);
    if (start == std::string::npos || end == std::string::npos) return {};
    return body.substr(start + 4, end - start - 4);
  }

  Reply answer(const std::string& what, const Request& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(what);
    const auto fault = faults_.find(what);
    if (fault != faults_.end()) return fault->second;
    const std::string body = text(r);
    const json m = json::parse(body, nullptr, false);
    if (what == "message") {
      const bool signedRight = m.is_object() && m.contains("time") && m["time"].is_number_integer() &&
                               m["signature"] == zorva::computeMD5Hex(std::to_string(m["time"].get<int64_t>()) + kKey);
      if (!signedRight) return Reply(403, "bad signature");
      messages_.push_back(m);
      return Reply(200, R"({"ret":0})");
    }
    if (what == "token") return Reply(200, json{{"data", {{"token", kToken}}}}.dump());
    if (what == "preUpload") {
      if (!m.is_object() || m.value("token", "") != kToken) return Reply(200, R"({"ret":40001})");
      const std::string md5 = m.value("md5", "");
      if (!stored_.count(md5)) return Reply(200, R"({"ret":41104})");
      return Reply(200, json{{"ret", 0}, {"data", {{"url", "https://cdn.example/" + md5}}}}.dump());
    }
    if (what == "upload") {
      if (body.find(kToken) == std::string::npos) return Reply(403, "no token");
      const std::string md5 = zorva::computeMD5Hex(fileBytes(body));
      stored_.insert(md5);
      return Reply(200, json{{"ret", 0}, {"data", {{"url", "https://cdn.example/" + md5}}}}.dump());
    }
    return Reply(404);
  }

  engine::test::HttpServer& http_;
  std::mutex mutex_;
  std::map<std::string, Reply> faults_;
  std::vector<std::string> calls_;
  std::vector<json> messages_;
  std::set<std::string> stored_;
};

}  // namespace feedback_test
