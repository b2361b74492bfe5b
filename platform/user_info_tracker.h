#pragma once
// What the game's server keeps about the device beside the account: the push tokens, the
// analytics id, the time zone and the language. It is uploaded ("user/extInfo") whenever one of
// them changes; there is no retry timer, so a failed upload goes again at the next change.
//
// The state lives in the settings store under the keys below, written without a flush of their
// own (the next flush or an orderly shutdown keeps them). GL thread only.
#include <string>

#include "engine/jni/jni_types.h"

namespace zorva {

class UserInfoTracker {
 public:
  UserInfoTracker() = delete;

  // The other platform's device push token; nothing sets it on this one.
  static constexpr const char* kAppDeviceTokenKey = "userInfoAppDeviceToken";
  // The push-messaging token last received.
  static constexpr const char* kFirebasePushTokenKey = "userInfoFirebasePushToken";
  // The time zone id at the last upload attempt.
  static constexpr const char* kTimezoneKey = "userInfoTimezone";
  // An upload is due (reads true when absent); cleared when the server accepts one.
  static constexpr const char* kDirtyKey = "userInfoDirty";
  // The analytics id has reached the server.
  static constexpr const char* kFirebaseIdUploadedKey = "userInfofirIdUploaded";

  // Marks an upload as due and tries it: after a language change, and after the account store
  // registers or changes the account.
  static void onUserInfoChanged();

  // A push token was delivered (the Java side's push-token export). The same token again, with
  // nothing due and the time zone unchanged, sends nothing; otherwise it is stored and uploaded.
  static void onReceivedFirebaseToken(const std::string& token);
  // The same rule for the other platform's device token; nothing calls it on this platform.
  static void onReceivedAppleToken(const std::string& token);
  // The analytics id became available: uploads unless an id has reached the server already.
  static void OnFirebaseAnalyticsIdFetched();
};

// Posts the tracked information to "user/extInfo" with the standard request headers, when there
// is a push token and an account token; otherwise nothing happens and every key stays as it was.
// The time zone is stored first. An accepted upload clears the due flag and, when it carried an
// analytics id, records that the id has been uploaded; a failed one changes nothing more.
void uploadUserInfo();

}  // namespace zorva

// The store's install referrer, reported once to "user/installRef". The Java side asks whether it
// has been reported and sends the referrer (JSON text, passed on as parsed) while it has not.
extern "C" {
jboolean Java_com_vorqane_mellix_Mellix_isInstallReferrerReported(JNIEnv* env, jclass cls);
void Java_com_vorqane_mellix_Mellix_reportInstallReferrer(JNIEnv* env, jclass cls, jstring referrer);
}
