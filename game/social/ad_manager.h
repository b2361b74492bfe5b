#pragma once
// The ad manager: the one owner of the rewarded-video flow. This game shows no banner and no
// other ad format, so what the application's life cycle and the home scene call here is empty;
// the rewarded-video flow comes with the ad screens. GL thread only.
class AdManager {
 public:
  // The process-wide manager, made on first use and never freed.
  static AdManager* shared();

  AdManager(const AdManager&) = delete;
  AdManager& operator=(const AdManager&) = delete;

  // No banner is ever shown, so there is none to hide.
  void hideBanner() {}
  // Nothing of the ads depends on the app being in front.
  void onBackground() {}
  void onForeground() {}

 private:
  AdManager() = default;
};
