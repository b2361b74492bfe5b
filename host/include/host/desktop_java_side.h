#pragma once
// The desktop's answers for the app's two Java classes ("com/vorqane/mellix/Mellix" and
// "com/vorqane/ad/MellixAds") and the engine's helper class, defined in a JavaRegistry with the
// exact names and signatures the native bridge calls.
//
// Queries answer from a DesktopJavaConfig (device texts, remote configuration, network status,
// display-cutout insets, ad readiness); calls that would start a platform flow (links, store
// pages, vibration, the image picker, sign-in, permissions, analytics, showing an ad) do nothing
// and are visible in the registry's call record. A test changes one answer by redefining or
// removing a method after install(), or installs a changed config. DesktopAds (desktop_ads.h)
// replaces isAdReady and showAd with scripted rewarded videos.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "host/java_registry.h"

namespace engine::java {

inline constexpr const char* kMellixClass = "com/vorqane/mellix/Mellix";
inline constexpr const char* kMellixAdsClass = "com/vorqane/ad/MellixAds";

struct DesktopJavaConfig {
  // Device and app texts.
  std::string packageName;
  std::string version;
  std::string build;
  std::string model;
  std::string osVersion;
  std::string country;
  std::string timeZone;
  std::string firebaseAnalyticsId;
  std::string adjustId;
  std::string googleAdId;
  std::string channel;
  std::string networkStatus;  // exactly "offline" means no connection
  float scaledTouchSlop = 0.0f;
  int32_t longPressTimeout = 0;
  int64_t freeDiskSpace = 0;
  std::set<std::string> installedApps;

  // Remote configuration; a key that is absent answers 0 or "".
  std::map<std::string, int32_t> intConfig;
  std::map<std::string, std::string> stringConfig;

  // Display-cutout insets in pixels, in the order getSafeInsets delivers them: bottom, left,
  // right, top.
  std::array<int32_t, 4> safeInsets{};

  // The folder that stands for the app package: readZipEntry opens zip files below it. Empty:
  // there is no package and every entry reads as missing.
  std::string packageRoot;

  // Advertising.
  std::set<int32_t> readyAdUnits;
  bool subjectToGdpr = false;
  double adLtv = 0.0;
  int32_t adTop30Count = 0;
  int32_t bannerHeight = 0;  // pixels

  // Every key is optional; a key of the wrong type is logged and keeps the zero value.
  static DesktopJavaConfig fromJson(const nlohmann::json& json);
  // A file that cannot be read or parsed is logged and gives the zero config.
  static DesktopJavaConfig fromFile(const std::string& path);
  // The desktop's standard answers, from assets/host/desktop_java.json.
  static DesktopJavaConfig standard();
  static std::string standardPath();
};

class DesktopJavaSide {
 public:
  explicit DesktopJavaSide(DesktopJavaConfig config = DesktopJavaConfig::standard(),
                           JavaRegistry& registry = JavaRegistry::instance());

  // Defines every method of the three classes, replacing earlier definitions of the same
  // class, name and signature; other methods of the registry stay.
  void install();
  const DesktopJavaConfig& config() const { return *config_; }

 private:
  std::shared_ptr<const DesktopJavaConfig> config_;
  JavaRegistry& registry_;
};

}  // namespace engine::java
