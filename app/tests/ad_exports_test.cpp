// The native methods of the advertising classes, called as the Java side calls them: fixed
// answers, the installed days, and reports that reach the ad manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launch/ad_exports.h"
#include "app/launch/tests/desktop_ads.h"
#include "app/settings.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "game/social/ad_manager.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"
#include "host/java_registry.h"

namespace {

class AdExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    engine::java::installDesktopEnv().reset();
    engine::java::JavaRegistry::instance().clear();
    engine::java::DesktopJavaSide().install();
    h.runScene(engine::Scene::create());
    AdManager::shared()->addListener(&heard);
  }
  void TearDown() override {
    AdManager::shared()->removeListener(&heard);
    for (const std::string& m : engine::java::DesktopEnv::instance().misuses()) ADD_FAILURE() << m;
    engine::logcap::setEcho(true);
  }
  static JNIEnv* env() { return engine::java::DesktopEnv::instance().env(); }

  engine::test::Harness h;
  HeardAdOutcomes heard;
};

}  // namespace

TEST_F(AdExportsTest, TheFixedAnswers) {
  EXPECT_EQ(Java_com_vorqane_ad_AdProvider_isRewardAd(env(), nullptr, 5), JNI_FALSE);
  EXPECT_EQ(Java_com_vorqane_ad_AdProvider_isRewardAd(env(), nullptr, 6), JNI_TRUE);
  EXPECT_EQ(Java_com_vorqane_ad_AdProvider_isRewardAd(env(), nullptr, -1), JNI_FALSE);
  EXPECT_EQ(Java_com_vorqane_ad_MellixAds_isAdEnabled(env(), nullptr), JNI_FALSE);
  EXPECT_EQ(Java_com_vorqane_ad_MellixAds_canShowOpenAd(env(), nullptr), 4);

  EXPECT_EQ(Java_com_vorqane_ad_MellixAds_getInstalledDays(env(), nullptr), 0) << "no first launch stored";
  Settings::set(Settings::kFirstLaunchTime, static_cast<int>(engine::clock::wallSeconds()));
  EXPECT_EQ(Java_com_vorqane_ad_MellixAds_getInstalledDays(env(), nullptr), 1) << "the day of the first launch";

  // Interstitial and app-open reports change nothing of the rewarded flow.
  Java_com_vorqane_ad_AdProvider_onInterstitialShowing(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onInterstitialClosed(env(), nullptr);
  Java_com_vorqane_ad_OpenAd_onOpenAdClosed(env(), nullptr);
  EXPECT_FALSE(AdManager::shared()->isWaiting());
  EXPECT_EQ(Java_com_vorqane_ad_MellixAds_canShowOpenAd(env(), nullptr), 4);
}

TEST_F(AdExportsTest, TheReportsReachTheManagerAndACloseWithoutCompletionPaysNothing) {
  AdManager::shared()->showRewardAd(kAdTimeout);
  Java_com_vorqane_ad_AdProvider_onRewardAdStarted(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdShowing(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdClosed(env(), nullptr);
  AdManager::shared()->showRewardAd(kAdBomb);
  Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdClosed(env(), nullptr);
  AdManager::shared()->showRewardAd(kAdSpin);
  Java_com_vorqane_ad_AdProvider_onRewardAdFailed(env(), nullptr);
  EXPECT_THAT(heard.outcomes, ::testing::ElementsAre("-8", "+9", "-20"));
}
