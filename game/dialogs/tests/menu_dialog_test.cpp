/*
 * Drives the pause menu over a level double: its look, the three setting switches, the badge on
 * the exit button and the ways out. Restarting acts on the level directly, while leaving first
 * puts up the give-up question and how-to-play a dialog from a replaceable opener. During either
 * one the menu stays alive but shrinks to nothing, and it comes back if the player returns. The
 * tests follow this through the frame's scale, the opacities, the level's recorded calls and the
 * analytics events.
 */
#include "game/dialogs/menu_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "dialog_support.h"
#include "engine/text/label.h"
#include "game/dialogs/give_up_dialog.h"
#include "game/dialogs/switcher.h"
#include "game/progression/coin_hud.h"
#include "game/progression/coin_manager.h"

namespace {

// A dialog standing in for the how-to-play dialog.
class Helper : public PopupBase {
 public:
  bool init() override { return PopupBase::init(engine::Size(400, 400), 0); }
};

class MenuDialogTest : public dialogs_test::DialogTest {
 protected:
  // The opener is static and outlives the test, and the one set below captures local variables by
  // reference. Without the reset a later test could call into variables that no longer exist.
  void TearDown() override {
    MenuDialog::setHowToPlayOpener(nullptr);
    DialogTest::TearDown();
  }
  // Gives each menu a new level with an empty call list. The events from opening are cleared after
  // the animation, so a test that wants to see those has to create the menu itself.
  MenuDialog* openMenu() {
    level = runLevel();
    // As the board scene adds it.
    MenuDialog* d = zorva::create<MenuDialog>();
    if (d) level->addChild(d, zorva::kPopupLocalZ);
    h.advance(0.5f);
    analytics.events.clear();
    return d;
  }
  // Compares addresses only and never follows the given pointer, so it can be asked about a menu
  // that has already been destroyed.
  bool inScene(engine::Node* n) const {
    for (engine::Node* c : h.runningScene()->getChildren())
      if (c == n) return true;
    return false;
  }

  dialogs_test::LevelDouble* level = nullptr;
};

TEST_F(MenuDialogTest, OpensOverTheSceneWithItsLook) {
  level = runLevel();
  // Built by hand and not with the fixture's helper, which would clear the Pause_show event
  // checked here.
  auto* menu = zorva::create<MenuDialog>();
  ASSERT_NE(menu, nullptr);
  level->addChild(menu, zorva::kPopupLocalZ);
  h.advance(0.5f);
  EXPECT_EQ(menu->getOpacity(), MenuDialog::kDimOpacity);
  EXPECT_EQ(analytics.named("Pause_show").size(), 1u);
  auto* version = dynamic_cast<engine::Label*>(h.find("version_name", menu));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->getString().rfind("VERSION ", 0), 0u);
  // "VERSION " is eight characters long, so a longer text has an actual version behind it.
  EXPECT_GT(version->getString().size(), 8u);
  ASSERT_NE(menu->getSoundSwitcher(), nullptr);
  ASSERT_NE(menu->getMusicSwitcher(), nullptr);
  ASSERT_NE(menu->getVibrationSwitcher(), nullptr);
}

