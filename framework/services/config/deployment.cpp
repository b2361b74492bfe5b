#include "framework/services/config/deployment.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "platform/stats.h"

using nlohmann::json;

namespace zorva {

namespace {

void take(const json& doc, const char* member, std::string& out, const std::string& path) {
  const json* value = findMember(doc, member);
  if (!value) return;
  if (!value->is_string()) {
    engine::log("[Deployment] %s: %s is not a text", path.c_str(), member);
    return;
  }
  out = value->get<std::string>();
}

void takeFlag(const json& doc, const char* member, bool& out, const std::string& path) {
  const json* value = findMember(doc, member);
  if (!value) return;
  if (!value->is_boolean()) {
    engine::log("[Deployment] %s: %s is not a flag", path.c_str(), member);
    return;
  }
  out = value->get<bool>();
}

void takeCount(const json& doc, const char* member, int& out, const std::string& path) {
  const json* value = findMember(doc, member);
  if (!value) return;
  const int64_t n = value->is_number_integer() ? asInt64(*value, -1) : -1;
  if (n < 0 || n > INT32_MAX) {
    engine::log("[Deployment] %s: %s is not a count", path.c_str(), member);
    return;
  }
  out = static_cast<int>(n);
}

void takeTexts(const json& doc, const char* member, std::vector<std::string>& out, const std::string& path) {
  const json* value = findMember(doc, member);
  if (!value) return;
  const bool texts = value->is_array() && std::all_of(value->begin(), value->end(),
                                                      [](const json& item) { return item.is_string(); });
  if (!texts) {
    engine::log("[Deployment] %s: %s is not a list of texts", path.c_str(), member);
    return;
  }
  out = value->get<std::vector<std::string>>();
}

}  // namespace

Deployment& deployment() {
  static Deployment d;
  return d;
}

bool loadDeployment(const std::string& path) {
  const std::string text = engine::FileSystem::getInstance()->readText(path);
  if (text.empty()) {
    engine::log("[Deployment] cannot read %s", path.c_str());
    return false;
  }
  json doc;
  if (!decodeJson(text, doc) || !doc.is_object()) {
    engine::log("[Deployment] %s is not a JSON object", path.c_str());
    return false;
  }
  Deployment& d = deployment();
  take(doc, "api_base_url", d.baseUrl, path);
  take(doc, "privacy_url", d.privacyUrl, path);
  take(doc, "terms_url", d.termsUrl, path);
  take(doc, "default_avatar_url", d.defaultAvatarUrl, path);
  take(doc, "legacy_save_key", d.legacySaveKey, path);
  take(doc, "cheat_password", d.cheatPassword, path);
  take(doc, "feedback_base_url", d.feedbackBaseUrl, path);
  take(doc, "file_service_base_url", d.fileServiceBaseUrl, path);
  take(doc, "feedback_md5_key", d.feedbackMd5Key, path);
  take(doc, "file_service_api_key", d.fileServiceApiKey, path);
  take(doc, "fb_page_id", d.fbPageId, path);
  takeTexts(doc, "site_hosts", d.siteHosts, path);
  takeFlag(doc, "allow_loopback_http", d.allowLoopbackHttp, path);
  takeCount(doc, "max_puzzles_per_experiment_reply", d.maxPuzzlesPerExperimentReply, path);
  takeCount(doc, "max_event_package_entries", d.maxEventPackageEntries, path);
  takeCount(doc, "max_event_package_bytes", d.maxEventPackageBytes, path);
  if (const json* tokens = findMember(doc, "adjust_event_tokens")) setAdjustEventTokens(*tokens);
  if (const json* promotion = findMember(doc, "promotion")) {
    if (promotion->is_object())
      d.promotion = *promotion;
    else
      engine::log("[Deployment] %s: promotion is not an object", path.c_str());
  }
  return true;
}

}  // namespace zorva
