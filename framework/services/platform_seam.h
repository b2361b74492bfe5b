#pragma once
// What the framework services ask of the app's Java side and of the parts that sit above them,
// gathered in one place. Each member stands for exactly one call, named after it; the
// application fills the members at launch (the Java bridge, the user-info tracker, the
// sprite-frame cache), and tests fill the ones they need.
//
// A member that is not set answers the zero value of its result (empty text, no data, zero
// insets, false) and does nothing, which is also how the bridge answers for a Java method
// the app lacks.
#include <array>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/base/data.h"

namespace zorva {

struct PlatformSeam {
  // mellix::getVersion, getBuild, getAdjustId, getGoogleAdId, getCountry: the identifying
  // header lines of every API request.
  std::function<std::string()> getVersion;
  std::function<std::string()> getBuild;
  std::function<std::string()> getAdjustId;
  std::function<std::string()> getGoogleAdId;
  std::function<std::string()> getCountry;
  // mellix::getPackage, getTimeZone, getOsVersion, getModel: the guest registration's body.
  std::function<std::string()> getPackage;
  std::function<std::string()> getTimeZone;
  std::function<std::string()> getOsVersion;
  std::function<std::string()> getModel;
  // mellix::signOut(kSocialPlatform): signs out of the social platform.
  std::function<void(int platform)> signOut;
  // mellix::readZipEntry(zip, entry): one entry of a zip file packed inside the app package.
  std::function<engine::Data(const std::string& zip, const std::string& entry)> readZipEntry;
  // mellix::getDisplayCutout(): the display-cutout insets (bottom, left, right, top) in design
  // units.
  std::function<std::array<float, 4>()> getDisplayCutout;
  // zorva::UserInfoTracker::onUserInfoChanged(): the tracked user information is due for upload.
  std::function<void()> onUserInfoChanged;
  // Whether the engine's sprite-frame cache holds a frame of that name.
  std::function<bool(const std::string& frameName)> hasSpriteFrame;
};

// The process-wide seam (GL thread).
PlatformSeam& platformSeam();

// Calls a seam member, or answers the zero value of its result when it is not set.
template <class R, class... P, class... A>
R callSeam(const std::function<R(P...)>& fn, A&&... args) {
  if (fn) return fn(std::forward<A>(args)...);
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace zorva
