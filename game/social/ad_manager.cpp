#include "game/social/ad_manager.h"

#include <algorithm>
#include <array>

#include "app/settings.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scheduler.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "game/progression/coin_manager.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace {

constexpr const char* kTimeoutKey = "ad_answer_timeout";
constexpr int64_t kSecondsPerDay = 86400;

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

}  // namespace

const std::string& adPlacementName(kAdUnit unit) {
  static const std::array<std::string, 27> names = {
      "", "", "finish", "restart", "iq", "", "", "chest_reward", "timeout", "bomb", "bigPic_free",
      "done_normal_coin", "done_special_coin", "fail_normal_coin", "fail_special_coin", "change", "hints",
      "refresh", "bigPic_finished1", "bigPic_finished2", "spin", "mini_event_reward_box1",
      "mini_event_reward_box2", "mini_event_reward_box3", "daily_first_win", "wand", "jigsaw_sliding"};
  static const std::string none;
  const auto index = static_cast<size_t>(unit);
  return unit >= 0 && index < names.size() ? names[index] : none;
}

AdManager* AdManager::shared() {
  static AdManager* const manager = new AdManager();
  return manager;
}

// ---- rewarded videos

void AdManager::show(kAdUnit unit) {
  if (unit >= kFirstRewardedUnit) showRewardAd(unit);
}

AdManager::RequestId AdManager::request(kAdUnit unit, Done done) {
  const RequestId id = nextId_++;
  if (done) dones_[id] = std::move(done);

  const bool ready = mellix::isAdReady(unit);
  if (!ready && mellix::getNetworkStatus() == "offline") {
    engine::log("[Ads] unit %d refused: offline and no video ready", static_cast<int>(unit));
    if (screens_) screens_->showNoNetwork();
    else engine::log("[Ads] no screens installed for the no-network dialog");
    Stats::onEvent("Ad_rewarded_video_offline");
    deliver(id, false);
    return id;
  }

  // A request still waiting gives way: it ends not rewarded, and its overlay stays for the new one.
  const bool overlayUp = current_.id != 0 && current_.overlay;
  if (current_.id != 0) {
    current_.overlay = false;
    finish(false, "replaced by a newer request");
  }
  current_ = Request{id, unit, false, overlayUp};
  lastUnit_ = unit;
  if (!ready && !current_.overlay) {
    zorva::exp::LoadingLayer::show("", 0.0f);
    current_.overlay = true;
  } else if (ready && current_.overlay) {
    zorva::exp::LoadingLayer::dismiss();
    current_.overlay = false;
  }
  armTimeout();
  mellix::showAd(unit, adPlacementName(unit));
  trackRewardVideoEvent("click");
  return id;
}

void AdManager::cancel(RequestId id) { dones_.erase(id); }

bool AdManager::isReady(kAdUnit unit) const { return mellix::isAdReady(unit); }

void AdManager::addListener(AdListener* listener) {
  if (listener) listeners_.push_back(listener);
}

