#pragma once
// The ad manager: the game's one entry to advertising. A screen asks for a rewarded video of a
// placement (a unit), the manager hands the request to the platform's ad layer through the
// bridge, follows the video in analytics and tells the outcome. No banner, interstitial or
// app-open ad ever shows in this game, so those operations are fixed answers.
//
// Every request ends in exactly one outcome: rewarded (the video ran to its end and closed) or
// not rewarded (closed early, failed, refused while offline, replaced by a newer request, or no
// word from the ad layer for kAnswerTimeout seconds of frames). The ad layer's callbacks carry no
// unit, so they count only while a request waits for them: a "completed" or "closed" that comes
// again, late or unasked is logged and pays nothing. The loading overlay a request shows goes
// with its outcome.
//
// A caller that pays for a video holds a RewardedVideo: it hears the outcome of its own request
// only, once. The AdListener list hears the outcome of every request (each checks the unit).
//
// Made on first use and never freed; GL thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The ad placements. Below 6 the interstitial placements, which never show; 6 and above the
// rewarded videos.
enum kAdUnit : int32_t {
  kAdUnitNone = 0,
  kAdLevelStart = 1,
  kAdFinish = 2,
  kAdRestart = 3,
  kAdIq = 4,
  kAdUnit5 = 5,
  kAdBuyOther = 6,  // the buy-tool dialog for an item that is not a tool
  kAdChestReward = 7,
  kAdTimeout = 8,  // the revive countdown after a time-up
  kAdBomb = 9,     // the revive countdown after a bomb
  kAdBigPicFree = 10,  // the chapter map's free coins; the manager pays this one itself
  kAdDoneNormalCoin = 11,
  kAdDoneSpecialCoin = 12,
  kAdFailNormalCoin = 13,
  kAdFailSpecialCoin = 14,
  kAdChange = 15,
  kAdHints = 16,
  kAdRefresh = 17,
  kAdBigPicFinished1 = 18,
  kAdBigPicFinished2 = 19,
  kAdSpin = 20,
  kAdMiniEventBox1 = 21,
  kAdMiniEventBox2 = 22,
  kAdMiniEventBox3 = 23,
  kAdDailyFirstWin = 24,
  kAdWand = 25,
  kAdJigsawSliding = 26,
};

// The first rewarded-video unit.
inline constexpr int32_t kFirstRewardedUnit = 6;

// The placement name of a unit, as the ad layer and the analytics names carry it; "" for a unit
// without one (0, 1, 5, 6 and anything outside the table).
const std::string& adPlacementName(kAdUnit unit);

// Told the outcome of every rewarded-video request, with its unit.
class AdListener {
 public:
  // The video of that unit ran to its end and closed: pay its reward.
  virtual void onRewardReceived(kAdUnit unit) = 0;
  // The video of that unit closed early, failed or got no answer.
  virtual void onRewardFailed(kAdUnit unit) {}

 protected:
  ~AdListener() = default;
};

// What the manager shows besides the overlay and the toast, installed by the game's dialogs
// (they sit above this library). Without one the manager logs instead.
class AdScreens {
 public:
  // Offline with no video ready: the no-network dialog.
  virtual void showNoNetwork() {}
  // The manager's own reward, already credited: the collect dialog of the coins.
  virtual void showCoinsCollected(int coins) {}

 protected:
  ~AdScreens() = default;
};

class AdManager {
 public:
  using RequestId = uint64_t;
  // The one outcome of a request: true when the video earned its reward.
  using Done = std::function<void(bool rewarded)>;

  // Seconds of frames without a word from the ad layer after which a waiting request ends not
  // rewarded. Frames stop while the app is in the background (a video plays over it), so only
  // time in front counts.
  static constexpr float kAnswerTimeout = 20.0f;
  // Coins the manager pays itself for unit 10.
  static constexpr int kBigPicFreeCoins = 100;

  // The process-wide manager, made on first use and never freed.
  static AdManager* shared();

  AdManager(const AdManager&) = delete;
  AdManager& operator=(const AdManager&) = delete;

