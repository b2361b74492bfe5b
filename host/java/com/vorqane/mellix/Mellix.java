package com.vorqane.mellix;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.TimeZone;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import org.engine.test.JvmHooks;

/**
 * The app's main Java class in a desktop form: every static method the native library calls,
 * with the same names and signatures. Device texts and remote configuration come from system
 * properties ("mellix.<name>", "mellix.config.<key>"); calls that would start a platform flow
 * only record themselves.
 */
public final class Mellix {
  private Mellix() {}

  private static String property(String name, String fallback) {
    return System.getProperty("mellix." + name, fallback);
  }

  // Device and app information.
  public static String getNetworkStatus() {
    JvmHooks.enter("getNetworkStatus");
    return property("networkStatus", "wifi");
  }

  public static String getPackage() {
    JvmHooks.enter("getPackage");
    return property("package", "com.vorqane.mellix");
  }

  public static String getModel() {
    JvmHooks.enter("getModel");
    return property("model", "Desktop");
  }

  public static String getOsVersion() {
    JvmHooks.enter("getOsVersion");
    return property("osVersion", "34");
  }

  public static String getVersion() {
    JvmHooks.enter("getVersion");
    return property("version", "1.0.0");
  }

  public static String getBuild() {
    JvmHooks.enter("getBuild");
    return property("build", "1");
  }

  public static String getCountry() {
    JvmHooks.enter("getCountry");
    return property("country", "US");
  }

  public static String getFirebaseAnalyticsID() {
    JvmHooks.enter("getFirebaseAnalyticsID");
    return property("firebaseAnalyticsId", "");
  }

  public static String getTimeZone() {
    JvmHooks.enter("getTimeZone");
    return property("timeZone", TimeZone.getDefault().getID());
  }

  public static String getAdjustId() {
    JvmHooks.enter("getAdjustId");
    return property("adjustId", "");
  }

  public static String getGoogleAdId() {
    JvmHooks.enter("getGoogleAdId");
    return property("googleAdId", "");
  }

  public static String getChannel() {
    JvmHooks.enter("getChannel");
    return property("channel", "desktop");
  }

  public static float getScaledTouchSlop() {
    JvmHooks.enter("getScaledTouchSlop");
    return 8.0f;
  }

  public static int getLongPressTimeOut() {
    JvmHooks.enter("getLongPressTimeOut");
    return 400;
  }

  public static long getFreeDiskSpaceInBytes() {
    JvmHooks.enter("getFreeDiskSpaceInBytes");
    return Paths.get(System.getProperty("java.io.tmpdir")).toFile().getUsableSpace();
  }

  public static boolean isAppInstalled(String packageName) {
    JvmHooks.enter("isAppInstalled", packageName);
    return packageName != null && packageName.equals(property("package", "com.vorqane.mellix"));
  }

  // Remote configuration: 0 and "" when a key is not set.
  public static int getIntConfig(String key) {
    JvmHooks.enter("getIntConfig", key);
    try {
      return Integer.parseInt(property("config." + key, "0").trim());
    } catch (NumberFormatException e) {
      return 0;
    }
  }

  public static String getStringConfig(String key) {
    JvmHooks.enter("getStringConfig", key);
    return property("config." + key, "");
  }

  // Links, store and system pages.
  public static void openLink(String url) {
    JvmHooks.enter("openLink", url);
  }

  public static void openSetting() {
    JvmHooks.enter("openSetting");
  }

  public static void rateInApp() {
    JvmHooks.enter("rateInApp");
  }

  public static void rateApp() {
    JvmHooks.enter("rateApp");
  }

  public static void openFbPage(String pageId, String pageName) {
    JvmHooks.enter("openFbPage", pageId, pageName);
  }

  public static void openFbGroup(String a, String b) {
    JvmHooks.enter("openFbGroup", a, b);
  }

  public static void openInstagram(String a) {
    JvmHooks.enter("openInstagram", a);
  }

  public static void share(int platform, String a, String b, String c, String d) {
    JvmHooks.enter("share", platform, a, b, c, d);
  }

  // Device feedback, images and files.
  public static void vibrate() {
    JvmHooks.enter("vibrate");
  }

