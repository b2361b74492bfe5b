#include "platform/user_info_tracker.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/settings_store.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/net/network_utils.h"
#include "game/social/account_store.h"
#include "platform/mellix/mellix.h"

namespace zorva {

namespace {

engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

}  // namespace

void UserInfoTracker::onUserInfoChanged() {
  store()->setBool(kDirtyKey, true);
  uploadUserInfo();
}

void uploadUserInfo() {
  const std::string appToken = store()->getString(UserInfoTracker::kAppDeviceTokenKey);
  const std::string pushToken = store()->getString(UserInfoTracker::kFirebasePushTokenKey);
  if (appToken.empty() && pushToken.empty()) return;
  if (AccountStore::shared()->getToken().empty()) return;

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