void AdManager::removeListener(AdListener* listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void AdManager::trackRewardVideoEvent(const std::string& step) {
  Stats::onEvent("Ad_rewarded_video_" + step);
  Stats::onEvent("Ad_" + adPlacementName(lastUnit_) + "_video_" + step);
}

void AdManager::finish(bool rewarded, const char* why) {
  const Request done = current_;
  current_ = Request{};
  scheduler()->unschedule(kTimeoutKey, this);
  if (done.overlay) zorva::exp::LoadingLayer::dismiss();
  engine::log("[Ads] unit %d: %s (%s)", static_cast<int>(done.unit), rewarded ? "rewarded" : "not rewarded", why);

  if (rewarded && done.unit == kAdBigPicFree) {
    // Credited before anything shows it, so a kill during the dialog loses nothing.
    CoinManager::shared()->add(kCoins, kBigPicFreeCoins, kWayIaa);
    if (screens_) screens_->showCoinsCollected(kBigPicFreeCoins);
  }
  // A listener may come or go while the others are told.
  const std::vector<AdListener*> listeners = listeners_;
  for (AdListener* listener : listeners) {
    if (rewarded) listener->onRewardReceived(done.unit);
    else listener->onRewardFailed(done.unit);
  }
  deliver(done.id, rewarded);
}

void AdManager::deliver(RequestId id, bool rewarded) {
  if (!dones_.count(id)) return;
  scheduler()->schedule(
      [this, id, rewarded](float) {
        const auto it = dones_.find(id);
        if (it == dones_.end()) return;  // cancelled meanwhile
        Done done = std::move(it->second);
        dones_.erase(it);
        done(rewarded);
      },
      this, 0.0f, 0, 0.0f, false, "ad_done_" + std::to_string(id));
}

void AdManager::armTimeout() {
  scheduler()->unschedule(kTimeoutKey, this);
  scheduler()->schedule([this](float) { finish(false, "no answer from the ad layer"); }, this, kAnswerTimeout, 0,
                        kAnswerTimeout, false, kTimeoutKey);
}

bool AdManager::unsolicited(const char* callback) const {
  if (current_.id != 0) return false;
  engine::log("[Ads] %s with no request waiting; ignored", callback);
  return true;
}

// ---- the ad layer's callbacks

void AdManager::onRewardAdStarted() {
  if (unsolicited("onRewardAdStarted")) return;
  lastAdTime_ = engine::clock::wallSeconds();
  armTimeout();
  trackRewardVideoEvent("show");
}

void AdManager::onRewardAdShowing() {
  if (unsolicited("onRewardAdShowing")) return;
  armTimeout();
  trackRewardVideoEvent("showing");
}

void AdManager::onRewardAdCompleted() {
  if (unsolicited("onRewardAdCompleted")) return;
  if (current_.earned) {
    engine::log("[Ads] onRewardAdCompleted again for unit %d; ignored", static_cast<int>(current_.unit));
    return;
  }
  current_.earned = true;
  lastAdTime_ = engine::clock::wallSeconds();
  armTimeout();
  trackRewardVideoEvent("end");
}

void AdManager::onRewardAdClosed() {
  if (unsolicited("onRewardAdClosed")) return;
  lastAdTime_ = engine::clock::wallSeconds();
  finish(current_.earned, current_.earned ? "completed and closed" : "closed before its end");
}

void AdManager::onRewardAdFailed() {
  if (unsolicited("onRewardAdFailed")) return;
  finish(false, "failed");
  zorva::Toast::show(zorva::L_STR("AD_NOT_LOAD"), {0, 0});
}

void AdManager::onInterstitialShowing() {
  lastAdTime_ = engine::clock::wallSeconds();
  Stats::onEvent("Ad_total_interstitial_show");
}

void AdManager::onInterstitialClosed() { lastAdTime_ = engine::clock::wallSeconds(); }

void AdManager::onOpenAdClosed() { lastAdTime_ = engine::clock::wallSeconds(); }

// ---- questions of the platform's ad layer

int AdManager::getInstalledDays() const {
  const int64_t first = Settings::getInt(Settings::kFirstLaunchTime, 0);
  if (first == 0) return 0;
  return static_cast<int>((engine::clock::wallSeconds() - first) / kSecondsPerDay) + 1;
}

void AdManager::setGdprConsentStatusUnknown() { Settings::set(Settings::kGdprStatus, 0); }

// ---- the banner

void AdManager::hideBanner() {
  bannerWanted_ = false;
  mellix::hideBanner();
}

void AdManager::tempHideBanner() {
  bannerTempHidden_ = true;
  mellix::hideBanner();
}

// ---- one caller's video

bool RewardedVideo::request(kAdUnit unit, std::function<void(bool rewarded)> done) {
  if (id_ != 0) {
    engine::log("[Ads] unit %d asked again while this caller's video waits; refused", static_cast<int>(unit));
    return false;
  }
  // The id is set before the manager can answer; the answer never comes inside request().
  id_ = AdManager::shared()->request(unit, [this, done = std::move(done)](bool rewarded) {
    id_ = 0;
    if (done) done(rewarded);
  });
  return true;
}

void RewardedVideo::cancel() {
  if (id_ == 0) return;
  AdManager::shared()->cancel(id_);
  id_ = 0;
}

float getBannerAdHeight() { return 0.0f; }
bool isBannerOnTop() { return false; }
bool isBannerShowing() { return AdManager::shared()->isBannerShowing(); }
