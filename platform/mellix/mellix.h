#pragma once
// The static bridge to the app's Java side.
//
// Every function here that reaches Java calls one static method of the class
// "com/vorqane/mellix/Mellix" (or, for the display cutout, of the engine's own helper class) by
// a fixed name and JNI signature; together they are the contract a Java side built for this
// library implements. A Java side that lacks a class or method is not an error: the call is
// logged and answers the zero value of its result (false, 0, empty text, no data), and callers
// are written for that (an empty text omits a header, 0 switches a remote feature off). A Java
// exception is cleared and gives the zero value as well.
//
// All of it is called on the engine's GL thread; each call takes that thread's JNI environment
// from engine::jni::Helper.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/data.h"

namespace mellix {

// The app's main Java class.
inline constexpr const char* kJavaClass = "com/vorqane/mellix/Mellix";

// Social sign-in platforms, by the numbers the account store keeps.
enum kSocialPlatform : int { kFacebook = 1, kApple = 50, kGoogle = 51 };

// --- Device and app information
std::string getNetworkStatus();  // exactly "offline" means no connection
std::string getPackage();
std::string getModel();
std::string getOsVersion();  // decimal text
std::string getVersion();    // the app's version name
std::string getBuild();      // the app's build number
std::string getCountry();
std::string getFirebaseAnalyticsID();
std::string getTimeZone();
std::string getAdjustId();
std::string getGoogleAdId();
std::string getChannel();
float getScaledTouchSlop();
int getLongPressTimeOut();
int64_t getFreeDiskSpaceInBytes();
bool isAppInstalled(const std::string& packageName);

// --- Remote configuration; callers treat 0 and "" as off.
int getIntConfig(const std::string& key);
std::string getStringConfig(const std::string& key);

// --- Links, store and system pages
void openLink(const std::string& url);
void openMarket();  // the app's own store page: "market://details?id=" + getPackage()
void openSetting();  // the app's page in the system settings
void rateInApp();
void rateApp();
void openFbPage(const std::string& pageId, const std::string& pageName);
void openFbGroup(const std::string& a, const std::string& b);
void openInstagram(const std::string& a);
void share(kSocialPlatform platform, const std::string& a, const std::string& b, const std::string& c,
           const std::string& d);

// --- Device feedback, images and files
void vibrate();
void vibrateOneShot(int64_t milliseconds, int amplitude);
void performHapticFeedback();
void pickImage();  // the answer arrives later through the exported onImagePicked
void saveImageToGallery(const std::string& a, const std::string& b, const std::string& c);
bool copyAssetToCache(const std::string& a, const std::string& b);
// Bytes of one entry of a zip file packed in the app package; no data when the Java side lacks
// the method, answers null or cannot find the entry.
engine::Data readZipEntry(const std::string& zip, const std::string& entry);

// --- Analytics and attribution. Parameters travel as compact JSON text (no spaces, UTF-8 left
// unescaped).
void onFirebaseEvent(const std::string& name);
void onFirebaseEvent(const std::string& name, const nlohmann::json& params);
void setFirebaseUserProperty(const std::string& name, const std::string& value);

void onAdjustEvent(const std::string& token, const nlohmann::json& params);  // null params pass ""
void onThinkingEvent(const std::string& name);
void onThinkingEvent(const std::string& name, const nlohmann::json& params);
void setThinkingUserProperty(const std::string& name, int value);
void setThinkingUserProperty(const std::string& name, const std::string& value);
void showFirebaseInstallationToken();

// --- Social sign-in: Google (51) and Facebook (1) reach Java; any other platform does nothing.
// The answers arrive through the exported onGoogleSignInRsp / onFacebookSignInRsp.
bool isSignInSupported(kSocialPlatform platform);  // true for Facebook only
void signIn(kSocialPlatform platform);
void signOut(kSocialPlatform platform);

// --- Permissions, tracking consent and notifications
void requestAndroidNotificationPermission();
// Each of these runs `done` at once on the calling thread, when it is set.
void requestAdTrackingAuthorization(const std::function<void()>& done);
void requestAttAuthorization(const std::function<void()>& done);
void requestNotificationAuthorization(const std::function<void()>& done);
// Answered here without Java: there is no tracking prompt on this platform.
bool isNotificationRejected();
bool isAttRequired();
bool isAdTrackingDenied();
bool isAdTrackingGlobalDenied();
bool shouldRequestAdTrackingAuthorization();
void openAppTrackingSettings();
void openGlobalAdTracking();
void initializeAd();
void requestAdTrackingLater();
void setDarkMode(bool on);
void scheduleNotification(int id, int delaySeconds, const std::string& title, const std::string& text, bool flag);
void cancelNotification(int id);

// --- The advertising class "com/vorqane/ad/MellixAds": ads by unit, the banner, the consent
// dialog, the level count and the revenue figures. Only rewarded units reach showAd; their
// outcome comes back through the exported callbacks of the class AdProvider.
inline constexpr const char* kAdsJavaClass = "com/vorqane/ad/MellixAds";

bool isAdReady(int unit);
void showAd(int unit, const std::string& placement);
bool isSubjectToGDPR();
void showGdprDialog(bool flag);
void enableShowGdpr();  // the Java side may show its consent prompt from now on
void showBanner();
void hideBanner();
// The banner's height in design units: its pixels divided by the GL view's vertical scale.
float getBannerHeight();
// The player's total of finished levels, after every finished level.
void setGameLevelForAd(int level);
double getAdLTV();
int getAdTop30Count();
void showAdDebugUI();
// No Java call: consent is the Java side's own matter.
void grantGdprConsent();
void revokeGdprConsent();

// --- Display cutout
// The four display-cutout insets (bottom, left, right, top) in design units. The engine helper's
// getSafeInsets is asked once per process; its pixels are divided by the GL view's scale at each
// call. Four zeros when the Java side has no insets.
std::vector<float> getDisplayCutout();

// The GL view's current horizontal and vertical scale, which getDisplayCutout divides by. The
// application points this at its GL view when it makes one; until then the scale is 1.
using ViewScaleSource = std::function<std::pair<float, float>()>;
void setViewScaleSource(ViewScaleSource source);

}  // namespace mellix
