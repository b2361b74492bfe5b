#include "host/desktop_java_side.h"

#include <unzip.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"

#ifndef TM_DESKTOP_JAVA_CONFIG
#define TM_DESKTOP_JAVA_CONFIG "assets/host/desktop_java.json"
#endif

namespace engine::java {

namespace {

using nlohmann::json;
using Config = std::shared_ptr<const DesktopJavaConfig>;

// --- Checked reads of the config file: a key of the wrong type is logged and skipped.

void wrongType(const char* key) { log("desktop java: \"%s\" has the wrong type; ignored", key); }

void read(const json& obj, const char* key, std::string& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return;
  if (it->is_string()) out = it->get<std::string>();
  else wrongType(key);
}

template <class Int>
bool toInt(const json& value, Int& out) {
  if (!value.is_number_integer()) return false;
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return false;
    out = static_cast<Int>(v);
    return true;
  }
  const auto v = value.get<int64_t>();
  if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
  out = static_cast<Int>(v);
  return true;
}

template <class Int>
  requires std::is_integral_v<Int>
void read(const json& obj, const char* key, Int& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return;
  if (!toInt(*it, out)) wrongType(key);
}

void read(const json& obj, const char* key, bool& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return;
  if (it->is_boolean()) out = it->get<bool>();
  else wrongType(key);
}

template <class Real>
  requires std::is_floating_point_v<Real>
void read(const json& obj, const char* key, Real& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return;
  if (it->is_number() && std::isfinite(it->get<double>())) out = static_cast<Real>(it->get<double>());
  else wrongType(key);
}

void read(const json& obj, const char* key, std::map<std::string, int32_t>& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return;
  if (!it->is_object()) return wrongType(key);
  for (const auto& [name, value] : it->items()) {
    int32_t v = 0;
    if (toInt(value, v)) out[name] = v;
    else wrongType((std::string(key) + "." + name).c_str());
  }
}

void read(const json& obj, const char* key, std::map<std::string, std::string>& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return;
  if (!it->is_object()) return wrongType(key);
  for (const auto& [name, value] : it->items()) {
    if (value.is_string()) out[name] = value.get<std::string>();
    else wrongType((std::string(key) + "." + name).c_str());
  }
}

void read(const json& obj, const char* key, std::set<int32_t>& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return;
  if (!it->is_array()) return wrongType(key);
  for (const json& value : *it) {
    int32_t v = 0;
    if (toInt(value, v)) out.insert(v);
    else wrongType(key);
  }
}

void read(const json& obj, const char* key, std::set<std::string>& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return;
  if (!it->is_array()) return wrongType(key);
  for (const json& value : *it) {
    if (value.is_string()) out.insert(value.get<std::string>());
    else wrongType(key);
  }
}

void read(const json& obj, const char* key, std::array<int32_t, 4>& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return;
  std::array<int32_t, 4> values{};
  bool ok = it->is_array() && it->size() == 4;
  for (size_t i = 0; ok && i < 4; ++i) ok = toInt((*it)[i], values[i]);
  if (ok) out = values;
  else wrongType(key);
}

// --- The app package's zip files

// A path inside the package: relative, without "." or ".." steps, backslashes or NULs.
bool isPackagePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return false;
  std::istringstream steps(path);
  std::string step;
  while (std::getline(steps, step, '/'))
    if (step == "." || step == "..") return false;
  return true;
}

