/*
 * Lists bridge calls as table rows, each joining a C++ call to the Java method it should reach,
 * the arguments Java should see and an answer for Java to give. bridgeCases builds the table, and
 * running a row's call yields a JValue that can be compared with the row's answer. zeroOf turns
 * that same answer into the result expected when the Java side fails, so one row serves both
 * situations. casesOf counts the rows of one class, for checks on how much of the table was
 * covered.
 */
#pragma once
// Every bridge call that reaches Java, with the class, method and exact signature it must use and
// the arguments the Java side must receive. Shared by the desktop and the JVM suites.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/java_registry.h"
#include "platform/mellix/mellix.h"

namespace mellix::test {

using engine::Data;
using engine::java::JValue;

// No row of the table uses this class, since the cutout's getSafeInsets call is not among the
// cases.
inline constexpr const char* kHelperClass = "org/engine/lib/EngineHelper";
// Four bytes in UTF-8, but a surrogate pair in a Java string and six bytes in JNI's modified
// UTF-8. Text holding it survives only if the bridge really converts between the encodings, which
// plain ASCII would not show. It is used in arguments (openLink, onFirebaseEvent) and in an answer
// (getModel).
inline const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, outside the Basic Multilingual Plane

// Filled by position in the table below, so the order of the fields is part of its use: a field
// inserted in the middle would shift the values of the rows.
struct BridgeCase {
  // The Java name, which can differ from the C++ one: signIn(kGoogle) is listed as signInGoogle,
  // and showBanner as showBannerAd.
  std::string method;
  // Needed besides the name because overloads share one: onFirebaseEvent appears with one string
  // and with two.
  std::string signature;
  std::vector<JValue> args;      // as the Java side receives them
  JValue answer;                 // a non-zero answer of the result type; monostate for void
  std::function<JValue()> call;  // the bridge call, its result as a JValue
  // Last and with a default, so that rows for the main class can leave it out; the advertising
  // rows name kAdsJavaClass.
  std::string cls = kJavaClass;
};

// Lets a function without a result fit the same field as one with a result. The empty JValue it
// returns equals the empty answer of a void row, so both kinds can be compared in the same way.
template <class F>
std::function<JValue()> voidCall(F f) {
  // The callable is captured by value, because the lambda passed in is a temporary that is gone
  // before the row is run.
  return [f] {
    f();
    return JValue{};
  };
}

// Builds a new table on each call, so a caller may change its copy freely. A row describes a
// single Java call, which is why openMarket, made of two, does not fit one.
inline std::vector<BridgeCase> bridgeCases() {
  using S = std::string;
  // The closing semicolon belongs to the type, so types are joined without a separator: "(" + str
  // + "I)V" gives (Ljava/lang/String;I)V.
  const S str = "Ljava/lang/String;";
  // The zero byte in fourth place shows whether the length is carried along: code that stopped at
  // it would return three bytes instead of five.
  const uint8_t zipBytes[] = {0x82, 0xA1, 'w', 0x00, 0xFF};
  // Several values are chosen to expose a wrong conversion. 1 << 33 and 1 << 40 have only zeros in
  // their low 32 bits, so a value cut to an int would arrive as 0. The level_end event is written
  // with name first but expected with level first, because the JSON object sorts its keys. The two
  // onAdjustEvent rows cover real parameters and null, which must arrive as empty text.
  std::vector<BridgeCase> c = {
      {"vibrate", "()V", {}, {}, voidCall([] { vibrate(); })},
      {"getNetworkStatus", "()" + str, {}, S("offline"), [] { return JValue{getNetworkStatus()}; }},
      {"rateInApp", "()V", {}, {}, voidCall([] { rateInApp(); })},
      {"openLink", "(" + str + ")V", {S("https://example.com/p?q=" + kEmoji)}, {},
       voidCall([] { openLink("https://example.com/p?q=" + kEmoji); })},
      {"getPackage", "()" + str, {}, S("com.vorqane.mellix"), [] { return JValue{getPackage()}; }},
      {"pickImage", "()V", {}, {}, voidCall([] { pickImage(); })},
      {"onFirebaseEvent", "(" + str + ")V", {S("level_start")}, {}, voidCall([] { onFirebaseEvent("level_start"); })},
      {"onFirebaseEvent", "(" + str + str + ")V", {S("level_end"), S("{\"level\":3,\"name\":\"caf\xC3\xA9 " + kEmoji + "\"}")},
       {}, voidCall([] { onFirebaseEvent("level_end", {{"name", "caf\xC3\xA9 " + kEmoji}, {"level", 3}}); })},
      {"setFirebaseUserProperty", "(" + str + str + ")V", {S("skin"), S("forest")}, {},
       voidCall([] { setFirebaseUserProperty("skin", "forest"); })},
      {"onAdjustEvent", "(" + str + str + ")V", {S("tok1"), S("{\"coins\":[1,2]}")}, {},
       voidCall([] { onAdjustEvent("tok1", {{"coins", {1, 2}}}); })},
      {"onAdjustEvent", "(" + str + str + ")V", {S("tok2"), S("")}, {}, voidCall([] { onAdjustEvent("tok2", nullptr); })},
      {"openSetting", "()V", {}, {}, voidCall([] { openSetting(); })},
      {"readZipEntry", "(" + str + str + ")[B", {S("data/pkg_1.bin"), S("p0")}, Data(zipBytes, sizeof zipBytes),
       [] { return JValue{readZipEntry("data/pkg_1.bin", "p0")}; }},
      {"signInGoogle", "()V", {}, {}, voidCall([] { signIn(kGoogle); })},
      {"signInFacebook", "()V", {}, {}, voidCall([] { signIn(kFacebook); })},
      {"signOutGoogle", "()V", {}, {}, voidCall([] { signOut(kGoogle); })},
      {"signOutFacebook", "()V", {}, {}, voidCall([] { signOut(kFacebook); })},
      {"getIntConfig", "(" + str + ")I", {S("flip_open_switch")}, int32_t{1},
       [] { return JValue{getIntConfig("flip_open_switch")}; }},
      {"getStringConfig", "(" + str + ")" + str, {S("rate_interval")}, S("5,20,50"),
       [] { return JValue{getStringConfig("rate_interval")}; }},
      {"getModel", "()" + str, {}, S("Pixel " + kEmoji), [] { return JValue{getModel()}; }},
      {"getOsVersion", "()" + str, {}, S("34"), [] { return JValue{getOsVersion()}; }},
      {"getVersion", "()" + str, {}, S("2.3.1"), [] { return JValue{getVersion()}; }},
      {"getBuild", "()" + str, {}, S("231"), [] { return JValue{getBuild()}; }},
      {"getCountry", "()" + str, {}, S("DE"), [] { return JValue{getCountry()}; }},
      {"getFirebaseAnalyticsID", "()" + str, {}, S("fa-id"), [] { return JValue{getFirebaseAnalyticsID()}; }},
      {"getTimeZone", "()" + str, {}, S("Europe/Berlin"), [] { return JValue{getTimeZone()}; }},
      {"getAdjustId", "()" + str, {}, S("adj-id"), [] { return JValue{getAdjustId()}; }},
      {"getGoogleAdId", "()" + str, {}, S("gaid"), [] { return JValue{getGoogleAdId()}; }},
      {"requestNotificationPermission", "()V", {}, {}, voidCall([] { requestAndroidNotificationPermission(); })},
      // Built for the Java side's full interface, though nothing in the game calls them.
      {"vibrateOneShot", "(JI)V", {int64_t{1} << 33, int32_t{255}}, {}, voidCall([] { vibrateOneShot(int64_t{1} << 33, 255); })},
      {"performHapticFeedback", "()V", {}, {}, voidCall([] { performHapticFeedback(); })},
      {"rateApp", "()V", {}, {}, voidCall([] { rateApp(); })},
      {"saveImageToGallery", "(" + str + str + str + ")V", {S("a.png"), S("album"), S("t")}, {},
       voidCall([] { saveImageToGallery("a.png", "album", "t"); })},
      {"isAppInstalled", "(" + str + ")Z", {S("com.example")}, true, [] { return JValue{isAppInstalled("com.example")}; }},
      {"onThinkingEvent", "(" + str + ")V", {S("t_start")}, {}, voidCall([] { onThinkingEvent("t_start"); })},
      {"onThinkingEvent", "(" + str + str + ")V", {S("t_end"), S("{\"a\":\"b\"}")}, {},
       voidCall([] { onThinkingEvent("t_end", {{"a", "b"}}); })},
      {"setThinkingUserProperty", "(" + str + "I)V", {S("coins"), int32_t{-7}}, {},
       voidCall([] { setThinkingUserProperty("coins", -7); })},
      {"setThinkingUserProperty", "(" + str + str + ")V", {S("skin"), S("x")}, {},
       voidCall([] { setThinkingUserProperty("skin", "x"); })},
      {"share", "(I" + str + str + str + str + ")V", {int32_t{51}, S("a"), S("b"), S("c"), S("d")}, {},
       voidCall([] { share(kGoogle, "a", "b", "c", "d"); })},
      {"openFbGroup", "(" + str + str + ")V", {S("g"), S("h")}, {}, voidCall([] { openFbGroup("g", "h"); })},
      {"openInstagram", "(" + str + ")V", {S("i")}, {}, voidCall([] { openInstagram("i"); })},
      {"getScaledTouchSlop", "()F", {}, 8.5f, [] { return JValue{getScaledTouchSlop()}; }},
      {"getChannel", "()" + str, {}, S("play"), [] { return JValue{getChannel()}; }},
      {"getLongPressTimeOut", "()I", {}, int32_t{500}, [] { return JValue{getLongPressTimeOut()}; }},
      {"showFirebaseInstallationToken", "()V", {}, {}, voidCall([] { showFirebaseInstallationToken(); })},
      {"getFreeDiskSpaceInBytes", "()J", {}, int64_t{1} << 40, [] { return JValue{getFreeDiskSpaceInBytes()}; }},
      {"copyAssetToCache", "(" + str + str + ")Z", {S("a"), S("b")}, true, [] { return JValue{copyAssetToCache("a", "b")}; }},
      {"openFbPage", "(" + str + str + ")V", {S("123"), S("page")}, {}, voidCall([] { openFbPage("123", "page"); })},
      {"scheduleNotification", "(II" + str + str + "Z)V", {int32_t{7}, int32_t{3600}, S("title"), S("text"), true}, {},
       voidCall([] { scheduleNotification(7, 3600, "title", "text", true); })},
      {"cancelNotification", "(I)V", {int32_t{7}}, {}, voidCall([] { cancelNotification(7); })},
      // The advertising class. Its banner height is converted on the way (a test of its own).
      {"isAdReady", "(I)Z", {int32_t{8}}, true, [] { return JValue{isAdReady(8)}; }, kAdsJavaClass},
      {"showAd", "(I" + str + ")V", {int32_t{8}, S("timeout")}, {}, voidCall([] { showAd(8, "timeout"); }),
       kAdsJavaClass},
      {"isSubjectToGDPR", "()Z", {}, true, [] { return JValue{isSubjectToGDPR()}; }, kAdsJavaClass},
      {"showGdprDialog", "(Z)V", {true}, {}, voidCall([] { showGdprDialog(true); }), kAdsJavaClass},
      {"enableShowGdpr", "()V", {}, {}, voidCall([] { enableShowGdpr(); }), kAdsJavaClass},
      {"hideBannerAd", "()V", {}, {}, voidCall([] { hideBanner(); }), kAdsJavaClass},
      {"showBannerAd", "()V", {}, {}, voidCall([] { showBanner(); }), kAdsJavaClass},
      {"setGameLevel", "(I)V", {int32_t{42}}, {}, voidCall([] { setGameLevelForAd(42); }), kAdsJavaClass},
      {"getAdLTV", "()D", {}, 0.25, [] { return JValue{getAdLTV()}; }, kAdsJavaClass},
      {"getAdTop30Count", "()I", {}, int32_t{3}, [] { return JValue{getAdTop30Count()}; }, kAdsJavaClass},
      {"showAdDebugUI", "()V", {}, {}, voidCall([] { showAdDebugUI(); }), kAdsJavaClass},
  };
  return c;
}

// How many of the cases call the class.
inline size_t casesOf(const std::string& cls) {
  // Counts rows, not distinct Java methods: the two onAdjustEvent rows share a name and signature
  // and still add 2. The class name must match exactly, slashes included; an unknown one gives 0.
  size_t n = 0;
  // The comparison binds tighter than the conditional, so each row adds 1 or 0. The temporary
  // table lives until the loop ends.
  for (const BridgeCase& c : bridgeCases()) n += c.cls == cls ? 1 : 0;
  return n;
}

// The zero value of the answer's type: what a missing method or a Java exception gives.
inline JValue zeroOf(const JValue& answer) {
  // Works from the type the answer holds, not its value: int32_t 500 gives 0, true gives false,
  // "offline" gives empty text, and a void row's monostate stays monostate. The return type is
  // spelled out because std::visit needs the same one for each alternative.
  return std::visit([](const auto& v) -> JValue {
    using T = std::decay_t<decltype(v)>;
    // A value-initialised nullptr_t would again be a null reference, so it is turned into the
    // empty state instead.
    if constexpr (std::is_same_v<T, std::nullptr_t>) return std::monostate{};
    else return T{};
  }, answer);
}

}  // namespace mellix::test
