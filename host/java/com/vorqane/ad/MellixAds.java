package com.vorqane.ad;

import org.engine.test.JvmHooks;

/**
 * The app's advertising class in a desktop form: every static method the native library calls,
 * with the same names and signatures. Answers come from system properties ("mellixads.<name>");
 * calls that would start an ad flow only record themselves. No video ever plays here.
 */
public final class MellixAds {
  private MellixAds() {}

  private static String property(String name, String fallback) {
    return System.getProperty("mellixads." + name, fallback);
  }

  public static boolean isAdReady(int unit) {
    JvmHooks.enter("isAdReady", unit);
    return Boolean.parseBoolean(property("ready." + unit, "false"));
  }

  public static void showAd(int unit, String placement) {
    JvmHooks.enter("showAd", unit, placement);
  }

  public static boolean isSubjectToGDPR() {
    JvmHooks.enter("isSubjectToGDPR");
    return Boolean.parseBoolean(property("subjectToGdpr", "false"));
  }

  public static void showGdprDialog(boolean flag) {
    JvmHooks.enter("showGdprDialog", flag);
  }

  public static void enableShowGdpr() {
    JvmHooks.enter("enableShowGdpr");
  }

  public static void showBannerAd() {
    JvmHooks.enter("showBannerAd");
  }

  public static void hideBannerAd() {
    JvmHooks.enter("hideBannerAd");
  }

  public static int getBannerHeight() {
    JvmHooks.enter("getBannerHeight");
    return Integer.parseInt(property("bannerHeight", "0"));
  }

  public static void setGameLevel(int level) {
    JvmHooks.enter("setGameLevel", level);
  }

  public static double getAdLTV() {
    JvmHooks.enter("getAdLTV");
    return Double.parseDouble(property("ltv", "0"));
  }

  public static int getAdTop30Count() {
    JvmHooks.enter("getAdTop30Count");
    return Integer.parseInt(property("top30Count", "0"));
  }

  public static void showAdDebugUI() {
    JvmHooks.enter("showAdDebugUI");
  }

  // The native methods the game's shared library exports for this class. Package-private, so
  // the list of public methods stays the list of what the native side calls.
  static native boolean isAdEnabled();
  static native int canShowOpenAd();
  static native int getInstalledDays();
}
