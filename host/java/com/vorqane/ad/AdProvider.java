package com.vorqane.ad;

/** The ad layer's reports to the game: the native methods the game's shared library exports. */
final class AdProvider {
  private AdProvider() {}

  static native boolean isRewardAd(int unit);
  static native void onRewardAdStarted();
  static native void onRewardAdShowing();
  static native void onRewardAdCompleted();
  static native void onRewardAdClosed();
  static native void onRewardAdFailed();
  static native void onInterstitialShowing();
  static native void onInterstitialClosed();
}
