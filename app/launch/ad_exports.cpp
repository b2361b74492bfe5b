// The native methods of the app's advertising classes. The callbacks carry no unit: the ad
// manager knows which request they belong to, and ignores those no request waits for. Each
// export reaches the manager (made on first use) and forwards; nothing else happens here.
#include "app/launch/ad_exports.h"

#include "game/social/ad_manager.h"

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vorqane_ad_AdProvider_isRewardAd(JNIEnv*, jclass, jint unit) {
  return unit >= kFirstRewardedUnit ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdStarted(JNIEnv*, jclass) {
  AdManager::shared()->onRewardAdStarted();
}

JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdShowing(JNIEnv*, jclass) {
  AdManager::shared()->onRewardAdShowing();
}

JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(JNIEnv*, jclass) {
  AdManager::shared()->onRewardAdCompleted();
}

JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdClosed(JNIEnv*, jclass) {
  AdManager::shared()->onRewardAdClosed();
}

JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdFailed(JNIEnv*, jclass) {
  AdManager::shared()->onRewardAdFailed();
}

JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onInterstitialShowing(JNIEnv*, jclass) {
  AdManager::shared()->onInterstitialShowing();
}

JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onInterstitialClosed(JNIEnv*, jclass) {
  AdManager::shared()->onInterstitialClosed();
}

JNIEXPORT void JNICALL Java_com_vorqane_ad_OpenAd_onOpenAdClosed(JNIEnv*, jclass) {
  AdManager::shared()->onOpenAdClosed();
}

JNIEXPORT jboolean JNICALL Java_com_vorqane_ad_MellixAds_isAdEnabled(JNIEnv*, jclass) {
  return AdManager::shared()->isEnabled() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vorqane_ad_MellixAds_canShowOpenAd(JNIEnv*, jclass) {
  return AdManager::shared()->canShowOpenAd();
}

JNIEXPORT jint JNICALL Java_com_vorqane_ad_MellixAds_getInstalledDays(JNIEnv*, jclass) {
  return AdManager::shared()->getInstalledDays();
}

}  // extern "C"
