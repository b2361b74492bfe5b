// The prompts the chapter map offers between pieces, through the game's own hooks: the sign-in
// dialog and the rate-us dialog open on the map when their gates are due (the desktop's remote
// thresholds: sign-in at 3, 10 and 30 levels, rate us at 5, 20, 50 and 100), their counters move
// on, the rate-us answer is kept, and the map's sequence still ends.
#include <gtest/gtest.h>

#include <string>

#include "framework/ui/button/flat_button.h"
#include "framework/ui/feedback/rate_us_dialog.h"
#include "framework/ui/layout/placement.h"
#include "game/dialogs/account_dialogs.h"
#include "game/progression/jigsaw_cell_finish_dialog.h"
#include "game/progression/tests/map/map_support.h"

namespace {

class MapPromptTest : public map_test::MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // The game's own map host in place of the counting one.
    installGameHooks();
  }

  // The piece of the 30th finish arrives on a fresh map.
  JigsawScene* arrive() {
    progressTo(30);
    pending(true);
    JigsawScene* map = openMap();
    if (map) map->showJigsawAnim(0);
    return map;
  }
  bool sequenceOver(JigsawScene* map) {
    auto* play = zorva::findChildById<zorva::FlatButton>(map, "btn_play");
    return !map->sequenceRunning() && !find<zorva::DialogBase>() && play && play->isTouchEnabled();
  }
};

TEST_F(MapPromptTest, ADuePromptOpensItsDialogOnTheMapAndIsNotDueAgainAfterIt) {
  struct Case {
    const char* name;
    int guideShown;   // loginGuidShowCount before: 3 uses up every threshold
    bool rateClicked;  // rateUsClicked before
    bool signIn;       // the sign-in dialog is expected, else the rate-us dialog
    const char* answer;
    int guideAfter, rateShownAfter;
    bool rateClickedAfter;
  };
  const Case cases[] = {
      // 30 levels: both gates skip to their highest threshold reached, then count the prompt.
      {"sign-in guide", 0, true, true, "btn_close", 3, 0, true},
      {"rate us, five stars", 3, false, false, "star_5", 3, 2, true},
      {"rate us, later", 3, false, false, "btn_close", 3, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings::set(Settings::kLoginGuideShownCount, c.guideShown);
    Settings::set(Settings::kRateUsClicked, c.rateClicked);
    Settings::set(Settings::kRateUsShownCount, 0);
    const size_t guides = events("guide_login_show");
    const int coins = CoinManager::shared()->getCoins();
    JigsawScene* map = arrive();
    ASSERT_NE(map, nullptr);
    engine::Node* page = nullptr;
    engine::Node* dialog = nullptr;
    if (c.signIn) {
      ASSERT_TRUE(h.runUntil([&] { return (dialog = find<SignInDialog>()) != nullptr; }, 6));
      page = dialog;
    } else {
      zorva::RateUsDialog* rate = nullptr;
      ASSERT_TRUE(h.runUntil([&] { return (rate = find<zorva::RateUsDialog>()) != nullptr; }, 6));
      dialog = rate;
      page = rate->getPageNode(zorva::RateUsDialog::kGreet);
    }
    // A due prompt sends the coins straight: no piece reward dialog.
    EXPECT_EQ(find<JigsawCellFinishDialog>(), nullptr);
    EXPECT_EQ(storedCoins(), coins + 50);
    EXPECT_EQ(events("guide_login_show") - guides, c.signIn ? 1u : 0u);
    EXPECT_EQ(Settings::getInt(Settings::kLoginGuideShownCount, 0), c.guideAfter);
    EXPECT_EQ(Settings::getInt(Settings::kRateUsShownCount, 0), c.rateShownAfter);
    h.advance(1);
    h.tapNode(zorva::findChildById<engine::Node>(page, c.answer));
    ASSERT_TRUE(h.runUntil([&] { return sequenceOver(map); }, 6));
    EXPECT_EQ(Settings::getBool(Settings::kRateUsClicked, false), c.rateClickedAfter);

    // The next piece finds the gate moved on: the piece reward dialog, no prompt.
    JigsawScene* next = arrive();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(h.runUntil([&] { return find<JigsawCellFinishDialog>() != nullptr; }, 6));
    EXPECT_EQ(find<SignInDialog>(), nullptr);
    EXPECT_EQ(find<zorva::RateUsDialog>(), nullptr);
    find<JigsawCellFinishDialog>()->close();
    ASSERT_TRUE(h.runUntil([&] { return sequenceOver(next); }, 6));
    EXPECT_EQ(Settings::getInt(Settings::kLoginGuideShownCount, 0), c.guideAfter);
    EXPECT_EQ(Settings::getInt(Settings::kRateUsShownCount, 0), c.rateShownAfter);
  }
}

}  // namespace
