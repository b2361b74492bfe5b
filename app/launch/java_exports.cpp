// The native methods of the app's main Java class. Each converts its Java arguments (a null
// string reads as "", text arrives in JNI's modified UTF-8), forwards to the one owner of the
// matter and keeps no state. The Java side calls them on the GL thread.
#include <string>

#include "app/settings.h"
#include "engine/jni/jni_helper.h"
#include "engine/jni/jni_types.h"
#include "engine/scene/director.h"
#include "engine/events/event_dispatcher.h"
#include "framework/services/config/deployment.h"
#include "game/social/account_store.h"
#include "game/social/deeplink_helper.h"
#include "platform/mellix/image_pick.h"
#include "platform/kd_stats.h"
#include "platform/stats.h"
#include "platform/user_info_tracker.h"

using engine::jni::newJavaString;
using engine::jni::nullJavaString;
using engine::jni::toStdString;

extern "C" {

// The JVM finds these functions by symbol name, built from package, class and method. Renaming
// one, or moving it out of extern "C", leaves the Java method unlinked, and its first call throws
// UnsatisfiedLinkError.
JNIEXPORT jboolean JNICALL Java_com_vorqane_mellix_Mellix_isMusicOn(JNIEnv*, jclass) {
  return Settings::isMusicOn(true) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_vorqane_mellix_Mellix_getUserToken(JNIEnv* env, jclass) {
  return newJavaString(env, AccountStore::shared()->getToken());
}

JNIEXPORT void JNICALL Java_com_vorqane_mellix_Mellix_trackFirebaseToken(JNIEnv* env, jclass, jstring token) {
  // A null token is not filtered out: it reaches the tracker as "".
  zorva::UserInfoTracker::onReceivedFirebaseToken(toStdString(env, token));
}

JNIEXPORT void JNICALL Java_com_vorqane_mellix_Mellix_trackFirebaseAnalyticsId(JNIEnv*, jclass) {
  // No id comes with this call; it only tells the tracker that one has been fetched.
  zorva::UserInfoTracker::OnFirebaseAnalyticsIdFetched();
}

JNIEXPORT jstring JNICALL Java_com_vorqane_mellix_Mellix_getAdjustEventToken(JNIEnv* env, jclass, jstring event) {
  // Held in a local so that the pointer from c_str() stays valid through the lookup and the making
  // of the Java string.
  const std::string name = toStdString(env, event);
  const char* token = getAdjustKey(name.c_str());
  // An event without a key gives Java a null rather than "", so the caller can tell the two apart.
  return token ? newJavaString(env, token) : nullJavaString();
}

JNIEXPORT jint JNICALL Java_com_vorqane_mellix_Mellix_getUserId(JNIEnv*, jclass) {
  const AccountInfo* info = AccountStore::shared()->getAccountInfo();
  // 0 stands for no account information, so Java gets a number even before there is an account.
  return info ? info->id : 0;
}

JNIEXPORT void JNICALL Java_com_vorqane_mellix_Mellix_openUrl(JNIEnv* env, jclass, jstring url) {
  // The store-link opener and the redeem handler are given to DeeplinkHelper by
  // installGameHooks(), so links that need them depend on the launch having run first.
  DeeplinkHelper::open(toStdString(env, url));
}

JNIEXPORT void JNICALL Java_com_vorqane_mellix_Mellix_onFacebookSignInRsp(JNIEnv* env, jclass, jstring uid,
                                                                         jstring accessToken, jstring name,
                                                                         jstring avatar) {
  // No status comes with the answer. Missing texts have become "" by now, so the store has just
  // these four strings to judge the sign-in by.
  AccountStore::shared()->onFacebookRsp(toStdString(env, uid), toStdString(env, accessToken),
                                        toStdString(env, name), toStdString(env, avatar));
}

JNIEXPORT void JNICALL Java_com_vorqane_mellix_Mellix_onGoogleSignInRsp(JNIEnv* env, jclass, jstring uid,
                                                                       jstring idToken, jstring name,
                                                                       jstring avatar) {
  // The second text is an id token here and an access token in the Facebook answer, so the two
  // exports are not interchangeable although their signatures match.
  AccountStore::shared()->onGoogleRsp(toStdString(env, uid), toStdString(env, idToken), toStdString(env, name),
                                      toStdString(env, avatar));
}

JNIEXPORT void JNICALL Java_com_vorqane_mellix_Mellix_onImagePicked(JNIEnv* env, jclass, jstring path,
                                                                   jint status) {
  // The result lives on this stack frame and listeners get its address, so a listener must copy
  // what it wants to keep before this function returns.
  ImagePickResult result{toStdString(env, path), status};
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustom(kImagePickerEvent, &result);
}

JNIEXPORT void JNICALL Java_com_vorqane_mellix_Mellix_onImageSaved(JNIEnv*, jclass, jint status) {
  // Listeners get an untyped pointer and must read it as an int32_t; like the picked image, the
  // value is gone once this call returns.
  int32_t value = status;
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustom(kImageSaveEvent, &value);
}

JNIEXPORT void JNICALL Java_com_vorqane_mellix_Mellix_reportKDEventWithParams(JNIEnv* env, jclass, jstring name,
                                                                             jstring params) {
  // The parameters go on as the text Java sent; nothing is parsed here. A null becomes "" and
  // still takes this two-argument call.
  zorva::KDStats::onEvent(toStdString(env, name), toStdString(env, params));
}

JNIEXPORT void JNICALL Java_com_vorqane_mellix_Mellix_reportKDEvent(JNIEnv* env, jclass, jstring name) {
  // Calls KDStats directly instead of going through Stats, so it does not depend on the event
  // service that installGameHooks() sets.
  zorva::KDStats::onEvent(toStdString(env, name));
}

JNIEXPORT jstring JNICALL Java_com_vorqane_mellix_Mellix_getPrivacyUrl(JNIEnv* env, jclass) {
  // kPrivacyUrl is a function despite its constant-like name, so the address is fetched at each
  // call and not when the library loads.
  return newJavaString(env, zorva::kPrivacyUrl());
}

}  // extern "C"
