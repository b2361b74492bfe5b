#include "framework/ui/ads/base_ad_manager.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/dialog/dialog_base.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace zorva::exp {

namespace {

constexpr const char* kTimeoutKey = "base_ad_answer_timeout";

BaseAdManager*& sharedInstance() {
  static BaseAdManager* instance = nullptr;
  return instance;
}

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

}  // namespace

BaseAdManager* BaseAdManager::getInstance() { return sharedInstance(); }

BaseAdManager::BaseAdManager() { sharedInstance() = this; }

BaseAdManager::~BaseAdManager() {
  scheduler()->removeTarget(this);
  if (sharedInstance() == this) sharedInstance() = nullptr;
}

void BaseAdManager::onForeground() {
  bannerTempHidden_ = false;
  if (bannerWanted_) doShowBanner();
}

void BaseAdManager::onBackground() {
  bannerTempHidden_ = true;
  doHideBanner();
}

void BaseAdManager::showInterstitial(int unit) {
  if (!isEnabled() || freqCtrl(unit)) {
    engine::log("[BaseAdManager]: freq ctrl");
    return;
  }
  mellix::showAd(unit, getPlacementName(unit));
}

void BaseAdManager::showRewarded(int unit) {
  if (waiting_) {
    // The request still waiting gives way with its one outcome.
    engine::log("[BaseAdManager] unit %d replaced by a newer request", currentUnit_);
    endRequest();
    notifyRewardFailed();
  }
  rewardEarned_ = false;
  currentUnit_ = unit;
  waiting_ = true;
  armTimeout();
  showLoading(isReady(unit) ? kReadyLoadingDelay : 0.0f);
  mellix::showAd(unit, getPlacementName(unit));
}

void BaseAdManager::showLoading(float delay) { LoadingLayer::show(delay); }

void BaseAdManager::dismissLoading() { LoadingLayer::dismiss(); }

void BaseAdManager::showRewardAdFailed() { Toast::show(L_STR("MELLIX_AD_NOT_LOAD"), {0, 0}); }

void BaseAdManager::onRewardAdStarted() {
  if (unsolicited("onRewardAdStarted")) return;
  dismissLoading();
  lastAdTime_ = engine::clock::wallSeconds();
  armTimeout();
}

void BaseAdManager::onRewardAdShowing() {
  if (unsolicited("onRewardAdShowing")) return;
  armTimeout();
}

void BaseAdManager::onRewardAdCompleted() {
  if (unsolicited("onRewardAdCompleted")) return;
  rewardEarned_ = true;
  lastAdTime_ = engine::clock::wallSeconds();
  armTimeout();
}

void BaseAdManager::onRewardAdClosed() {
  if (unsolicited("onRewardAdClosed")) return;
  lastAdTime_ = engine::clock::wallSeconds();
  const bool earned = rewardEarned_;
  endRequest();
  if (earned) {
    sendReward(currentUnit_);
    notifyRewardReceived();
  } else {
    notifyRewardFailed();
  }
}

void BaseAdManager::onRewardAdFailed() {
  if (unsolicited("onRewardAdFailed")) return;
  endRequest();
  notifyRewardFailed();
  showRewardAdFailed();
}

void BaseAdManager::onInterstitialShowing() {
  lastAdTime_ = engine::clock::wallSeconds();
  Stats::onEvent("Ad_total_interstitial_show");
}

void BaseAdManager::onInterstitialClosed() {
  lastAdTime_ = engine::clock::wallSeconds();
  const std::vector<AdListener*> listeners = listeners_;
  for (AdListener* listener : listeners) listener->onInterstitialClosed();
}

void BaseAdManager::onOpenAdClosed() {
  lastAdTime_ = engine::clock::wallSeconds();
  const std::vector<AdListener*> listeners = listeners_;
  for (AdListener* listener : listeners) listener->onOpenAdClosed();
}

int BaseAdManager::canShowOpenAd() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!isEnabled() || !scene) return 4;
  if (storeJump_) {
    storeJump_ = false;
    return 7;
  }
  for (engine::Node* child : scene->getChildren())
    if (dynamic_cast<DialogBase*>(child)) return 2;
  return 0;
}

void BaseAdManager::doShowBanner() { mellix::showBanner(); }

void BaseAdManager::doHideBanner() { mellix::hideBanner(); }

bool BaseAdManager::isReady(int unit) { return mellix::isAdReady(unit); }

void BaseAdManager::addAdListener(AdListener* listener) {
  if (listener) listeners_.push_back(listener);
}

void BaseAdManager::removeAdListener(AdListener* listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void BaseAdManager::notifyRewardReceived() {
  const std::vector<AdListener*> listeners = listeners_;
  for (AdListener* listener : listeners) listener->onRewardReceived(currentUnit_);
}

void BaseAdManager::notifyRewardFailed() {
  const std::vector<AdListener*> listeners = listeners_;
  for (AdListener* listener : listeners) listener->onRewardFailed(currentUnit_);
}

void BaseAdManager::showBanner() {
  if (!isEnabled()) return;
  bannerWanted_ = true;
  if (!bannerTempHidden_) doShowBanner();
}

void BaseAdManager::hideBanner() {
  bannerWanted_ = false;
  doHideBanner();
}

float BaseAdManager::getBannerHeight() { return isEnabled() ? mellix::getBannerHeight() : 0.0f; }

void BaseAdManager::endRequest() {
  waiting_ = false;
  rewardEarned_ = false;
  scheduler()->unschedule(kTimeoutKey, this);
  dismissLoading();
}

bool BaseAdManager::unsolicited(const char* callback) const {
  if (waiting_) return false;
  engine::log("[BaseAdManager] %s with no request waiting; ignored", callback);
  return true;
}

void BaseAdManager::armTimeout() {
  scheduler()->unschedule(kTimeoutKey, this);
  scheduler()->schedule(
      [this](float) {
        engine::log("[BaseAdManager] unit %d: no answer from the ad layer", currentUnit_);
        endRequest();
        notifyRewardFailed();
      },
      this, kAnswerTimeout, 0, kAnswerTimeout, false, kTimeoutKey);
}

}  // namespace zorva::exp
