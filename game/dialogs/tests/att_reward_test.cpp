// The tracking-permission reward: paid once, its two buttons, and the entry that goes away when
// pressed. (That no screen opens either while the feature is off is the home scene's test.)
#include "game/dialogs/att_reward.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "engine/base/ref.h"
#include "framework/ui/dialog/factories.h"
#include "game/progression/coin_manager.h"
#include "settings_support.h"

namespace {

class AttRewardTest : public settings_test::SettingsTest {
 protected:
  // The sum of the three tools. It shows that nine were added, but not how the nine are shared out
  // among them.
  static int tools() {
    CoinManager* items = CoinManager::shared();
    return items->getCount(kChange) + items->getCount(kHints) + items->getCount(kRefresh);
  }
};

// The paid flag is in the settings, which outlive the restart. A guard held only in memory would
// stop the second call and let the third one pay again.
TEST_F(AttRewardTest, TheRewardIsPaidOnceOnly) {
  const int before = tools();
  AttRewardDialog::sendReward();
  EXPECT_EQ(tools(), before + 9);
  EXPECT_TRUE(Settings::getBool(Settings::kHasGetAttReward, false));
  EXPECT_EQ(events.named("att_reward_show").size(), 1u);

  AttRewardDialog::sendReward();
  h.restart();  // and after the next start
  AttRewardDialog::sendReward();
  EXPECT_EQ(tools(), before + 9);
  EXPECT_EQ(events.named("att_reward_show").size(), 1u);
}

TEST_F(AttRewardTest, OkPaysAndClosesAndTheOtherButtonOnlyCloses) {
  // Two earlier showings, so the dialog of the first case reports 2 + 1 = 3.
  Settings::set(Settings::kShowAttRewardCount, 2);
  struct Case {
    const char* button;
    int paid;
    const char* event;  // "" when the button sends none of its own
  };
  const Case cases[] = {{"btn_close", 0, "ATT_exp_click_no"}, {"btn_ok", 9, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Cleared for each case, so that a reward refused as a repeat can't be mistaken for a button
    // that doesn't pay.
    Settings::set(Settings::kHasGetAttReward, false);
    const int before = tools();
    AttRewardDialog* dialog = zorva::show<AttRewardDialog>();
    ASSERT_NE(dialog, nullptr);
    // Closing takes the dialog off the scene, which could free it; this reference lets its parent
    // be read afterwards.
    const engine::RefPtr<AttRewardDialog> keep(dialog);
    EXPECT_EQ(dialog->getFrame()->getChildByName("btn_close"), nullptr) << "no close button of the panel's own";
    settleAnimations();
    tapId(dialog, c.button);
    settleAnimations();
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(tools(), before + c.paid);
    if (*c.event) {
      ASSERT_EQ(events.named(c.event).size(), 1u);
      EXPECT_EQ(events.named(c.event)[0].params, (nlohmann::json{{"count", 3}})) << "earlier showings + 1";
    }
  }
  // One showing for each of the two cases.
  EXPECT_EQ(events.named("ATT_exp_show").size(), 2u);
}

TEST_F(AttRewardTest, PressingTheEntryRemovesItAndOpensNothing) {
  AttRewardEntry* entry = zorva::make<AttRewardEntry>(scene);
  ASSERT_NE(entry, nullptr);
  const engine::RefPtr<AttRewardEntry> keep(entry);  // readable once it has gone
  entry->setPosition(375, 667);
  EXPECT_EQ(entry->getContentSize(), engine::Size(100, 100));
  // Sent as the entry is made, before any tap.
  EXPECT_EQ(events.named("att_reward_entry_show").size(), 1u);
  h.tapNode(entry);
  h.advance(0.3f);
  EXPECT_EQ(entry->getParent(), nullptr);
  // Looks at the scene's direct children, where a dialog opened by the tap would be expected.
  for (engine::Node* child : scene->getChildren()) EXPECT_EQ(dynamic_cast<AttRewardDialog*>(child), nullptr);
}

}  // namespace