JValue readPackageZipEntry(const std::string& root, const std::string& zip, const std::string& entry) {
  if (root.empty()) return nullptr;
  if (!isPackagePath(zip) || entry.empty() || entry.find('\0') != std::string::npos) {
    log("desktop java: readZipEntry refuses \"%s\" / \"%s\"", zip.c_str(), entry.c_str());
    return nullptr;
  }
  const std::string path = root + "/" + zip;
  unzFile file = unzOpen64(path.c_str());
  if (!file) return nullptr;
  std::vector<uint8_t> bytes;
  bool ok = unzLocateFile(file, entry.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(file) == UNZ_OK;
  if (ok) {
    uint8_t buffer[64 * 1024];
    int n = 0;
    while ((n = unzReadCurrentFile(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // A damaged entry (read error or a checksum that does not match) reads as missing.
    ok = unzCloseCurrentFile(file) == UNZ_OK && n == 0;
    if (!ok) log("desktop java: entry \"%s\" of %s is damaged", entry.c_str(), path.c_str());
  }
  unzClose(file);
  if (!ok) return nullptr;
  return Data(std::move(bytes));
}

// --- Handlers

JavaHandler answer(JValue value) {
  return [value = std::move(value)](const std::vector<JValue>&) { return value; };
}

// A call that only starts a platform flow: the call record shows it.
JavaHandler nothing() {
  return [](const std::vector<JValue>&) { return JValue{}; };
}

std::string textArg(const std::vector<JValue>& args, size_t i) {
  if (i < args.size())
    if (const auto* s = std::get_if<std::string>(&args[i])) return *s;
  return {};
}

int32_t intArg(const std::vector<JValue>& args, size_t i) {
  if (i < args.size())
    if (const auto* v = std::get_if<int32_t>(&args[i])) return *v;
  return 0;
}

constexpr const char* kVoid = "()V";
constexpr const char* kText = "()Ljava/lang/String;";
constexpr const char* kTextToVoid = "(Ljava/lang/String;)V";
constexpr const char* kTwoTextsToVoid = "(Ljava/lang/String;Ljava/lang/String;)V";

void defineMellix(JavaRegistry& reg, const Config& c) {
  const auto def = [&](const char* method, const char* signature, JavaHandler handler) {
    reg.define(kMellixClass, method, signature, std::move(handler));
  };
  // Device and app texts.
  def("getNetworkStatus", kText, answer(c->networkStatus));
  def("getPackage", kText, answer(c->packageName));
  def("getModel", kText, answer(c->model));
  def("getOsVersion", kText, answer(c->osVersion));
  def("getVersion", kText, answer(c->version));
  def("getBuild", kText, answer(c->build));
  def("getCountry", kText, answer(c->country));
  def("getFirebaseAnalyticsID", kText, answer(c->firebaseAnalyticsId));
  def("getTimeZone", kText, answer(c->timeZone));
  def("getAdjustId", kText, answer(c->adjustId));
  def("getGoogleAdId", kText, answer(c->googleAdId));
  def("getChannel", kText, answer(c->channel));
  def("getScaledTouchSlop", "()F", answer(c->scaledTouchSlop));
  def("getLongPressTimeOut", "()I", answer(c->longPressTimeout));
  def("getFreeDiskSpaceInBytes", "()J", answer(c->freeDiskSpace));
  def("isAppInstalled", "(Ljava/lang/String;)Z",
      [c](const auto& args) { return JValue{c->installedApps.count(textArg(args, 0)) > 0}; });

  // Remote configuration.
  def("getIntConfig", "(Ljava/lang/String;)I", [c](const auto& args) {
    const auto it = c->intConfig.find(textArg(args, 0));
    return JValue{it == c->intConfig.end() ? int32_t{0} : it->second};
  });
  def("getStringConfig", "(Ljava/lang/String;)Ljava/lang/String;", [c](const auto& args) {
    const auto it = c->stringConfig.find(textArg(args, 0));
    return JValue{it == c->stringConfig.end() ? std::string() : it->second};
  });

  // The app package.
  def("readZipEntry", "(Ljava/lang/String;Ljava/lang/String;)[B",
      [c](const auto& args) { return readPackageZipEntry(c->packageRoot, textArg(args, 0), textArg(args, 1)); });
  def("copyAssetToCache", "(Ljava/lang/String;Ljava/lang/String;)Z", answer(false));

  // Platform flows.
  for (const char* method : {"vibrate", "rateInApp", "rateApp", "pickImage", "openSetting", "performHapticFeedback",
                             "signInGoogle", "signInFacebook", "signOutGoogle", "signOutFacebook",
                             "requestNotificationPermission", "showFirebaseInstallationToken"})
    def(method, kVoid, nothing());
  for (const char* method : {"openLink", "onFirebaseEvent", "onThinkingEvent", "openInstagram"})
    def(method, kTextToVoid, nothing());
  for (const char* method : {"onFirebaseEvent", "setFirebaseUserProperty", "onAdjustEvent", "onThinkingEvent",
                             "setThinkingUserProperty", "openFbGroup", "openFbPage"})
    def(method, kTwoTextsToVoid, nothing());
  def("setThinkingUserProperty", "(Ljava/lang/String;I)V", nothing());
  def("vibrateOneShot", "(JI)V", nothing());
  def("saveImageToGallery", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", nothing());
  def("share", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", nothing());
  def("scheduleNotification", "(IILjava/lang/String;Ljava/lang/String;Z)V", nothing());
  def("cancelNotification", "(I)V", nothing());
}

void defineMellixAds(JavaRegistry& reg, const Config& c) {
  const auto def = [&](const char* method, const char* signature, JavaHandler handler) {
    reg.define(kMellixAdsClass, method, signature, std::move(handler));
  };
  def("isAdReady", "(I)Z", [c](const auto& args) { return JValue{c->readyAdUnits.count(intArg(args, 0)) > 0}; });
  def("showAd", "(ILjava/lang/String;)V", nothing());
  def("isSubjectToGDPR", "()Z", answer(c->subjectToGdpr));
  def("showGdprDialog", "(Z)V", nothing());
  def("getAdLTV", "()D", answer(c->adLtv));
  def("getAdTop30Count", "()I", answer(c->adTop30Count));
  def("getBannerHeight", "()I", answer(c->bannerHeight));
  def("setGameLevel", "(I)V", nothing());
  for (const char* method : {"enableShowGdpr", "hideBannerAd", "showBannerAd", "showAdDebugUI"})
    def(method, kVoid, nothing());
}

void defineEngineHelper(JavaRegistry& reg, const Config& c) {
  reg.define(jni::kEngineHelperClass, "getSafeInsets", "()[I", [c](const auto&) {
    return JValue{std::vector<int32_t>(c->safeInsets.begin(), c->safeInsets.end())};
  });
}

}  // namespace

DesktopJavaConfig DesktopJavaConfig::fromJson(const json& j) {
  DesktopJavaConfig c;
  if (!j.is_object()) {
    log("desktop java: the config is not a JSON object; ignored");
    return c;
  }
  read(j, "package", c.packageName);
  read(j, "version", c.version);
  read(j, "build", c.build);
  read(j, "model", c.model);
  read(j, "osVersion", c.osVersion);
  read(j, "country", c.country);
  read(j, "timeZone", c.timeZone);
  read(j, "firebaseAnalyticsId", c.firebaseAnalyticsId);
  read(j, "adjustId", c.adjustId);
  read(j, "googleAdId", c.googleAdId);
  read(j, "channel", c.channel);
  read(j, "networkStatus", c.networkStatus);
  read(j, "scaledTouchSlop", c.scaledTouchSlop);
  read(j, "longPressTimeout", c.longPressTimeout);
  read(j, "freeDiskSpace", c.freeDiskSpace);
  read(j, "installedApps", c.installedApps);
  read(j, "intConfig", c.intConfig);
  read(j, "stringConfig", c.stringConfig);
  read(j, "safeInsets", c.safeInsets);
  read(j, "packageRoot", c.packageRoot);
  if (const auto ads = j.find("ads"); ads != j.end()) {
    if (ads->is_object()) {
      read(*ads, "readyUnits", c.readyAdUnits);
      read(*ads, "subjectToGdpr", c.subjectToGdpr);
      read(*ads, "ltv", c.adLtv);
      read(*ads, "top30Count", c.adTop30Count);
      read(*ads, "bannerHeight", c.bannerHeight);
    } else {
      wrongType("ads");
    }
  }
  return c;
}

DesktopJavaConfig DesktopJavaConfig::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log("desktop java: cannot read %s; using empty answers", path.c_str());
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  const json j = json::parse(text.str(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (j.is_discarded()) {
    log("desktop java: %s is not valid JSON; using empty answers", path.c_str());
    return {};
  }
  return fromJson(j);
}

std::string DesktopJavaConfig::standardPath() { return TM_DESKTOP_JAVA_CONFIG; }

DesktopJavaConfig DesktopJavaConfig::standard() { return fromFile(standardPath()); }

DesktopJavaSide::DesktopJavaSide(DesktopJavaConfig config, JavaRegistry& registry)
    : config_(std::make_shared<const DesktopJavaConfig>(std::move(config))), registry_(registry) {}

void DesktopJavaSide::install() {
  defineMellix(registry_, config_);
  defineMellixAds(registry_, config_);
  defineEngineHelper(registry_, config_);
}

}  // namespace engine::java
