#pragma once
// The native methods of the app's advertising classes ("com/vorqane/ad/AdProvider", "OpenAd"
// and "MellixAds"), declared for the desktop's Java side and the tests, which call them as the
// Java side does: on the GL thread.
#include <jni.h>

extern "C" {
JNIEXPORT jboolean JNICALL Java_com_vorqane_ad_AdProvider_isRewardAd(JNIEnv*, jclass, jint unit);
JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdStarted(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdShowing(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdClosed(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onRewardAdFailed(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onInterstitialShowing(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vorqane_ad_AdProvider_onInterstitialClosed(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_vorqane_ad_OpenAd_onOpenAdClosed(JNIEnv*, jclass);
JNIEXPORT jboolean JNICALL Java_com_vorqane_ad_MellixAds_isAdEnabled(JNIEnv*, jclass);
JNIEXPORT jint JNICALL Java_com_vorqane_ad_MellixAds_canShowOpenAd(JNIEnv*, jclass);
JNIEXPORT jint JNICALL Java_com_vorqane_ad_MellixAds_getInstalledDays(JNIEnv*, jclass);
}
