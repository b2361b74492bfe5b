package com.vorqane.ad;

/**
 * The JVM suite's way into the native methods of the advertising classes, called from Java code
 * with the signatures the app declares (the library is loaded by com.vorqane.mellix.NativeCalls).
 */
public final class AdNativeCalls {
  private AdNativeCalls() {}

  /** The answers of the native methods that answer, one "name value" a line. */
  public static String answers() {
    return String.join("\n",
        "isRewardAd(5) " + AdProvider.isRewardAd(5),
        "isRewardAd(6) " + AdProvider.isRewardAd(6),
        "isAdEnabled " + MellixAds.isAdEnabled(),
        "canShowOpenAd " + MellixAds.canShowOpenAd(),
        "getInstalledDays " + MellixAds.getInstalledDays());
  }

  /**
   * A rewarded video's reports, then every report again with no video asked for, as a confused
   * ad layer might send them; answers how many calls returned normally.
   */
  public static int sendReports() {
    AdProvider.onRewardAdStarted();
    AdProvider.onRewardAdShowing();
    AdProvider.onRewardAdCompleted();
    AdProvider.onRewardAdClosed();
    AdProvider.onRewardAdFailed();
    AdProvider.onRewardAdClosed();
    AdProvider.onInterstitialShowing();
    AdProvider.onInterstitialClosed();
    OpenAd.onOpenAdClosed();
    return 9;
  }
}
