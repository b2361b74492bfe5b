// Rewarded videos end to end: the manager asks the desktop's scripted ad layer through the
// bridge, and the answers come back through the exported AdProvider callbacks on later frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/launch/tests/desktop_ads.h"
#include "app/settings.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/tests/test_support.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "game/progression/coin_manager.h"
#include "game/social/ad_manager.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"

using engine::java::AdAnswer;
using engine::java::AdScript;
using engine::java::JavaRegistry;
using engine::java::JValue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// What one listener heard, in order: "+8" for a reward of unit 8, "-8" for a failure.
class Heard : public AdListener {
 public:
  // Keeping sign and unit in one string lets a single ElementsAre check result, unit, order and
  // count together.
  std::vector<std::string> outcomes;
  void onRewardReceived(kAdUnit unit) override { outcomes.push_back("+" + std::to_string(unit)); }
  void onRewardFailed(kAdUnit unit) override { outcomes.push_back("-" + std::to_string(unit)); }
};

// Records what the manager asks the game to display, without building any dialog.
class Screens : public AdScreens {
 public:
  int noNetwork = 0;
  std::vector<int> collected;
  void showNoNetwork() override { ++noNetwork; }
  void showCoinsCollected(int coins) override { collected.push_back(coins); }
};

class AdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    zorva::BaseDbHelper::setFolder(h.writableDir());
    engine::java::installDesktopEnv().reset();
    // The registry is emptied before the Java side and the ad layer are installed, so their
    // answers are not wiped again.
    java().clear();
    java().clearCalls();
    engine::java::DesktopJavaSide().install();
    ads.install();
    // The waiting overlay is looked up among the children of the running scene, so there has to be
    // one.
    h.runScene(engine::Scene::create());
    manager()->addListener(&heard);
    manager()->setScreens(&screens);
  }
  // The manager outlives the fixture and was given plain pointers to heard and screens; both are
  // taken back before those members are destroyed.
  void TearDown() override {
    manager()->removeListener(&heard);
    manager()->setScreens(nullptr);
    for (const std::string& m : engine::java::DesktopEnv::instance().misuses()) ADD_FAILURE() << m;
    engine::logcap::setEcho(true);
  }

  static JavaRegistry& java() { return JavaRegistry::instance(); }
  static AdManager* manager() { return AdManager::shared(); }
  static JNIEnv* env() { return engine::java::DesktopEnv::instance().env(); }

  // Defining the method again replaces the earlier answer, so a test can change the network status
  // between videos.
  void setNetwork(const std::string& status) {
    java().define(mellix::kJavaClass, "getNetworkStatus", "()Ljava/lang/String;",
                  [status](const auto&) { return JValue{status}; });
  }
  bool overlayShown() const {
    return h.runningScene()->getChildByName(zorva::exp::LoadingLayer::kNodeName) != nullptr;
  }
  std::vector<std::string> adEvents() const {
    std::vector<std::string> out;
    // Events of other kinds share the recorder; rfind with position 0 keeps only names that start
    // with "Ad_".
    for (const auto& e : events.events)
      if (e.name.rfind("Ad_", 0) == 0) out.push_back(e.name);
    return out;
  }
  // Requests through a caller of its own and collects that caller's outcomes.
  std::vector<bool> outcomes;
  // ASSERT_TRUE only leaves this helper, not the test, and needs a function returning void.
  void requestVideo(RewardedVideo& video, kAdUnit unit) {
    ASSERT_TRUE(video.request(unit, [this](bool rewarded) { outcomes.push_back(rewarded); }));
  }

  engine::test::Harness h;
  svc_test::EventRecorder events;
  // Receives the game's native callbacks, so a scripted answer takes the same way in as the direct
  // Java_ calls in the tests.
  engine::java::DesktopAds ads{gameAdNatives()};
  Heard heard;
  Screens screens;
};

}  // namespace

