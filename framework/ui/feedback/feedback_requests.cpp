#include <string>

#include "engine/base/clock.h"
#include "engine/net/http_client.h"
#include "framework/services/config/deployment.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/net/session.h"
#include "framework/services/util/digest.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/strings.h"
#include "framework/ui/feedback/feedback_dialog.h"
#include "framework/ui/feedback/feedback_helper_base.h"
#include "platform/mellix/mellix.h"

namespace zorva {

using json = nlohmann::json;
using engine::net::HttpClient;
using engine::net::HttpRequest;
using engine::net::HttpResponse;

namespace {

std::string upperLetters(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

json oneAnswer(json answers) { return json::array({json{{"title", "1"}, {"answer", std::move(answers)}}}); }

}  // namespace

json FeedbackDialog::generateFeedbackMessage(FeedbackHelperBase* helper, const std::vector<std::string>& options,
                                             std::string& content, const std::string& email) {
  cutUtf8(content, kMaxContentBytes);
  const int64_t now = engine::clock::wallSeconds();
  json message = {
      {"package", mellix::getPackage()},
      {"uid", mellix::getFirebaseAnalyticsID()},
      {"option", oneAnswer(options)},
      {"appversion", mellix::getVersion()},
      {"installversion", helper->getFirstInstallVersion()},
      {"device", mellix::getModel()},
      {"sysversion", mellix::getOsVersion()},
      {"language", upperLetters(getFeedbackLang())},
      {"shield_ad", helper->isAdsRemoved()},
      {"networktype", mellix::getNetworkStatus()},
      {"email", email},
      {"subscribe", helper->isSubscriptionActive()},
      {"content", oneAnswer(json::array({content}))},
      {"country", mellix::getCountry()},
      {"other_infor", helper->getOtherInfor()},
      {"value", helper->getValueProperties()},
      {"status", "userId:" + std::to_string(sessionAccountId()) + ";" + helper->getStatusProperties()},
      {"time_user", helper->getTimeProperties()},
      {"time", now},
      {"signature", computeMD5Hex(std::to_string(now) + kMd5Key())},
  };
  return message;
}

json FeedbackDialog::tokenRequest(FeedbackHelperBase* helper) {
  const std::string uid = mellix::getFirebaseAnalyticsID();
  const std::string package = mellix::getPackage();
  return json{{"uid", uid}, {"signature", computeMD5Hex(uid + helper->getApiKey() + package)}, {"pkg", package}};
}

void FeedbackDialog::POST(const std::string& url, const json& body, Callback callback) {
  rawPost(url, {"Content-Type:application/json"}, dumpJson(body), std::move(callback));
}

void FeedbackDialog::rawPost(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                             Callback callback) {
  HttpRequest* request = createRequest(url, {}, std::move(callback));
  request->setRequestType(HttpRequest::Type::Post);
  if (!body.empty()) {
    std::vector<std::string> lines = {"Content-Length:" + std::to_string(body.size())};
    lines.insert(lines.end(), headers.begin(), headers.end());
    request->setHeaders(lines);
    request->setRequestData(body.data(), body.size());
  }
  HttpClient::getInstance()->send(request);
  request->release();
}

HttpRequest* FeedbackDialog::createRequest(const std::string& url, const std::map<std::string, std::string>& headers,
                                           Callback callback) {
  HttpClient::getInstance()->setConnectTimeout(kTimeoutSeconds);
  HttpClient::getInstance()->setReadTimeout(kTimeoutSeconds);
  auto* request = new HttpRequest();
  request->setUrl(url);
  std::vector<std::string> lines;
  for (const auto& [name, value] : headers) lines.push_back(name + ":" + value);
  request->setHeaders(lines);
  request->setResponseCallback([callback = std::move(callback)](HttpClient*, HttpResponse* response) {
    if (!callback) return;
    if (!response->isSucceed()) {
      callback(false, std::string());
      return;
    }
    const std::vector<char>& data = response->getResponseData();
    callback(response->getResponseCode() == 200, std::string(data.begin(), data.end()));
  });
  return request;
}

}  // namespace zorva
