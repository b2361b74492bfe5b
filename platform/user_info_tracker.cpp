#include "platform/user_info_tracker.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/jni/jni_helper.h"
#include "engine/platform/settings_store.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/net/network_utils.h"
#include "framework/services/util/documents.h"
#include "framework/services/net/session.h"
#include "platform/mellix/mellix.h"

namespace zorva {

namespace {

engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

constexpr const char* kInstallReferrerReportedKey = "inst_ref_reported";

void onReceivedToken(const char* key, const std::string& token) {
  if (token == store()->getString(key) && !store()->getBool(UserInfoTracker::kDirtyKey, true) &&
      store()->getString(UserInfoTracker::kTimezoneKey) == mellix::getTimeZone())
    return;
  store()->setString(key, token);
  store()->setBool(UserInfoTracker::kDirtyKey, true);
  uploadUserInfo();
}

}  // namespace

void UserInfoTracker::onUserInfoChanged() {
  store()->setBool(kDirtyKey, true);
  uploadUserInfo();
}

void UserInfoTracker::onReceivedFirebaseToken(const std::string& token) {
  onReceivedToken(kFirebasePushTokenKey, token);
}

void UserInfoTracker::onReceivedAppleToken(const std::string& token) { onReceivedToken(kAppDeviceTokenKey, token); }

void UserInfoTracker::OnFirebaseAnalyticsIdFetched() {
  if (store()->getBool(kFirebaseIdUploadedKey, false)) return;
  store()->setBool(kDirtyKey, true);
  uploadUserInfo();
}

void uploadUserInfo() {
  const std::string appToken = store()->getString(UserInfoTracker::kAppDeviceTokenKey);
  const std::string pushToken = store()->getString(UserInfoTracker::kFirebasePushTokenKey);
  if (appToken.empty() && pushToken.empty()) return;
  if (zorva::sessionToken().empty()) return;

  const std::string timeZone = mellix::getTimeZone();
  store()->setString(UserInfoTracker::kTimezoneKey, timeZone);
  const std::string firebaseId = mellix::getFirebaseAnalyticsID();
  const nlohmann::json body = {
      {"apple_push_token", appToken}, {"firebase_push_token", pushToken}, {"firebase_id", firebaseId},
      {"timezone", timeZone},         {"language", getLanguageCode()},
  };
  NetworkUtils::POST("user/extInfo", body, [withId = !firebaseId.empty()](bool ok, const std::string&) {
    if (!ok) return;
    store()->setBool(UserInfoTracker::kDirtyKey, false);
    if (withId) store()->setBool(UserInfoTracker::kFirebaseIdUploadedKey, true);
  });
}

}  // namespace zorva

extern "C" jboolean Java_com_vorqane_mellix_Mellix_isInstallReferrerReported(JNIEnv*, jclass) {
  return zorva::store()->getBool(zorva::kInstallReferrerReportedKey, false) ? JNI_TRUE : JNI_FALSE;
}

extern "C" void Java_com_vorqane_mellix_Mellix_reportInstallReferrer(JNIEnv* env, jclass, jstring referrer) {
  const nlohmann::json body = zorva::parseJson(engine::jni::toStdString(env, referrer));
  zorva::NetworkUtils::POST("user/installRef", body, [](bool ok, const std::string&) {
    if (ok) zorva::store()->setBool(zorva::kInstallReferrerReportedKey, true);
  });
}