TEST_F(MenuDialogTest, EachSettingTogglesFromItsRowAndItsSwitch) {
  struct Case {
    const char* row;
    const char* key;
    std::function<Switcher*(MenuDialog*)> switcher;
    const char* off;
    const char* on;
  };
  // Each row names its button, the stored key, how to reach the switch and the two events, so all
  // three settings go through the same steps.
  const Case cases[] = {
      {"sound", Settings::kSoundOn, [](MenuDialog* m) { return m->getSoundSwitcher(); }, "Pause_sound_off", "Pause_sound_on"},
      {"music", Settings::kMusicOn, [](MenuDialog* m) { return m->getMusicSwitcher(); }, "Pause_music_off", "Pause_music_on"},
      {"vibration", Settings::kVibrationOn, [](MenuDialog* m) { return m->getVibrationSwitcher(); }, "Pause_vibrate_off",
       "Pause_vibrate_on"},
  };
  MenuDialog* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Switcher* sw = c.switcher(menu);
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->getStatus());
    analytics.events.clear();
    tapButton(std::string("btn_") + c.row, menu);
    // The default is the opposite of what is expected, here and for the second press, so a value
    // that was never stored fails the check.
    EXPECT_FALSE(Settings::getBool(c.key, true));
    EXPECT_FALSE(sw->getStatus());
    h.advance(0.6f);  // past the button's mute
    // The first press went to the whole row, this one goes to the switch itself; both have to flip
    // the setting and log an event.
    tapButton(std::string("switcher_") + c.row, menu);
    EXPECT_TRUE(Settings::getBool(c.key, false));
    EXPECT_TRUE(sw->getStatus());
    EXPECT_EQ(eventNames(), (std::vector<std::string>{c.off, c.on}));
  }
}

TEST_F(MenuDialogTest, TheSwitchesStartFromTheStoredSettings) {
  // Stored before the menu opens, since the switches take their first position from the settings.
  // Music is left alone and shows the default, on.
  Settings::set(Settings::kSoundOn, false);
  Settings::set(Settings::kVibrationOn, false);
  MenuDialog* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->getSoundSwitcher()->getStatus());
  EXPECT_TRUE(menu->getMusicSwitcher()->getStatus());
  EXPECT_FALSE(menu->getVibrationSwitcher()->getStatus());
}

TEST_F(MenuDialogTest, TheExitBadgeCountsPendingJigsawPieces) {
  for (int pieces : {0, 3}) {
    // Set before the menu is opened, because the badge is checked without any later update. At 0
    // the badge is hidden, at 3 it shows "3".
    CoinManager::shared()->setInt(kJigsaw, pieces);
    MenuDialog* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The badge is searched for below the exit button only, so one elsewhere in the menu would not
    // count.
    engine::Node* home = h.find("btn_home", menu);
    EXPECT_EQ(h.find("jigsaw_number_bg", home)->isVisible(), pieces > 0) << pieces;
    if (pieces > 0) {
      EXPECT_EQ(dynamic_cast<engine::Label*>(h.find("jigsaw_count", home))->getString(), "3");
    }
  }
}

TEST_F(MenuDialogTest, ContinueCloseAndTheBackKeyCloseTheMenu) {
  const struct {
    const char* how;
    std::vector<std::string> events;
  } cases[] = {{"btn_continue", {"Pause_continue"}}, {"btn_close", {"Pause_close"}}, {"back", {}}};
  // Three ways to close, told apart by what they leave behind: continue logs an event and answers
  // 1, close logs an event but gives no answer, and the back key does neither.
  for (const auto& c : cases) {
    MenuDialog* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<int> results;
    menu->setCallback([&](int r) { results.push_back(r); });
    if (std::string(c.how) == "back")
      h.pressBack();
    else
      tapButton(c.how, menu);
    EXPECT_TRUE(menu->isDismissing()) << c.how;
    EXPECT_EQ(eventNames(), c.events) << c.how;
    EXPECT_EQ(results, std::string(c.how) == "btn_continue" ? std::vector<int>{1} : std::vector<int>{}) << c.how;
    h.advance(0.5f);
    // By now the menu may have been destroyed, which is why only its address is looked for.
    EXPECT_FALSE(inScene(menu));
  }
}

TEST_F(MenuDialogTest, RestartReportsFirstThenRestartsAndCloses) {
  MenuDialog* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  tapButton("btn_replay", menu);
  const auto restarts = analytics.named("Pause_restart");
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_EQ(restarts[0].params["level"], "01-003");
  // The level receives the restart first and the report of it second; the comparison fixes that
  // order.
  EXPECT_EQ(level->calls, (std::vector<std::string>{"restart", "report:restart"}));
  EXPECT_TRUE(menu->isDismissing());
}

