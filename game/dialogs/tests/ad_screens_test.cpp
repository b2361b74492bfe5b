// The screens the game installs for the ad manager: the collect dialog of the manager's own coins
// and the no-network dialog, as a player meets them.
#include <gtest/gtest.h>

#include "dialog_support.h"
#include "framework/services/db/user_property.h"
#include "framework/ui/button/flat_button.h"
#include "game/dialogs/message_dialogs.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/social/ad_manager.h"

namespace {

using engine::java::AdAnswer;

class AdScreensTest : public dialogs_test::DialogTest {
 protected:
  // The coins a restarted process reads from the store.
  static int storedCoins() {
    zorva::UserProperty reopened;
    return CoinManager(&reopened).getCoins();
  }
};

TEST_F(AdScreensTest, TheFreeCoinsVideoShowsItsCoinsAndPaysThemOnce) {
  CoinManager::shared()->setInt(kCoins, 40);
  ads.push({true, AdAnswer::kCompleted});
  AdManager::shared()->showRewardAd(kAdBigPicFree);
  h.step(6);
  h.advance(0.6f);  // the claim button fades in
  CollectCoinDialog* collect = open<CollectCoinDialog>();
  ASSERT_NE(collect, nullptr);
  EXPECT_EQ(collect->getItems().at(kCoins), AdManager::kBigPicFreeCoins);
  EXPECT_EQ(storedCoins(), 140);
  h.tapNode(collect->getClaimButton());
  h.advance(1);
  EXPECT_EQ(open<CollectCoinDialog>(), nullptr);
  EXPECT_EQ(storedCoins(), 140);
  EXPECT_EQ(CoinManager::shared()->getCoins(), 140);
}

TEST_F(AdScreensTest, OfflineWithNoVideoTheNoNetworkDialogOpensAndNothingIsPaid) {
  engine::java::DesktopJavaConfig config = engine::java::DesktopJavaConfig::standard();
  config.networkStatus = "offline";
  engine::java::DesktopJavaSide(config).install();
  ads.install();  // the scripted ad layer over the host's
  ads.setDefault({false, AdAnswer::kCompleted});
  CoinManager::shared()->setInt(kCoins, 40);
  AdManager::shared()->showRewardAd(kAdBigPicFree);
  h.step(6);
  EXPECT_NE(open<NetErrorDialog>(), nullptr);
  EXPECT_EQ(open<CollectCoinDialog>(), nullptr);
  EXPECT_TRUE(ads.shown().empty());
  EXPECT_EQ(storedCoins(), 40);
}

}  // namespace