  public static void vibrateOneShot(long milliseconds, int amplitude) {
    JvmHooks.enter("vibrateOneShot", milliseconds, amplitude);
  }

  public static void performHapticFeedback() {
    JvmHooks.enter("performHapticFeedback");
  }

  public static void pickImage() {
    JvmHooks.enter("pickImage");
  }

  public static void saveImageToGallery(String a, String b, String c) {
    JvmHooks.enter("saveImageToGallery", a, b, c);
  }

  public static boolean copyAssetToCache(String a, String b) {
    JvmHooks.enter("copyAssetToCache", a, b);
    return false;
  }

  /**
   * One entry of a zip file in the app package, which on the desktop is the folder named by
   * "mellix.packageRoot"; null when there is no package, no such file or no such entry.
   */
  public static byte[] readZipEntry(String zip, String entry) {
    JvmHooks.enter("readZipEntry", zip, entry);
    String root = property("packageRoot", "");
    if (root.isEmpty() || zip == null || entry == null) return null;
    Path base = Paths.get(root).toAbsolutePath().normalize();
    Path path = base.resolve(zip).normalize();
    if (!path.startsWith(base)) return null;
    try (ZipFile file = new ZipFile(path.toFile())) {
      ZipEntry found = file.getEntry(entry);
      if (found == null) return null;
      try (InputStream in = file.getInputStream(found)) {
        return in.readAllBytes();
      }
    } catch (IOException e) {
      return null;
    }
  }

  // Analytics and attribution.
  public static void onFirebaseEvent(String name) {
    JvmHooks.enter("onFirebaseEvent", name);
  }

  public static void onFirebaseEvent(String name, String params) {
    JvmHooks.enter("onFirebaseEvent", name, params);
  }

  public static void setFirebaseUserProperty(String name, String value) {
    JvmHooks.enter("setFirebaseUserProperty", name, value);
  }

  public static void onAdjustEvent(String token, String params) {
    JvmHooks.enter("onAdjustEvent", token, params);
  }

  public static void onThinkingEvent(String name) {
    JvmHooks.enter("onThinkingEvent", name);
  }

  public static void onThinkingEvent(String name, String params) {
    JvmHooks.enter("onThinkingEvent", name, params);
  }

  public static void setThinkingUserProperty(String name, int value) {
    JvmHooks.enter("setThinkingUserProperty", name, value);
  }

  public static void setThinkingUserProperty(String name, String value) {
    JvmHooks.enter("setThinkingUserProperty", name, value);
  }

  public static void showFirebaseInstallationToken() {
    JvmHooks.enter("showFirebaseInstallationToken");
  }

  // Social sign-in.
  public static void signInGoogle() {
    JvmHooks.enter("signInGoogle");
  }

  public static void signInFacebook() {
    JvmHooks.enter("signInFacebook");
  }

  public static void signOutGoogle() {
    JvmHooks.enter("signOutGoogle");
  }

  public static void signOutFacebook() {
    JvmHooks.enter("signOutFacebook");
  }

  // Permissions and notifications.
  public static void requestNotificationPermission() {
    JvmHooks.enter("requestNotificationPermission");
  }

  public static void scheduleNotification(int id, int delaySeconds, String title, String text, boolean flag) {
    JvmHooks.enter("scheduleNotification", id, delaySeconds, title, text, flag);
  }

  public static void cancelNotification(int id) {
    JvmHooks.enter("cancelNotification", id);
  }

  // The native methods the game's shared library exports for this class. Package-private: only
  // the desktop's own callers reach them, and the list of public methods stays the list of
  // what the native side calls.
  static native boolean isMusicOn();
  static native String getUserToken();
  static native void trackFirebaseToken(String token);
  static native void trackFirebaseAnalyticsId();
  static native String getAdjustEventToken(String eventName);
  static native int getUserId();
  static native void openUrl(String url);
  static native void onFacebookSignInRsp(String userId, String accessToken, String name, String avatarUrl);
  static native void onGoogleSignInRsp(String userId, String idToken, String name, String avatarUrl);
  static native void onImagePicked(String path, int status);
  static native void onImageSaved(int status);
  static native void reportKDEventWithParams(String name, String params);
  static native void reportKDEvent(String name);
  static native String getPrivacyUrl();
}