  // ---- rewarded videos
  // Units below 6 show nothing; 6 and above: showRewardAd.
  void show(kAdUnit unit);
  // A rewarded video whose outcome only the listeners hear.
  void showRewardAd(kAdUnit unit) { request(unit, nullptr); }
  // A rewarded video of the unit; `done` runs exactly once with its outcome, on a later frame
  // (never inside this call), unless cancel(id) comes first. Answers the request's id.
  RequestId request(kAdUnit unit, Done done);
  // Drops the request's `done` (its caller goes away); the request itself runs on.
  void cancel(RequestId id);
  // Whether the ad layer has a video of the unit loaded.
  bool isReady(kAdUnit unit) const;
  // Whether a request waits for its outcome.
  bool isWaiting() const { return current_.id != 0; }

  // Not owned, told in registration order; a listener added twice hears each outcome twice.
  void addListener(AdListener* listener);
  // Removes the first occurrence, if any.
  void removeListener(AdListener* listener);
  void setScreens(AdScreens* screens) { screens_ = screens; }

  // The two analytics events of a video step: "Ad_rewarded_video_" + step, then "Ad_" +
  // placement name of the current unit + "_video_" + step.
  void trackRewardVideoEvent(const std::string& step);

  // ---- questions of the platform's ad layer
  // Whole days since the first launch plus 1; 0 without a stored first launch.
  int getInstalledDays() const;
  // Ads other than rewarded videos may show: never.
  bool isEnabled() const { return false; }
  // 4: no app-open ad may show.
  int canShowOpenAd() const { return 4; }
  // The rate-us flow opens the store's review next; nothing here shows or answers differently.
  void setJumpToStoreToRate() {}
  void setGdprConsentStatusUnknown();

  // ---- the banner, which is never wanted
  float getBannerHeight() const { return 0.0f; }
  bool isBannerShowing() const { return bannerWanted_; }
  void showBanner() {}
  // Clears the wish and asks the platform to hide its banner (harmless when there is none).
  void hideBanner();
  void tempHideBanner();
  void restoreBanner() { bannerTempHidden_ = false; }

  // ---- the application's life cycle: nothing of the ads depends on it
  void onLaunch() {}
  void onBackground() {}
  void onForeground() {}

  // ---- the ad layer's callbacks (through the exported functions of its Java classes)
  void onRewardAdStarted();
  void onRewardAdShowing();
  void onRewardAdCompleted();
  void onRewardAdClosed();
  void onRewardAdFailed();
  void onInterstitialShowing();
  void onInterstitialClosed();
  void onOpenAdClosed();

 private:
  AdManager() = default;

  struct Request {
    RequestId id = 0;  // 0: nothing waits
    kAdUnit unit = kAdUnitNone;
    bool earned = false;
    bool overlay = false;
  };

  // Ends the waiting request with its one outcome.
  void finish(bool rewarded, const char* why);
  // Hands the outcome to the request's caller on the next frame.
  void deliver(RequestId id, bool rewarded);
  void armTimeout();
  // True (with a log line) when no request waits for the callback.
  bool unsolicited(const char* callback) const;

  Request current_;
  RequestId nextId_ = 1;
  kAdUnit lastUnit_ = kAdUnitNone;  // the unit the step analytics name
  int64_t lastAdTime_ = 0;
  bool bannerWanted_ = false;
  bool bannerTempHidden_ = false;
  std::vector<AdListener*> listeners_;
  AdScreens* screens_ = nullptr;
  // The callers' answers not yet delivered, by request id.
  std::map<RequestId, Done> dones_;
};

// One caller's rewarded video: at most one request at a time, whose outcome reaches `done` once;
// cancel() or the destructor drops it (a dialog calls cancel when it starts to close).
class RewardedVideo {
 public:
  RewardedVideo() = default;
  ~RewardedVideo() { cancel(); }
  RewardedVideo(const RewardedVideo&) = delete;
  RewardedVideo& operator=(const RewardedVideo&) = delete;

  // False, asking for nothing, while an earlier request of this caller waits.
  bool request(kAdUnit unit, std::function<void(bool rewarded)> done);
  void cancel();
  bool waiting() const { return id_ != 0; }

 private:
  AdManager::RequestId id_ = 0;
};

// The layouts' questions: no banner, so no height and not on top.
float getBannerAdHeight();
bool isBannerOnTop();
bool isBannerShowing();
