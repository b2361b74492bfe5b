#pragma once
// The desktop's scriptable ad layer wired to the game's own AdProvider callbacks, for tests and
// game-sim: `engine::java::DesktopAds ads(gameAdNatives()); ads.install();`, and a listener that
// writes down what the ad manager tells.
#include <string>
#include <vector>

#include "app/launch/ad_exports.h"
#include "game/social/ad_manager.h"
#include "host/desktop_ads.h"

inline engine::java::AdProviderNatives gameAdNatives() {
  return {&Java_com_vorqane_ad_AdProvider_onRewardAdStarted, &Java_com_vorqane_ad_AdProvider_onRewardAdShowing,
          &Java_com_vorqane_ad_AdProvider_onRewardAdCompleted, &Java_com_vorqane_ad_AdProvider_onRewardAdClosed,
          &Java_com_vorqane_ad_AdProvider_onRewardAdFailed};
}

// Every outcome heard, in order: "+8" for a reward of unit 8, "-8" for a failure.
class HeardAdOutcomes : public AdListener {
 public:
  std::vector<std::string> outcomes;
  void onRewardReceived(kAdUnit unit) override { outcomes.push_back("+" + std::to_string(unit)); }
  void onRewardFailed(kAdUnit unit) override { outcomes.push_back("-" + std::to_string(unit)); }
};