TEST_F(AdManagerTest, EachAnswerOfTheAdLayerGivesItsOneOutcome) {
  // The script holds whether a video is ready and how it ends. The overlay is expected exactly
  // where the video is not ready yet.
  struct Case {
    const char* name;
    AdScript script;
    bool rewarded;
    bool overlay;  // the overlay shows while the request waits
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"ready, watched to the end", {true, AdAnswer::kCompleted}, true, false,
       {"Ad_rewarded_video_click", "Ad_timeout_video_click", "Ad_rewarded_video_show", "Ad_timeout_video_show",
        "Ad_rewarded_video_showing", "Ad_timeout_video_showing", "Ad_rewarded_video_end", "Ad_timeout_video_end"}},
      {"loading, watched to the end", {false, AdAnswer::kCompleted}, true, true,
       {"Ad_rewarded_video_click", "Ad_timeout_video_click", "Ad_rewarded_video_show", "Ad_timeout_video_show",
        "Ad_rewarded_video_showing", "Ad_timeout_video_showing", "Ad_rewarded_video_end", "Ad_timeout_video_end"}},
      {"closed early", {true, AdAnswer::kClosedEarly}, false, false,
       {"Ad_rewarded_video_click", "Ad_timeout_video_click", "Ad_rewarded_video_show", "Ad_timeout_video_show",
        "Ad_rewarded_video_showing", "Ad_timeout_video_showing"}},
      {"failed", {false, AdAnswer::kFailed}, false, true, {"Ad_rewarded_video_click", "Ad_timeout_video_click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.outcomes.clear();
    outcomes.clear();
    events.events.clear();
    ads.push(c.script);
    // A new caller for each round, so no waiting state is carried from one case to the next.
    RewardedVideo video;
    requestVideo(video, kAdTimeout);
    EXPECT_EQ(overlayShown(), c.overlay);
    EXPECT_TRUE(outcomes.empty()) << "never inside the request";
    // The answers arrive on later frames; six are enough for the longest script here, from loading
    // to closed.
    h.step(6);
    // kAdTimeout is unit 8, hence "+8" or "-8". The listener and the caller are told separately,
    // and each must hear exactly one outcome.
    EXPECT_THAT(heard.outcomes, ElementsAre(c.rewarded ? "+8" : "-8"));
    EXPECT_THAT(outcomes, ElementsAre(c.rewarded));
    EXPECT_FALSE(video.waiting());
    EXPECT_FALSE(manager()->isWaiting());
    EXPECT_EQ(adEvents(), c.events);
    h.advance(0.5f);
    EXPECT_FALSE(overlayShown()) << "the overlay goes with the outcome";
  }
  // shown() counts what the platform was asked for, not what was watched: the failed video is
  // among the four.
  ASSERT_EQ(ads.shown().size(), cases.size());
  EXPECT_EQ(ads.shown()[0].placement, "timeout");
}

TEST_F(AdManagerTest, ARequestWithNoAnswerTimesOutAndReleasesTheOverlay) {
  ads.push({false, AdAnswer::kNoAnswer});
  RewardedVideo video;
  requestVideo(video, kAdHints);
  EXPECT_TRUE(overlayShown());
  h.advance(AdManager::kAnswerTimeout - 1.0f);
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(overlayShown());
  // Together with the wait before, this reaches half a second past the limit, so the two checks
  // enclose the moment of the timeout.
  h.advance(1.5f);
  EXPECT_THAT(outcomes, ElementsAre(false));
  EXPECT_THAT(heard.outcomes, ElementsAre("-16"));
  h.advance(0.5f);
  EXPECT_FALSE(overlayShown());

  // The answer that comes after all pays nothing.
  Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdClosed(env(), nullptr);
  h.step(2);
  EXPECT_THAT(outcomes, ElementsAre(false));
  EXPECT_THAT(heard.outcomes, ElementsAre("-16"));
}

TEST_F(AdManagerTest, EveryWordFromTheAdLayerRestartsTheTimeout) {
  ads.push({true, AdAnswer::kNoAnswer});
  manager()->showRewardAd(kAdSpin);
  h.advance(AdManager::kAnswerTimeout - 1.0f);
  // Comes one second before the limit. With a limit of T seconds the next check falls at 2T - 2,
  // which is past T for any T above 2, so silence there proves that the count began again.
  Java_com_vorqane_ad_AdProvider_onRewardAdStarted(env(), nullptr);
  h.advance(AdManager::kAnswerTimeout - 1.0f);
  EXPECT_THAT(heard.outcomes, IsEmpty()) << "the video plays";
  // Completion alone only marks the video as earned; the closing that follows delivers the reward,
  // inside the callback and without another frame.
  Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdClosed(env(), nullptr);
  EXPECT_THAT(heard.outcomes, ElementsAre("+20"));
}

TEST_F(AdManagerTest, RepeatedAndUnsolicitedCallbacksPayNothing) {
  // Before any request.
  Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdClosed(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdFailed(env(), nullptr);
  EXPECT_THAT(heard.outcomes, IsEmpty());
  EXPECT_TRUE(engine::logcap::contains("onRewardAdClosed with no request waiting; ignored"));

  // Completed twice, then closed twice: one reward.
  ads.push({true, AdAnswer::kNoAnswer});
  // Taken before the video, so the later check measures the gain and does not depend on the
  // balance this test starts with.
  const int coins = CoinManager::shared()->getCoins();
  manager()->showRewardAd(kAdBigPicFree);
  Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdClosed(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdClosed(env(), nullptr);
  // The pair is repeated once the reward is paid: the request is closed, so even a full completed
  // and closed sequence earns nothing more.
  Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(env(), nullptr);
  Java_com_vorqane_ad_AdProvider_onRewardAdClosed(env(), nullptr);
  EXPECT_THAT(heard.outcomes, ElementsAre("+10"));
  // For this unit the manager itself adds the coins and shows them; a second payment would show in
  // the balance, in collected and in the outcomes.
  EXPECT_EQ(CoinManager::shared()->getCoins(), coins + AdManager::kBigPicFreeCoins);
  EXPECT_THAT(screens.collected, ElementsAre(AdManager::kBigPicFreeCoins));
  // Completion was reported four times in all, yet the end is logged once.
  EXPECT_EQ(events.named("Ad_rewarded_video_end").size(), 1u);
}

TEST_F(AdManagerTest, ACallerHearsOnlyItsOwnRequestOnce) {
  RewardedVideo first, second;
  std::vector<bool> firstHeard, secondHeard;
  ads.push({true, AdAnswer::kNoAnswer});
  ASSERT_TRUE(first.request(kAdHints, [&](bool r) { firstHeard.push_back(r); }));
  // The refused callback is dropped and the first one stays in place, which is why firstHeard
  // later holds a single entry.
  EXPECT_FALSE(first.request(kAdHints, [&](bool r) { firstHeard.push_back(r); })) << "one at a time";

  // A second caller asks for the same unit: the first request gives way, not rewarded.
  ads.push({true, AdAnswer::kCompleted});
  // Scripts are used in the order they were pushed: the first caller got the one without an
  // answer, this one gets the completed video.
  ASSERT_TRUE(second.request(kAdHints, [&](bool r) { secondHeard.push_back(r); }));
  h.step(6);
  EXPECT_THAT(firstHeard, ElementsAre(false));
  EXPECT_THAT(secondHeard, ElementsAre(true));
  // The replaced request fails before the new one succeeds, both under unit 16. The unit alone
  // therefore cannot tell the callers apart; each must be tied to its own request.
  EXPECT_THAT(heard.outcomes, ElementsAre("-16", "+16"));

  // Another screen's video of the same unit reaches neither caller.
  ads.push({true, AdAnswer::kCompleted});
  // Asks the manager directly, without a RewardedVideo. Both callers have had their outcome and
  // must not react to a third result for unit 16.
  manager()->showRewardAd(kAdHints);
  h.step(6);
  EXPECT_THAT(firstHeard, ElementsAre(false));
  EXPECT_THAT(secondHeard, ElementsAre(true));
}

TEST_F(AdManagerTest, ACallerThatGoesAwayHearsNothing) {
  std::vector<bool> got;
  {
    RewardedVideo video;
    // The caller is destroyed at the closing brace while its request is still open. Its callback
    // must go with it, though the video itself runs on.
    ASSERT_TRUE(video.request(kAdChange, [&](bool r) { got.push_back(r); }));
  }
  RewardedVideo cancelled;
  h.step(6);  // the first video runs to its end after its caller went
  ads.push({true, AdAnswer::kCompleted});
  ASSERT_TRUE(cancelled.request(kAdChange, [&](bool r) { got.push_back(r); }));
  // Withdraws the callback only. The manager still finishes the video, so the listeners hear a
  // second "+15".
  cancelled.cancel();
  EXPECT_FALSE(cancelled.waiting());
  h.step(6);
  EXPECT_THAT(got, IsEmpty());
  EXPECT_THAT(heard.outcomes, ElementsAre("+15", "+15")) << "the listeners still hear both";
}

TEST_F(AdManagerTest, ACompletionBeforeANewRequestDoesNotPayTheNewOne) {
  ads.push({true, AdAnswer::kNoAnswer});
  ads.push({true, AdAnswer::kNoAnswer});
  // Unit 8 is completed but never closed. The next request replaces it, so it ends as "-8"
  // although it was watched to the end.
  manager()->showRewardAd(kAdTimeout);
  Java_com_vorqane_ad_AdProvider_onRewardAdCompleted(env(), nullptr);
  manager()->showRewardAd(kAdBomb);
  // Closes unit 9, which had no completion of its own. Had the mark from unit 8 survived the
  // change of request, this would be "+9" instead of "-9".
  Java_com_vorqane_ad_AdProvider_onRewardAdClosed(env(), nullptr);
  EXPECT_THAT(heard.outcomes, ElementsAre("-8", "-9"));
}

TEST_F(AdManagerTest, OfflineWithNothingReadyShowsTheNoNetworkDialog) {
  setNetwork("offline");
  ads.setDefault({false, AdAnswer::kCompleted});
  RewardedVideo video;
  // The request is accepted even offline, so the caller is owed an outcome; it comes on the next
  // frame and not from within the call.
  requestVideo(video, kAdWand);
  EXPECT_TRUE(ads.shown().empty()) << "the platform is not asked";
  EXPECT_EQ(screens.noNetwork, 1);
  EXPECT_EQ(adEvents(), std::vector<std::string>{"Ad_rewarded_video_offline"});
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(outcomes.empty());
  h.step();
  EXPECT_THAT(outcomes, ElementsAre(false)) << "the caller still hears its one outcome";
  EXPECT_THAT(heard.outcomes, IsEmpty()) << "the listeners hear nothing";

  // A loaded video plays offline; any other status text counts as online.
  for (const char* status : {"offline", "Offline", "offline ", "wifi"}) {
    SCOPED_TRACE(status);
    setNetwork(status);
    // Only the exact text "offline" gets a ready video. The other three are still loading, so they
    // would end in the dialog if case or a trailing space were ignored.
    ads.push({std::string(status) == "offline", AdAnswer::kCompleted});
    heard.outcomes.clear();
    manager()->showRewardAd(kAdWand);
    h.step(6);
    EXPECT_THAT(heard.outcomes, ElementsAre("+25"));
  }
  // Still the one from the first request: none of the four videos opened the dialog.
  EXPECT_EQ(screens.noNetwork, 1);
}

TEST_F(AdManagerTest, ListenersAreToldInOrderAndAsOftenAsTheyAreListed) {
  Heard other;
  manager()->addListener(&other);
  // SetUp already listed this listener, so it now has two entries and hears every outcome twice.
  manager()->addListener(&heard);
  ads.push({true, AdAnswer::kClosedEarly});
  manager()->showRewardAd(kAdDailyFirstWin);
  h.step(6);
  EXPECT_THAT(heard.outcomes, ElementsAre("-24", "-24"));
  EXPECT_THAT(other.outcomes, ElementsAre("-24"));
  // Removes one entry of the two, which is why the last video adds a single "+24"; TearDown
  // removes the other.
  manager()->removeListener(&heard);
  manager()->removeListener(&other);
  ads.push({true, AdAnswer::kCompleted});
  manager()->showRewardAd(kAdDailyFirstWin);
  h.step(6);
  EXPECT_THAT(heard.outcomes, ElementsAre("-24", "-24", "+24"));
  EXPECT_THAT(other.outcomes, ElementsAre("-24"));
}

TEST_F(AdManagerTest, InterstitialUnitsShowNothing) {
  // Every unit below kFirstRewardedUnit is tried; none may reach the platform, log an event or
  // leave a request waiting.
  for (int unit = 0; unit < kFirstRewardedUnit; ++unit) manager()->show(static_cast<kAdUnit>(unit));
  h.step(6);
  EXPECT_TRUE(ads.shown().empty());
  EXPECT_TRUE(events.events.empty());
  EXPECT_FALSE(manager()->isWaiting());

  // A rewarded unit without a placement name asks with the empty name.
  manager()->show(kAdBuyOther);
  ASSERT_EQ(ads.shown().size(), 1u);
  EXPECT_EQ(ads.shown()[0].placement, "");
  // The second event name is built around the placement: "timeout" gives Ad_timeout_video_click,
  // and an empty placement leaves two underscores in a row.
  EXPECT_EQ(adEvents(), (std::vector<std::string>{"Ad_rewarded_video_click", "Ad__video_click"}));
}

TEST_F(AdManagerTest, InstalledDaysCountFromTheFirstLaunch) {
  EXPECT_EQ(manager()->getInstalledDays(), 0) << "no first launch stored";
  const int64_t now = engine::clock::wallSeconds();
  // Whole days since the first launch plus one: 86399 s is still day 1, 86400 s starts day 2, and
  // ten days and five seconds give 11. The 0 above is kept for a launch time that was never
  // stored.
  for (const auto& [ago, days] : std::vector<std::pair<int64_t, int>>{{0, 1}, {86399, 1}, {86400, 2}, {10 * 86400 + 5, 11}}) {
    Settings::set(Settings::kFirstLaunchTime, static_cast<int>(now - ago));
    EXPECT_EQ(manager()->getInstalledDays(), days) << ago << " s ago";
  }
}
