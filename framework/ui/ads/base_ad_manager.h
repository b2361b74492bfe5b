#pragma once
// The framework's ad-manager base: a game derives from it, names its placements, pays its own
// rewards and rules how often an interstitial may show, and gets the rewarded-video,
// interstitial, banner and app-open mechanics. This game's own manager is a separate class; the
// base stays as the framework offers it.
//
// A rewarded request ends exactly once: rewarded on "completed" then "closed", not rewarded on a
// close before completion, a failure, a newer request, or kAnswerTimeout seconds of frames
// without a word from the ad layer. Callbacks that no request waits for, or that repeat, are
// logged and pay nothing. The loading overlay goes with the outcome.
//
// GL thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace zorva::exp {

class AdListener {
 public:
  virtual void onRewardReceived(int unit) {}
  virtual void onRewardFailed(int unit) {}
  virtual void onInterstitialClosed() {}
  virtual void onOpenAdClosed() {}

 protected:
  ~AdListener() = default;
};

class BaseAdManager {
 public:
  // Seconds of frames without a word from the ad layer after which a waiting request ends.
  static constexpr float kAnswerTimeout = 20.0f;
  // A ready video shows the overlay's content only after this delay (touches are blocked at once).
  static constexpr float kReadyLoadingDelay = 1.5f;

  // The last derived object constructed, until it is destroyed; null before.
  static BaseAdManager* getInstance();

  BaseAdManager();
  virtual ~BaseAdManager();
  BaseAdManager(const BaseAdManager&) = delete;
  BaseAdManager& operator=(const BaseAdManager&) = delete;

  virtual void onLaunch() {}
  // Restores a banner that is wanted.
  virtual void onForeground();
  virtual void onBackground();
  virtual bool isEnabled() { return true; }
  // Skipped with a log line when ads are off or freqCtrl says so.
  virtual void showInterstitial(int unit);
  virtual void showRewarded(int unit);
  virtual std::string getPlacementName(int unit) = 0;
  // Pays the manager's own reward for a unit, before the listeners hear of it.
  virtual void sendReward(int unit) = 0;
  // True when an interstitial of the unit must be skipped now.
  virtual bool freqCtrl(int unit) = 0;
  virtual void showLoading(float delay);
  virtual void dismissLoading();
  virtual void showRewardAdFailed();
  virtual void onRewardAdStarted();
  virtual void onRewardAdShowing();
  virtual void onRewardAdCompleted();
  virtual void onRewardAdClosed();
  virtual void onRewardAdFailed();
  virtual void onInterstitialShowing();
  virtual void onInterstitialClosed();
  virtual void onOpenAdClosed();
  // 4 when ads are off or no scene runs; 7 once after setJumpToStoreToRate; 2 while a dialog is
  // on the running scene; otherwise 0.
  virtual int canShowOpenAd();
  virtual void setJumpToStoreToRate() { storeJump_ = true; }
  virtual void doShowBanner();
  virtual void doHideBanner();

  bool isReady(int unit);
  // Not owned, told in registration order; a listener added twice hears twice.
  void addAdListener(AdListener* listener);
  // Removes the first occurrence, if any.
  void removeAdListener(AdListener* listener);
  void notifyRewardReceived();
  void notifyRewardFailed();

  void showBanner();
  void hideBanner();
  void tempHideBanner() { onBackground(); }
  void restoreBanner() { onForeground(); }
  bool isBannerShowing() const { return bannerWanted_; }
  float getBannerHeight();

  bool isWaiting() const { return waiting_; }
  int64_t lastAdTime() const { return lastAdTime_; }

 private:
  // Ends the waiting request; the caller tells the listeners.
  void endRequest();
  // True (with a log line) when no request waits for the callback.
  bool unsolicited(const char* callback) const;
  void armTimeout();

  int64_t lastAdTime_ = 0;
  int currentUnit_ = 0;
  bool rewardEarned_ = false;
  bool bannerWanted_ = false;
  bool bannerTempHidden_ = false;
  bool storeJump_ = false;
  bool waiting_ = false;
  std::vector<AdListener*> listeners_;
};

}  // namespace zorva::exp
