#pragma once
// The desktop's scriptable ad layer wired to the game's own AdProvider callbacks, for tests and
// game-sim: `engine::java::DesktopAds ads(gameAdNatives()); ads.install();`.
#include "app/launch/ad_exports.h"
#include "host/desktop_ads.h"

inline engine::java::AdProviderNatives gameAdNatives() {
  return {&Java_com_vorqane_ad_AdProvider_onRewardAdStarted, &Java_com_vorqane_ad_AdProvider_onRewardAdShowing,
          &Java_com_vorqane_ad_AdProvider_onRewardAdCompleted, &Java_com_vorqane_ad_AdProvider_onRewardAdClosed,
          &Java_com_vorqane_ad_AdProvider_onRewardAdFailed};
}
