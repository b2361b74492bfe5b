/*
 * Hands calls from C++ to static Java methods and brings their answers back as C++ values. A
 * typical function is one line: Helper::callStatic gets a class, a method name and the arguments,
 * and the JNI signature follows from the C++ types, so changing a type here changes which Java
 * method is looked up. readZipEntry takes the same steps by hand, and a group of consent and setup
 * functions does without Java. The cached insets and the view scale source last for the process;
 * getDisplayCutout and getBannerHeight divide Java's pixels by that scale, so the source must be
 * set before they give scaled results.
 */
#include "platform/mellix/mellix.h"

#include <jni.h>

#include <array>
#include <cmath>
#include <optional>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"

namespace mellix {

namespace {

namespace jni = engine::jni;
using jni::Helper;
using engine::Data;

constexpr const char* kCls = kJavaClass;

// Compact JSON: no indentation or spaces, non-ASCII text left as UTF-8, invalid UTF-8 replaced
// rather than thrown on.
std::string compactJson(const nlohmann::json& value) {
  // Object keys come out sorted, not in the order written: name "x" followed by level 3 gives
  // {"level":3,"name":"x"}. A null value gives the four letters null, which onAdjustEvent avoids
  // by testing for null first.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Calling an empty std::function throws, hence the test. The callback has already finished when
// the request function returns, so a caller must have its state ready before asking.
void runNow(const std::function<void()>& done) {
  if (done) done();
}

// --- Display cutout

using Insets = std::array<int32_t, 4>;

std::optional<Insets> fetchSafeInsets() {
  const std::vector<int32_t> values = Helper::callStatic<std::vector<int32_t>>(jni::kEngineHelperClass, "getSafeInsets");
  // One to three values cannot be matched to the four sides, so they count as no insets at all.
  // Values past the fourth are ignored.
  if (values.size() < 4) {
    // An empty list is the zero value of a failed call, so it passes quietly here; only a list
    // that is too short gets this message.
    if (!values.empty())
      engine::log("mellix: getSafeInsets gave %zu values, expected 4; no cutout", values.size());
    return std::nullopt;
  }
  return Insets{values[0], values[1], values[2], values[3]};
}

// Asked on first use and kept for the process, even when the answer was nothing.
const std::optional<Insets>& safeInsets() {
  // Pixels that change later in the process are not picked up. getDisplayCutout reads anew only
  // the scale it divides them by.
  static const std::optional<Insets> insets = fetchSafeInsets();
  return insets;
}

// The one holder of the scale callback, empty until setViewScaleSource assigns through the
// returned reference. Being a local static, it is built on first use, so setting it does not
// depend on the order in which other globals are initialised.
ViewScaleSource& viewScaleSource() {
  static ViewScaleSource source;
  return source;
}

// A scale that cannot divide (no view yet, zero, not a number) counts as 1.
float usableScale(float scale) { return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f; }

}  // namespace

// --- Device and app information

std::string getNetworkStatus() { return Helper::callStatic<std::string>(kCls, "getNetworkStatus"); }
// Nothing is cached on this side: each call to one of these getters goes to Java again, so a
// caller that needs a value often should keep it.
std::string getPackage() { return Helper::callStatic<std::string>(kCls, "getPackage"); }
std::string getModel() { return Helper::callStatic<std::string>(kCls, "getModel"); }
std::string getOsVersion() { return Helper::callStatic<std::string>(kCls, "getOsVersion"); }
std::string getVersion() { return Helper::callStatic<std::string>(kCls, "getVersion"); }
std::string getBuild() { return Helper::callStatic<std::string>(kCls, "getBuild"); }
std::string getCountry() { return Helper::callStatic<std::string>(kCls, "getCountry"); }
std::string getFirebaseAnalyticsID() { return Helper::callStatic<std::string>(kCls, "getFirebaseAnalyticsID"); }
std::string getTimeZone() { return Helper::callStatic<std::string>(kCls, "getTimeZone"); }
std::string getAdjustId() { return Helper::callStatic<std::string>(kCls, "getAdjustId"); }
std::string getGoogleAdId() { return Helper::callStatic<std::string>(kCls, "getGoogleAdId"); }
std::string getChannel() { return Helper::callStatic<std::string>(kCls, "getChannel"); }
float getScaledTouchSlop() { return Helper::callStatic<float>(kCls, "getScaledTouchSlop"); }
int getLongPressTimeOut() { return Helper::callStatic<int>(kCls, "getLongPressTimeOut"); }
// The int64_t result is part of the lookup: it asks for a Java method returning long. Narrowing it
// to int would ask for a different signature and give 0 if Java has no such method.
int64_t getFreeDiskSpaceInBytes() { return Helper::callStatic<int64_t>(kCls, "getFreeDiskSpaceInBytes"); }
bool isAppInstalled(const std::string& packageName) { return Helper::callStatic<bool>(kCls, "isAppInstalled", packageName); }

// --- Remote configuration

int getIntConfig(const std::string& key) { return Helper::callStatic<int>(kCls, "getIntConfig", key); }
std::string getStringConfig(const std::string& key) { return Helper::callStatic<std::string>(kCls, "getStringConfig", key); }

// --- Links, store and system pages

void openLink(const std::string& url) { Helper::callStatic<void>(kCls, "openLink", url); }
void openMarket() { openLink("market://details?id=" + getPackage()); }
void openSetting() { Helper::callStatic<void>(kCls, "openSetting"); }
void rateInApp() { Helper::callStatic<void>(kCls, "rateInApp"); }
void rateApp() { Helper::callStatic<void>(kCls, "rateApp"); }
void openFbPage(const std::string& pageId, const std::string& pageName) {
  Helper::callStatic<void>(kCls, "openFbPage", pageId, pageName);
}
void openFbGroup(const std::string& a, const std::string& b) { Helper::callStatic<void>(kCls, "openFbGroup", a, b); }
void openInstagram(const std::string& a) { Helper::callStatic<void>(kCls, "openInstagram", a); }
void share(kSocialPlatform platform, const std::string& a, const std::string& b, const std::string& c,
           const std::string& d) {
  // The enum crosses as a plain 32-bit number, so kGoogle arrives as 51. Renumbering the enum
  // would change what Java receives.
  Helper::callStatic<void>(kCls, "share", static_cast<int32_t>(platform), a, b, c, d);
}

// --- Device feedback, images and files

void vibrate() { Helper::callStatic<void>(kCls, "vibrate"); }
void vibrateOneShot(int64_t milliseconds, int amplitude) {
  Helper::callStatic<void>(kCls, "vibrateOneShot", milliseconds, amplitude);
}
void performHapticFeedback() { Helper::callStatic<void>(kCls, "performHapticFeedback"); }
void pickImage() { Helper::callStatic<void>(kCls, "pickImage"); }
void saveImageToGallery(const std::string& a, const std::string& b, const std::string& c) {
  Helper::callStatic<void>(kCls, "saveImageToGallery", a, b, c);
}
bool copyAssetToCache(const std::string& a, const std::string& b) {
  return Helper::callStatic<bool>(kCls, "copyAssetToCache", a, b);
}

// The one call made through the JNI interface directly: the entry's bytes are copied out of the
// Java array before it is released.
Data readZipEntry(const std::string& zip, const std::string& entry) {
  constexpr const char* kMethod = "readZipEntry";
  // Written by hand because this call does not go through callStatic: two strings in, a byte array
  // out. It must change together with the arguments and the cast below.
  constexpr const char* kSignature = "(Ljava/lang/String;Ljava/lang/String;)[B";
  JNIEnv* env = Helper::getEnv();
  if (!env) {
    engine::log("JNI: no Java environment for %s.%s %s", kCls, kMethod, kSignature);
    return {};
  }
  jclass cls = env->FindClass(kCls);
  // A failed FindClass leaves a Java exception pending. It has to be cleared before other JNI
  // calls are made, or it would surface later in unrelated code.
  if (env->ExceptionCheck() || !cls) {
    env->ExceptionClear();
    if (cls) env->DeleteLocalRef(cls);
    engine::log("JNI: class %s not found (static method %s %s)", kCls, kMethod, kSignature);
    return {};
  }
  jmethodID method = env->GetStaticMethodID(cls, kMethod, kSignature);
  if (env->ExceptionCheck() || !method) {
    env->ExceptionClear();
    env->DeleteLocalRef(cls);
    engine::log("JNI: static method %s.%s %s not found", kCls, kMethod, kSignature);
    return {};
  }

  // Stays empty on each path below that fails, so all of them can share the one release sequence
  // at the end.
  Data out;
  jstring jzip = jni::newJavaString(env, zip);
  // The entry name is converted only once the zip name exists. If either string is null, the Java
  // call is skipped and the result is empty.
  jstring jentry = jzip ? jni::newJavaString(env, entry) : nullptr;
  if (jzip && jentry) {
    jvalue args[2];
    args[0].l = jzip;
    args[1].l = jentry;
    jobject bytes = env->CallStaticObjectMethodA(cls, method, args);
    // The exception is tested before the result is looked at, because a returned reference means
    // nothing while one is pending. A null answer without an exception is not logged and simply
    // gives no data.
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      engine::log("JNI: Java exception in %s.%s %s (call), cleared", kCls, kMethod, kSignature);
    } else if (bytes) {
      out = jni::byteArrayToData(env, static_cast<jbyteArray>(bytes));
    }
    if (bytes) env->DeleteLocalRef(bytes);
  }
  // Local references are otherwise freed only when control returns to Java, so repeated reads
  // within one native call would fill the local reference table.
  if (jentry) env->DeleteLocalRef(jentry);
  if (jzip) env->DeleteLocalRef(jzip);
  env->DeleteLocalRef(cls);
  return out;
}

// --- Analytics and attribution

void onFirebaseEvent(const std::string& name) { Helper::callStatic<void>(kCls, "onFirebaseEvent", name); }
void onFirebaseEvent(const std::string& name, const nlohmann::json& params) {
  Helper::callStatic<void>(kCls, "onFirebaseEvent", name, compactJson(params));
}
void setFirebaseUserProperty(const std::string& name, const std::string& value) {
  Helper::callStatic<void>(kCls, "setFirebaseUserProperty", name, value);
}
void onAdjustEvent(const std::string& token, const nlohmann::json& params) {
  // Null parameters become an empty string. An empty object is not null and still goes over as {}.
  Helper::callStatic<void>(kCls, "onAdjustEvent", token, params.is_null() ? std::string() : compactJson(params));
}
void onThinkingEvent(const std::string& name) { Helper::callStatic<void>(kCls, "onThinkingEvent", name); }
void onThinkingEvent(const std::string& name, const nlohmann::json& params) {
  Helper::callStatic<void>(kCls, "onThinkingEvent", name, compactJson(params));
}
// The value's type picks the Java overload: an int looks up (Ljava/lang/String;I)V, while the text
// version looks up two strings. Java needs both methods.
void setThinkingUserProperty(const std::string& name, int value) {
  Helper::callStatic<void>(kCls, "setThinkingUserProperty", name, value);
}
void setThinkingUserProperty(const std::string& name, const std::string& value) {
  Helper::callStatic<void>(kCls, "setThinkingUserProperty", name, value);
}
void showFirebaseInstallationToken() { Helper::callStatic<void>(kCls, "showFirebaseInstallationToken"); }

// --- Social sign-in

bool isSignInSupported(kSocialPlatform platform) { return platform == kFacebook; }

// Does not consult isSignInSupported, so kGoogle still reaches Java although that function answers
// false for it. kApple matches neither branch.
void signIn(kSocialPlatform platform) {
  if (platform == kGoogle) Helper::callStatic<void>(kCls, "signInGoogle");
  else if (platform == kFacebook) Helper::callStatic<void>(kCls, "signInFacebook");
}

void signOut(kSocialPlatform platform) {
  if (platform == kGoogle) Helper::callStatic<void>(kCls, "signOutGoogle");
  else if (platform == kFacebook) Helper::callStatic<void>(kCls, "signOutFacebook");
}

// --- Permissions, tracking consent and notifications

void requestAndroidNotificationPermission() { Helper::callStatic<void>(kCls, "requestNotificationPermission"); }
void requestAdTrackingAuthorization(const std::function<void()>& done) { runNow(done); }
void requestAttAuthorization(const std::function<void()>& done) { runNow(done); }
void requestNotificationAuthorization(const std::function<void()>& done) { runNow(done); }
bool isNotificationRejected() { return false; }
bool isAttRequired() { return false; }
bool isAdTrackingDenied() { return false; }
bool isAdTrackingGlobalDenied() { return false; }
bool shouldRequestAdTrackingAuthorization() { return false; }
void openAppTrackingSettings() {}
void openGlobalAdTracking() {}
void initializeAd() {}
void requestAdTrackingLater() {}
void setDarkMode(bool) {}
// The delay is passed on in seconds without conversion, so 3600 reaches Java as 3600.
void scheduleNotification(int id, int delaySeconds, const std::string& title, const std::string& text, bool flag) {
  Helper::callStatic<void>(kCls, "scheduleNotification", id, delaySeconds, title, text, flag);
}
void cancelNotification(int id) { Helper::callStatic<void>(kCls, "cancelNotification", id); }

// --- Display cutout

std::vector<float> getDisplayCutout() {
  // Starts as four zeros so that callers can index all four sides even when there are no insets.
  std::vector<float> cutout(4, 0.0f);
  const std::optional<Insets>& insets = safeInsets();
  if (!insets) return cutout;
  float sx = 1.0f, sy = 1.0f;
  // An empty source tests false and leaves both scales at 1. Otherwise it is asked on each call,
  // so a resized view takes effect at once.
  if (const ViewScaleSource& source = viewScaleSource()) std::tie(sx, sy) = source();
  sx = usableScale(sx);
  sy = usableScale(sy);
  const Insets& px = *insets;  // bottom, left, right, top
  // Bottom and top are divided by the vertical scale, left and right by the horizontal one. Pixels
  // 48, 0, 0, 96 with sx 2 and sy 1.5 give 32, 0, 0, 64.
  cutout[0] = static_cast<float>(px[0]) / sy;
  cutout[1] = static_cast<float>(px[1]) / sx;
  cutout[2] = static_cast<float>(px[2]) / sx;
  cutout[3] = static_cast<float>(px[3]) / sy;
  return cutout;
}

// Replaces the earlier source; an empty function brings the scale back to 1. The source is called
// long after this returns, so whatever it captures must stay alive until it is replaced.
void setViewScaleSource(ViewScaleSource source) { viewScaleSource() = std::move(source); }

// --- The advertising class

bool isAdReady(int unit) { return Helper::callStatic<bool>(kAdsJavaClass, "isAdReady", static_cast<int32_t>(unit)); }
void showAd(int unit, const std::string& placement) {
  Helper::callStatic<void>(kAdsJavaClass, "showAd", static_cast<int32_t>(unit), placement);
}
bool isSubjectToGDPR() { return Helper::callStatic<bool>(kAdsJavaClass, "isSubjectToGDPR"); }
void showGdprDialog(bool flag) { Helper::callStatic<void>(kAdsJavaClass, "showGdprDialog", flag); }
void enableShowGdpr() { Helper::callStatic<void>(kAdsJavaClass, "enableShowGdpr"); }
// The Java names differ from the C++ ones here: showBannerAd and hideBannerAd. A mismatch still
// compiles and shows only as a logged call that does nothing.
void showBanner() { Helper::callStatic<void>(kAdsJavaClass, "showBannerAd"); }
void hideBanner() { Helper::callStatic<void>(kAdsJavaClass, "hideBannerAd"); }
float getBannerHeight() {
  const int32_t pixels = Helper::callStatic<int32_t>(kAdsJavaClass, "getBannerHeight");
  float sy = 1.0f;
  // Only the vertical scale matters for a height: 150 pixels at a scale of 2.5 give 60. The pixels
  // are asked for on each call, unlike the cutout's.
  if (const ViewScaleSource& source = viewScaleSource()) sy = source().second;
  return static_cast<float>(pixels) / usableScale(sy);
}
void setGameLevelForAd(int level) { Helper::callStatic<void>(kAdsJavaClass, "setGameLevel", static_cast<int32_t>(level)); }
double getAdLTV() { return Helper::callStatic<double>(kAdsJavaClass, "getAdLTV"); }
int getAdTop30Count() { return Helper::callStatic<int32_t>(kAdsJavaClass, "getAdTop30Count"); }
void showAdDebugUI() { Helper::callStatic<void>(kAdsJavaClass, "showAdDebugUI"); }
void grantGdprConsent() {}
void revokeGdprConsent() {}

}  // namespace mellix
