// The framework's ad-manager base through a small derived manager: one outcome a rewarded
// request, the overlay, interstitials behind the frequency rule, the banner and the open-ad code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/ads/base_ad_manager.h"
#include "framework/ui/dialog/dialog_base.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/tests/ui_test_support.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "host/desktop_java_side.h"
#include "host/java_registry.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A manager whose answers are plain fields, so a test can change them between two calls. Payments
// go to a journal, which must be set before any reward is sent.
class Ads : public zorva::exp::BaseAdManager {
 public:
  bool enabled = true;
  bool skipInterstitial = false;
  std::vector<std::string>* journal = nullptr;

  bool isEnabled() override { return enabled; }
  // Makes the unit visible in the recorded Java call: unit 8 asks for "place8".
  std::string getPlacementName(int unit) override { return "place" + std::to_string(unit); }
  void sendReward(int unit) override { journal->push_back("paid " + std::to_string(unit)); }
  // True means the interstitial is held back.
  bool freqCtrl(int) override { return skipInterstitial; }
};

// Writes to the same journal as the manager, so one list shows both whether a payment came and
// that it came before the listener heard of it.
class Heard : public zorva::exp::AdListener {
 public:
  std::vector<std::string>* journal = nullptr;
  void onRewardReceived(int unit) override { journal->push_back("+" + std::to_string(unit)); }
  void onRewardFailed(int unit) override { journal->push_back("-" + std::to_string(unit)); }
  void onInterstitialClosed() override { journal->push_back("interstitial closed"); }
  void onOpenAdClosed() override { journal->push_back("open ad closed"); }
};

class EmptyDialog : public zorva::DialogBase {
 public:
  void makeContent() override { content = engine::Node::create(); }
};

// Installs the desktop Java side, then joins one manager and one listener through a shared
// journal. Only unit 7 is configured as ready; the tests use 8 and 9 for requests on units that
// are not.
class BaseAdManagerTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::java::DesktopJavaConfig config;
    config.readyAdUnits = {7};
    // Done before the manager exists, so its calls to Java are recorded from the start.
    engine::java::DesktopJavaSide(config).install();
    ads = std::make_unique<Ads>();
    ads->journal = &journal;
    heard.journal = &journal;
    ads->addAdListener(&heard);
  }
  void TearDown() override {
    // The manager holds the listener's address, and members are destroyed in reverse order, heard
    // before ads. Ending the manager here keeps the listener and the journal alive for as long as
    // it can use them.
    ads.reset();
    UiTest::TearDown();
  }
  // The ad-class calls so far, "method(args)", and forgets them.
  std::vector<std::string> adCalls() {
    std::vector<std::string> out;
    for (const auto& call : engine::java::JavaRegistry::instance().calls()) {
      // Readiness queries are left out, so an empty result means that nothing was shown or hidden,
      // not that Java was never asked.
      if (call.cls != engine::java::kMellixAdsClass || call.method == "isAdReady") continue;
      std::string line = call.method + "(";
      for (size_t i = 0; i < call.args.size(); ++i) {
        if (i) line += ",";
        // Integers and strings are written out, so 8 and "place8" give "showAd(8,place8)". An
        // argument of another kind leaves only its comma.
        if (const auto* n = std::get_if<int32_t>(&call.args[i])) line += std::to_string(*n);
        if (const auto* s = std::get_if<std::string>(&call.args[i])) line += *s;
      }
      out.push_back(line + ")");
    }
    // Clears the whole record, including calls that were filtered out, so the next use reports
    // only what came after this one.
    engine::java::JavaRegistry::instance().clearCalls();
    return out;
  }
  bool overlayShown() const { return scene()->getChildByName(zorva::exp::LoadingLayer::kNodeName) != nullptr; }

  std::vector<std::string> journal;
  std::unique_ptr<Ads> ads;
  Heard heard;
};

}  // namespace

// Uses plain TEST because the fixture would already have made a manager, and the first check needs
// none alive.
TEST(BaseAdManagerInstance, IsTheLiveDerivedObject) {
  EXPECT_EQ(zorva::exp::BaseAdManager::getInstance(), nullptr) << "before any derived object";
  {
    Ads ads;
    EXPECT_EQ(zorva::exp::BaseAdManager::getInstance(), &ads);
  }
  EXPECT_EQ(zorva::exp::BaseAdManager::getInstance(), nullptr) << "never a destroyed one";
}