TEST_F(MenuDialogTest, TheGiveUpAnswersGiveUpCloseOrBringTheMenuBack) {
  // Yes gives up on the level, no closes the menu so that play goes on, and close goes back to the
  // menu. Only no makes the menu dismiss itself.
  const struct {
    const char* button;
    std::vector<std::string> calls;
    bool menuCloses;
    const char* event;
  } cases[] = {{"btn_yes", {"giveUp"}, false, "Pause_exit_yes"},
               {"btn_no", {}, true, "Pause_exit_no"},
               {"btn_close", {}, false, "Pause_exit_close"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    MenuDialog* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    tapButton("btn_home", menu);
    EXPECT_EQ(eventNames(), std::vector<std::string>{"Pause_exit"});
    // Fetches the question that the exit button has put up; the test doesn't create one.
    GiveUpDialog* question = open<GiveUpDialog>();
    ASSERT_NE(question, nullptr);
    h.advance(0.5f);
    EXPECT_FLOAT_EQ(menu->getFrame()->getScale(), 0);
    EXPECT_EQ(menu->getOpacity(), 0);
    // The coin display keeps its full opacity behind the question, unlike under how-to-play, where
    // it disappears with the rest.
    EXPECT_EQ(menu->getCoinHud()->getOpacity(), 255);
    // The question takes the back key and ignores it; the menu stays.
    h.pressBack();
    EXPECT_FALSE(question->isDismissing());
    EXPECT_FALSE(menu->isDismissing());
    tapButton(c.button, question);
    EXPECT_TRUE(question->isDismissing());
    EXPECT_EQ(level->calls, c.calls);
    EXPECT_EQ(menu->isDismissing(), c.menuCloses);
    EXPECT_EQ(analytics.named(c.event).size(), 1u);
    // The return to full size and dimming is animated, so it is checked half a second later and
    // only for the answer that brings the menu back.
    if (std::string(c.button) == "btn_close") {
      h.advance(0.5f);
      EXPECT_FLOAT_EQ(menu->getFrame()->getScale(), 1);
      EXPECT_EQ(menu->getOpacity(), MenuDialog::kDimOpacity);
    }
    h.advance(0.5f);
  }
}

TEST_F(MenuDialogTest, HowToPlayHidesTheMenuUntilItCloses) {
  MenuDialog* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // With no opener set the press only writes a log line. The menu must not hide itself here, as
  // there would be no dialog whose closing could bring it back.
  tapButton("btn_tutorial", menu);
  EXPECT_TRUE(logged("no how-to-play dialog"));
  EXPECT_FLOAT_EQ(menu->getFrame()->getScale(), 1);

  Helper* helper = nullptr;
  // The opener returns the dialog it has shown, which gives the menu something to wait for before
  // it reappears.
  MenuDialog::setHowToPlayOpener([&]() -> zorva::DialogBase* {
    helper = zorva::show<Helper>();
    return helper;
  });
  // Lets the button's mute from the first press run out; otherwise the second press would be
  // ignored and no helper would open.
  h.advance(0.6f);
  tapButton("btn_tutorial", menu);
  ASSERT_NE(helper, nullptr);
  h.advance(0.5f);
  EXPECT_FLOAT_EQ(menu->getFrame()->getScale(), 0);
  EXPECT_EQ(menu->getCoinHud()->getOpacity(), 0);
  EXPECT_FALSE(menu->isDismissing());
  // Closed through its own button, not through the menu, so the menu has to notice the closing by
  // itself.
  h.tapNode(helper->getFrame()->getChildByName("btn_close"));
  h.advance(0.5f);
  EXPECT_FLOAT_EQ(menu->getFrame()->getScale(), 1);
  EXPECT_EQ(menu->getCoinHud()->getOpacity(), 255);
}

}  // namespace
