#include "platform/stats.h"

#include <unordered_map>

#include "engine/base/log.h"
#include "platform/mellix/mellix.h"
#include "platform/stats_sink.h"

using nlohmann::json;

namespace {

OwnEventService*& ownService() {
  static OwnEventService* service = nullptr;
  return service;
}

// The production receivers: the Java bridge (mellix::onFirebaseEvent with and without
// parameters, mellix::setFirebaseUserProperty, mellix::onAdjustEvent with an empty parameter
// text) and the installed own event service.
class ProductionSink final : public StatsSink {
 public:
  void platformEvent(const std::string& name, const json* params) override {
    if (params)
      mellix::onFirebaseEvent(name, *params);
    else
      mellix::onFirebaseEvent(name);
  }
  void platformUserProperty(const std::string& name, const std::string& value) override {
    mellix::setFirebaseUserProperty(name, value);
  }
  void ownServiceEvent(const std::string& name, const json* params) override {
    if (OwnEventService* own = ownService()) own->onEvent(name, params);
  }
  void ownServiceAppLaunch() override {
    if (OwnEventService* own = ownService()) own->onAppLaunch();
  }
  void ownServiceEnterBackground() override {
    if (OwnEventService* own = ownService()) own->onAppEnterBackground();
  }
  void ownServiceEnterForeground() override {
    if (OwnEventService* own = ownService()) own->onAppEnterForeground();
  }
  void attributionEvent(const std::string& token) override { mellix::onAdjustEvent(token, json()); }
};

StatsSink*& installedSink() {
  static StatsSink* sink = nullptr;
  return sink;
}

StatsSink& sink() {
  static ProductionSink production;
  StatsSink* s = installedSink();
  return s ? *s : production;
}

json& commonParameters() {
  static json common;  // null until the first addCommonParameters
  return common;
}

// Null, an object without members and an array without elements count as empty.
bool hasCommonParameters() { return !commonParameters().empty(); }

// The event names that have an attribution token, built once on first use.
const std::vector<std::string>& eventNames() {
  static const std::vector<std::string> names = {
    "Game_enter", "Game_finish", "Game_bomb_close", "Game_timeout_close", "Fail_show", "Fail_close",
    "Pause_show", "Pause_exit", "Pause_exit_yes", "Pause_exit_no", "Pause_exit_close",
    "Pause_restart", "Pause_continue", "Pause_close", "Home_chapter_map_click", "Level_clear_1",
    "Level_clear_2", "Level_clear_3", "Level_clear_4", "Level_clear_5", "Level_clear_6",
    "Level_clear_7", "Level_clear_8", "Level_clear_9", "Level_clear_10", "Level_clear_11",
    "Level_clear_12", "Level_clear_13", "Level_clear_14", "Level_clear_15", "Level_clear_16",
    "Level_clear_17", "Level_clear_18", "Level_clear_19", "Level_clear_20", "Level_clear_21",
    "Level_clear_22", "Level_clear_23", "Level_clear_24", "Level_clear_25", "Day_1_retention",
    "Day_2_retention", "Day_3_retention", "Day_4_retention", "Day_5_retention", "Day_6_retention",
    "Day_7_retention", "Ad_chest_reward_show", "Ad_chest_reward_video_click",
    "Ad_chest_reward_video_show", "Ad_chest_reward_video_showing", "Ad_chest_reward_video_end",
    "Ad_bigPic_finished_show", "Ad_bigPic_finished_video_click", "Ad_bigPic_finished_video_show",
    "Ad_bigPic_finished_video_showing", "Ad_bigPic_finished_video_end",
    "Ad_bigPic_free_video_click", "Ad_bigPic_free_video_show", "Ad_bigPic_free_video_showing",
    "Ad_bigPic_free_video_end", "Ad_bomb_show", "Ad_bomb_video_click", "Ad_bomb_video_show",
    "Ad_bomb_video_showing", "Ad_bomb_video_end", "Ad_timeout_show", "Ad_timeout_video_click",
    "Ad_timeout_video_show", "Ad_timeout_video_showing", "Ad_timeout_video_end",
    "Ad_impression_unit", "Ad_rewarded_video_click", "Ad_rewarded_one_video_ready_interval",
    "Ad_rewarded_another_video_ready_interval", "Ad_rewarded_one_video_failed",
    "Ad_rewarded_another_video_failed", "Ad_rewarded_video_show", "Ad_rewarded_video_showing",
    "Ad_rewarded_video_end", "Ad_total_interstitial_request", "Ad_total_interstitial_show",
    "Ad_total_interstitial_click", "Ad_interstitial_enter_request", "Ad_interstitial_enter_show",
    "Ad_interstitial_finish_request", "Ad_interstitial_finish_show",
    "Ad_interstitial_restart_request", "Ad_interstitial_restart_show", "Ad_change_show",
    "Ad_change_video_click", "Ad_change_video_show", "Ad_change_video_showing",
    "Ad_change_video_end", "Ad_hints_show", "Ad_hints_video_click", "Ad_hints_video_show",
    "Ad_hints_video_showing", "Ad_hints_video_end", "Ad_refresh_show", "Ad_refresh_video_click",
    "Ad_refresh_video_show", "Ad_refresh_video_showing", "Ad_refresh_video_end", "ATT_start",
    "ATT_authorized", "ATT_denied", "idfa_user", "Nonidfa_user", "Ad_network_status",
    "AdLTV_OneDay_Top10Percent", "AdLTV_OneDay_Top20Percent", "AdLTV_OneDay_Top30Percent",
    "AdLTV_OneDay_Top40Percent", "AdLTV_OneDay_Top50Percent", "AdLTV_OneDay_Top60Percent",
    "show_sdk_consent_privacy", "show_sdk_consent_option", "click_sdk_consent_save_accept",
    "click_sdk_consent_save_reject", "click_sdk_consent_accept", "click_sdk_consent_more",
    "consent_gdpr_yes", "consent_gdpr_no", "consent_gdpr_reprompt",
    "show_sdk_consent_privacy_count", "Ad_Impression_Revenue", "Total_Ads_Revenue_001",
  };
  return names;
}

std::unordered_map<std::string, std::string>& adjustTokens() {
  static std::unordered_map<std::string, std::string> tokens;
  return tokens;
}

bool isEventName(const std::string& name) {
  for (const auto& n : eventNames())
    if (n == name) return true;
  return false;
}

bool isTokenText(const std::string& token) {
  if (token.size() != 6) return false;
  for (char c : token)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::map<std::string, std::unique_ptr<UserPropertyFormatter>>& formatters() {
  static std::map<std::string, std::unique_ptr<UserPropertyFormatter>> registry;
  return registry;
}

}  // namespace

UserPropertyFormatter::UserPropertyFormatter(std::vector<UserPropertyPrecision> rules) : rules_(std::move(rules)) {}

void UserPropertyFormatter::setFormatter(const std::string& name, const std::vector<UserPropertyPrecision>& rules) {
  formatters()[name] = std::make_unique<UserPropertyFormatter>(rules);
}

const UserPropertyFormatter& UserPropertyFormatter::getFormatter(const std::string& name) {
  static const UserPropertyFormatter fallback({{0, 1}});
  auto it = formatters().find(name);
  return it == formatters().end() ? fallback : *it->second;
}

std::string UserPropertyFormatter::format(int32_t value) const {
  int32_t step = 1;
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    if (it->minimum <= value) {
      step = it->step;
      break;
    }
  }
  // A rule without a positive step cannot round; the value is written as it is.
  if (step <= 0) step = 1;
  return std::to_string((value / step) * step);
}