TEST_F(BaseAdManagerTest, EachRewardedRequestEndsOnce) {
  struct Case {
    const char* name;
    std::vector<void (Ads::*)()> callbacks;
    std::vector<std::string> journal;
  };
  using A = Ads;
  // Each row gives the callbacks in order and the full journal they must leave. Completion
  // followed by closing pays, and closing alone fails. In the last row the first close has already
  // ended the request with "-8", so the completion after it finds nothing to pay.
  const std::vector<Case> cases = {
      {"completed, closed", {&A::onRewardAdStarted, &A::onRewardAdShowing, &A::onRewardAdCompleted, &A::onRewardAdClosed},
       {"paid 8", "+8"}},
      {"closed early", {&A::onRewardAdStarted, &A::onRewardAdClosed}, {"-8"}},
      {"failed", {&A::onRewardAdFailed}, {"-8"}},
      {"completed twice, closed twice", {&A::onRewardAdCompleted, &A::onRewardAdCompleted, &A::onRewardAdClosed,
                                         &A::onRewardAdClosed}, {"paid 8", "+8"}},
      {"closed, then completed and closed again", {&A::onRewardAdClosed, &A::onRewardAdCompleted, &A::onRewardAdClosed},
       {"-8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    // All rows share one manager, so each must leave no request waiting, or the next row's journal
    // would begin with a failure for the old one.
    ads->showRewarded(8);
    EXPECT_THAT(adCalls(), ElementsAre("showAd(8,place8)"));
    EXPECT_TRUE(overlayShown());
    for (auto callback : c.callbacks) (ads.get()->*callback)();
    EXPECT_EQ(journal, c.journal);
    EXPECT_FALSE(ads->isWaiting());
    // Waiting ends at once, but the overlay is given half a second to go.
    h().advance(0.5f);
    EXPECT_FALSE(overlayShown());
  }

  // Nothing waits: every callback is ignored.
  journal.clear();
  // The last row has ended its request, so these three arrive with none open.
  ads->onRewardAdCompleted();
  ads->onRewardAdClosed();
  ads->onRewardAdFailed();
  EXPECT_THAT(journal, IsEmpty());
  EXPECT_TRUE(logged("onRewardAdClosed with no request waiting; ignored"));
}

TEST_F(BaseAdManagerTest, ARequestWithNoAnswerTimesOutAndReleasesTheOverlay) {
  ads->showRewarded(9);
  // Stops one second short of the limit. The next step of 1.5 seconds goes half a second past it.
  h().advance(zorva::exp::BaseAdManager::kAnswerTimeout - 1.0f);
  EXPECT_THAT(journal, IsEmpty());
  EXPECT_TRUE(overlayShown());
  h().advance(1.5f);
  EXPECT_THAT(journal, ElementsAre("-9"));
  EXPECT_FALSE(ads->isWaiting());
  h().advance(0.5f);
  EXPECT_FALSE(overlayShown());
  ads->onRewardAdCompleted();
  ads->onRewardAdClosed();
  EXPECT_THAT(journal, ElementsAre("-9")) << "a late answer pays nothing";
}

TEST_F(BaseAdManagerTest, ANewRequestEndsTheWaitingOneFirst) {
  ads->showRewarded(8);
  // The completion alone pays nothing: the journal below has no "paid 8". Payment waits for the
  // close, and by then request 8 has been ended as failed by request 9, which must not inherit its
  // completion.
  ads->onRewardAdCompleted();
  ads->showRewarded(9);
  ads->onRewardAdClosed();
  EXPECT_THAT(journal, ElementsAre("-8", "-9")) << "the completion belonged to the first request";
}

TEST_F(BaseAdManagerTest, AReadyVideoBlocksAtOnceAndItsStartRemovesTheOverlay) {
  ads->showRewarded(7);
  EXPECT_TRUE(overlayShown()) << "touches are blocked at once";
  // The start removes the overlay but leaves the request open, since the outcome comes only with a
  // later callback.
  ads->onRewardAdStarted();
  h().advance(0.5f);
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(ads->isWaiting()) << "the video plays on";
  EXPECT_GT(ads->lastAdTime(), 0);
}

TEST_F(BaseAdManagerTest, InterstitialsFollowTheFrequencyRule) {
  // Two separate reasons to hold back are tried in turn, first the frequency rule and then ads
  // being off. Neither may reach showAd.
  ads->skipInterstitial = true;
  ads->showInterstitial(2);
  ads->skipInterstitial = false;
  ads->enabled = false;
  ads->showInterstitial(2);
  EXPECT_THAT(adCalls(), IsEmpty());
  EXPECT_TRUE(logged("[BaseAdManager]: freq ctrl"));
  ads->enabled = true;
  ads->showInterstitial(2);
  EXPECT_THAT(adCalls(), ElementsAre("showAd(2,place2)"));
  ads->onInterstitialClosed();
  // No open ad was requested here; the close is passed on to the listener all the same.
  ads->onOpenAdClosed();
  EXPECT_THAT(journal, ElementsAre("interstitial closed", "open ad closed"));
}

TEST_F(BaseAdManagerTest, TheBannerShowsOnlyWhenWantedAndInFront) {
  // Eight steps give six Java calls. showBanner during the temporary hide only keeps the wish,
  // which restoreBanner then carries out. The last onForeground does nothing, because hideBanner
  // has withdrawn the wish.
  ads->showBanner();
  ads->onBackground();
  ads->onForeground();
  ads->tempHideBanner();
  ads->showBanner();  // wanted, but hidden for now
  ads->restoreBanner();
  ads->hideBanner();
  ads->onForeground();
  EXPECT_THAT(adCalls(), ElementsAre("showBannerAd()", "hideBannerAd()", "showBannerAd()", "hideBannerAd()",
                                     "showBannerAd()", "hideBannerAd()"));
  EXPECT_FALSE(ads->isBannerShowing());

  ads->enabled = false;
  ads->showBanner();
  EXPECT_FALSE(ads->isBannerShowing());
  EXPECT_EQ(ads->getBannerHeight(), 0.0f);
  EXPECT_THAT(adCalls(), IsEmpty()) << "ads off: the Java side is not asked";
}

TEST_F(BaseAdManagerTest, TheOpenAdCode) {
  EXPECT_EQ(ads->canShowOpenAd(), 0);
  ads->setJumpToStoreToRate();
  // Reading the code uses up the store jump, so the second call gives 0 again. Code that asks
  // twice would lose it.
  EXPECT_EQ(ads->canShowOpenAd(), 7);
  EXPECT_EQ(ads->canShowOpenAd(), 0) << "the store jump counts once";
  auto* dialog = zorva::create<EmptyDialog>(0.0f);
  ASSERT_NE(dialog, nullptr);
  scene()->addChild(dialog);
  EXPECT_EQ(ads->canShowOpenAd(), 2);
  ads->enabled = false;
  // The dialog is still in the scene, so this also shows the order of the checks: ads being off
  // gives 4 before the dialog can give 2.
  EXPECT_EQ(ads->canShowOpenAd(), 4);
}
