#include "host/desktop_ads.h"

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "engine/scene/director.h"
#include "engine/scene/scheduler.h"
#include "host/desktop_java_side.h"

namespace engine::java {

namespace {

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }

}  // namespace

DesktopAds::DesktopAds(AdProviderNatives natives, JavaRegistry& registry) : natives_(natives), registry_(registry) {}

DesktopAds::~DesktopAds() { scheduler()->removeTarget(this); }

void DesktopAds::install() {
  registry_.define(kMellixAdsClass, "isAdReady", "(I)Z", [this](const std::vector<JValue>&) {
    return JValue{next().ready};
  });
  registry_.define(kMellixAdsClass, "showAd", "(ILjava/lang/String;)V", [this](const std::vector<JValue>& args) {
    const auto* unit = args.size() > 0 ? std::get_if<int32_t>(&args[0]) : nullptr;
    const auto* placement = args.size() > 1 ? std::get_if<std::string>(&args[1]) : nullptr;
    onShowAd(unit ? *unit : 0, placement ? *placement : std::string());
    return JValue{};
  });
}

void DesktopAds::push(AdScript script) { queue_.push_back(script); }

void DesktopAds::onShowAd(int32_t unit, const std::string& placement) {
  const AdScript script = next();
  if (!queue_.empty()) queue_.pop_front();
  shown_.push_back({unit, placement, script.answer});
  switch (script.answer) {
    case AdAnswer::kCompleted:
      pending_.insert(pending_.end(), {natives_.onRewardAdStarted, natives_.onRewardAdShowing,
                                       natives_.onRewardAdCompleted, natives_.onRewardAdClosed});
      break;
    case AdAnswer::kClosedEarly:
      pending_.insert(pending_.end(),
                      {natives_.onRewardAdStarted, natives_.onRewardAdShowing, natives_.onRewardAdClosed});
      break;
    case AdAnswer::kFailed:
      pending_.push_back(natives_.onRewardAdFailed);
      break;
    case AdAnswer::kNoAnswer:
      break;
  }
  // Called from inside the game's bridge call: the answers start on the next frame.
  if (!pending_.empty() && !scheduler()->isUpdateScheduled(this))
    scheduler()->scheduleUpdate(this, 0, false, [this](float) { sendOne(); });
}

void DesktopAds::sendOne() {
  if (pending_.empty()) {
    scheduler()->unscheduleUpdate(this);
    return;
  }
  const Native native = pending_.front();
  pending_.pop_front();
  if (native) native(jni::Helper::getEnv(), nullptr);
  else log("desktop ads: no native method given for an AdProvider callback; skipped");
  if (pending_.empty()) scheduler()->unscheduleUpdate(this);
}

}  // namespace engine::java