void Stats::onEvent(const std::string& name) {
  if (hasCommonParameters()) {
    onEvent(name, json());
    return;
  }
  StatsSink& s = sink();
  s.platformEvent(name, nullptr);
  s.ownServiceEvent(name, nullptr);
  if (const char* token = getAdjustKey(name.c_str())) s.attributionEvent(token);
}

void Stats::onEvent(const std::string& name, const json& params) {
  json copy = params;
  if (hasCommonParameters()) {
    if (copy.is_null()) copy = json::object();
    // Parameters are always an object; anything else is passed on untouched rather than merged.
    if (copy.is_object())
      for (const auto& [key, value] : commonParameters().items()) copy[key] = value;
  }
  StatsSink& s = sink();
  s.platformEvent(name, &copy);
  s.ownServiceEvent(name, &copy);
  if (const char* token = getAdjustKey(name.c_str())) s.attributionEvent(token);
}

void Stats::setUserProperty(const std::string& name, int32_t value) {
  sink().platformUserProperty(name, UserPropertyFormatter::getFormatter(name).format(value));
}

void Stats::setUserProperty(const std::string& name, const std::string& value) {
  sink().platformUserProperty(name, value);
}

void Stats::setUserPropertyPrecision(const std::string& name, const std::vector<UserPropertyPrecision>& rules) {
  UserPropertyFormatter::setFormatter(name, rules);
}

void Stats::addCommonParameters(const json& params) {
  if (!params.is_object()) return;
  json& common = commonParameters();
  if (!common.is_object()) common = json::object();
  for (const auto& [key, value] : params.items()) common[key] = value;
}

void Stats::clearCommonParameter(const std::string& key) {
  json& common = commonParameters();
  if (common.is_object()) common.erase(key);
}

void Stats::clearCommonParameters(const std::vector<std::string>& keys) {
  json& common = commonParameters();
  if (!common.is_object()) return;
  for (const auto& key : keys) common.erase(key);
}

void Stats::onAppLaunch() { sink().ownServiceAppLaunch(); }
void Stats::onAppEnterBackground() { sink().ownServiceEnterBackground(); }
void Stats::onAppEnterForeground() { sink().ownServiceEnterForeground(); }

void Stats::setSink(StatsSink* s) { installedSink() = s; }

void Stats::setOwnEventService(OwnEventService* service) { ownService() = service; }

const char* getAdjustKey(const char* name) {
  if (!name) return nullptr;
  const auto& tokens = adjustTokens();
  auto it = tokens.find(name);
  return it == tokens.end() ? nullptr : it->second.c_str();
}

size_t setAdjustEventTokens(const json& tokens) {
  if (!tokens.is_object()) {
    engine::log("[Stats] attribution tokens are not an object");
    return 0;
  }
  size_t taken = 0;
  auto& table = adjustTokens();
  for (const auto& [name, token] : tokens.items()) {
    if (!isEventName(name)) {
      engine::log("[Stats] no attribution event named %s", name.c_str());
      continue;
    }
    if (!token.is_string() || !isTokenText(token.get<std::string>())) {
      engine::log("[Stats] attribution token of %s is malformed", name.c_str());
      continue;
    }
    table[name] = token.get<std::string>();
    ++taken;
  }
  return taken;
}

const std::vector<std::string>& adjustEventNames() { return eventNames(); }
