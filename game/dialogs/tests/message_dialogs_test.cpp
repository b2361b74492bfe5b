/*
 * Opens each small message popup in turn and tries the back key, a tap outside the panel and its
 * button, to see which of them closes it. Only the quit question gives way to the back key; the
 * others have to stay on the scene until their button is pressed. Separate tests cover the answer
 * that ends the application and messages that must appear exactly as given. A popup is held by
 * reference while it is tested, so its parent can be read after it has closed.
 */
#include "game/dialogs/message_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/ref.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "settings_support.h"

namespace {

class MessageDialogsTest : public settings_test::SettingsTest {
 protected:
  // The text of the title label in the panel, empty without a title.
  static std::string titleOf(PopupBase* dialog) {
    if (!dialog->getTitle()) return "";
    auto* label = dynamic_cast<engine::Label*>(dialog->getTitle()->getChildByName("title"));
    return label ? label->getString() : "";
  }
};

// Each popup's look and its one way out (its button), and that the back key closes only the
// quit question.
TEST_F(MessageDialogsTest, EachPopupClosesThroughItsButton) {
  // The popup is opened through a function, so each one is created in its own round and not while
  // the table is built.
  struct Case {
    const char* name;
    std::function<PopupBase*()> open;
    bool closeButton;
    const char* title;
    const char* button;
    bool backKeyCloses;
  };
  // An empty title stands for a popup without one. The close button and the title are independent
  // of how the popup reacts to the back key: the permission popup has a close button too, yet
  // stays.
  const Case cases[] = {
      {"quit", [] { return zorva::show<BackConfirmDialog>(); }, true, "", "btn_no", true},
      {"message", [] { return zorva::show<ConfirmDialog>(std::string("Code redeemed")); }, false, "ERROR", "btn_ok",
       false},
      {"error", [] { return zorva::show<ErrorDialog>(); }, false, "ERROR", "btn_ok", false},
      {"no network", [] { return zorva::show<NetErrorDialog>(); }, false, "NO INTERNET", "btn_yes", false},
      {"permission", [] { return zorva::show<OpenSystemSettingDialog>(); }, true, "", "btn_setting", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupBase* dialog = c.open();
    ASSERT_NE(dialog, nullptr);
    const engine::RefPtr<PopupBase> keep(dialog);  // still readable once it has closed
    settleAnimations();
    EXPECT_EQ(dialog->getFrame()->getChildByName("btn_close") != nullptr, c.closeButton);
    EXPECT_EQ(titleOf(dialog), c.title);

    h.pressBack();
    settleAnimations();
    EXPECT_EQ(dialog->getParent() == nullptr, c.backKeyCloses);
    // The quit question is already gone at this point, so its button can't be tapped in this
    // round.
    if (c.backKeyCloses) continue;
    h.tap({10, 10});  // outside the panel
    settleAnimations();
    ASSERT_EQ(dialog->getParent(), scene);

    tapId(dialog, c.button);
    settleAnimations();
    EXPECT_EQ(dialog->getParent(), nullptr);
  }
  // Leaving the quit question with the back key must not count as a yes.
  EXPECT_FALSE(engine::Director::getInstance()->isEnded());
  EXPECT_EQ(javaCalls("openSetting"), 1);
  // Counted over the whole loop: the message popup carries the same ERROR title as the error popup
  // but doesn't log this event.
  EXPECT_EQ(events.named("Error_dialog_show").size(), 1u);
  EXPECT_EQ(events.named("Net_error_dialog_show").size(), 1u);
}

TEST_F(MessageDialogsTest, YesToTheQuitQuestionEndsTheApplication) {
  auto* dialog = zorva::show<BackConfirmDialog>();
  ASSERT_NE(dialog, nullptr);
  settleAnimations();
  tapId(dialog, "btn_yes");
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(MessageDialogsTest, AMessageIsShownAsGivenNotLookedUp) {
  // The first message is also a key in the string tables, and would turn into "SETTINGS" if it
  // were looked up. The others are an empty text and one with a percent sign and markup, which
  // must stay unchanged.
  for (const std::string& message : {std::string("SETTING"), std::string(), std::string("50% off: <b>now</b>")}) {
    auto* dialog = zorva::show<ConfirmDialog>(message);
    ASSERT_NE(dialog, nullptr);
    auto* label = byId<engine::Label>(dialog, "label_msg");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), message);
    // Removed at once, without the closing animation, so the popups of the three rounds don't pile
    // up.
    dialog->removeFromParent();
  }
}

}  // namespace
