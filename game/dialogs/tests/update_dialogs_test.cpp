/*
 * Tests the two update offers: one built from a message with its own list of buttons, and a fixed
 * one that leads to the store. For the first, each test describes the buttons as JSON, binds them,
 * taps a button by its tag and then compares the reported code, the opened links or store visits,
 * and whether the dialog is still on the scene. The second is tapped under different network
 * states. The codes and links collect in lists shared by all offers of a test, so they are cleared
 * between cases.
 */
#include "game/dialogs/update_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/ref.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "settings_support.h"

using nlohmann::json;

namespace {

json button(const std::string& title, const std::string& action, const std::string& url = "") {
  // An empty address leaves the "url" key out altogether, so a case with "" tests a button that
  // carries no address.
  json b = {{"title", title}, {"action", action}};
  if (!url.empty()) b["url"] = url;
  return b;
}

class UpdateDialogTest : public settings_test::SettingsTest {
 protected:
  // What the update checker does with the factory: build, bind, place.
  UpdateDialog* offer(const json& buttons, const std::string& message = "Fresh tiles inside") {
    auto* dialog = dynamic_cast<UpdateDialog*>(makeUpdateDialog());
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    // The message is bound before the dialog joins the scene, so the panel already has its content
    // and size when it appears.
    dialog->bindMessage({{"id", 7}, {"title", "New version"}, {"msg", message}, {"buttons", buttons}});
    dialog->setCallback([this](int code) { results.push_back(code); });
    scene->addChild(dialog, zorva::kPopupLocalZ);
    kept.emplace_back(dialog);  // still readable once it has closed
    settleAnimations();
    return dialog;
  }
  // The lower edge in the parent's coordinates, whatever the anchor and scale. A node at y 126
  // with anchor 0.5, height 84 and scale 1 has its bottom at 84.
  static float bottomOf(engine::Node* node) {
    return node->getPositionY() - node->getAnchorPoint().y * node->getContentSize().height * node->getScaleY();
  }
  std::vector<int> results;
  std::vector<engine::RefPtr<UpdateDialog>> kept;
};

// The panel grows with the message and the buttons; the buttons stack 148 apart from 84 above
// the panel's bottom, and a third one (a text link) hangs below the panel.
TEST_F(UpdateDialogTest, ThePanelIsSizedToTheMessageAndTheButtons) {
  struct Case {
    int buttons;
    // What the panel adds to the message's height. A second button adds 166, from 524 to 690. A
    // third adds nothing, because it hangs outside the panel.
    float extra;  // H - m
  };
  const Case cases[] = {{1, 524}, {2, 690}, {3, 690}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    json buttons = json::array();
    const char* actions[] = {"update", "cancel", "skip"};
    for (int i = 0; i < c.buttons; ++i) buttons.push_back(button("B" + std::to_string(i), actions[i]));
    UpdateDialog* dialog = offer(buttons);
    ASSERT_NE(dialog, nullptr);
    auto* message = byId<engine::Label>(dialog, "label_msg");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getString(), "Fresh tiles inside");
    EXPECT_EQ(byId<engine::Label>(dialog, "title")->getString(), "New version");
    // Measured from the label as built, scale included, so the expected height follows the font in
    // use and only the added part is fixed.
    const float m = message->getContentSize().height * message->getScaleY();
    EXPECT_FLOAT_EQ(dialog->getBoardSize().height, m + c.extra);
    EXPECT_EQ(dialog->getFrame()->getContentSize(), dialog->getBoardSize());

    engine::Node* board = byId(dialog, "update_content");
    ASSERT_NE(board, nullptr);
    EXPECT_FLOAT_EQ(board->getContentSize().height, m + c.extra);
    std::vector<engine::Node*> made;
    // Buttons are tagged with their position in the list, and the tests below rely on the same
    // tags to tap them.
    for (int i = 0; i < c.buttons; ++i) made.push_back(board->getChildByTag(i));
    ASSERT_NE(made[0], nullptr);
    // Index of the lowest button inside the panel: the only one when there is one, otherwise the
    // second, since a third is the link below.
    const float lastSolid = c.buttons == 1 ? 0 : 1;
    EXPECT_FLOAT_EQ(bottomOf(made[static_cast<size_t>(lastSolid)]), 84);
    if (c.buttons >= 2) {
      // With the second button's bottom at 84, the first one's is at 232.
      EXPECT_FLOAT_EQ(bottomOf(made[0]) - bottomOf(made[1]), 148);
    }
    if (c.buttons == 3) {
      // Works out at -114. The negative value is what places the link under the panel's lower
      // edge.
      EXPECT_FLOAT_EQ(bottomOf(made[2]), 84 - 148 - 50);
    }
    EXPECT_EQ(dynamic_cast<zorva::FlatButton*>(made[0])->getBgFrame(), "common/btn_green_nor.png");
    // Clears the scene for the next size. The reference in kept still holds the object.
    dialog->removeFromParent();
  }
}

TEST_F(UpdateDialogTest, UpdateKeepsTheOfferOpenAndOnlyWebAddressesAreOpened) {
  UpdateDialog* dialog = offer(json::array({button("Update", "update"), button("Later", "cancel")}));
  ASSERT_NE(dialog, nullptr);
  // Back and a tap outside come before the button, so the single 0 in results below also shows
  // that neither of them reported a code.
  h.pressBack();
  h.tap({10, 10});  // outside the panel
  h.tapNode(byId(dialog, "update_content")->getChildByTag(0));
  settleAnimations();
  EXPECT_EQ(storeOpens(), 1);
  EXPECT_EQ(results, std::vector<int>{0});
  EXPECT_EQ(dialog->getParent(), scene) << "the player can come back from the store to the offer";
  dialog->removeFromParent();

  // An address that is not http or https is refused; the offer closes as for any link.
  links.clear();
  for (const char* url : {"market://details?id=x", "javascript:alert(1)", "file:///etc/passwd", ""}) {
    SCOPED_TRACE(url);
    // Each pass compares the whole list, so the code from the previous offer must be gone.
    results.clear();
    UpdateDialog* refused = offer(json::array({button("Open", "openUrl", url)}));
    ASSERT_NE(refused, nullptr);
    h.tapNode(byId(refused, "update_content")->getChildByTag(0));
    settleAnimations();
    EXPECT_TRUE(links.empty());
    // Code 1 is reported and the offer closes whether or not the address was opened, so the code
    // alone does not tell a caller that a link was followed. The links list does.
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(refused->getParent(), nullptr);
  }
  results.clear();
  UpdateDialog* web = offer(json::array({button("Open", "openUrl", "https://example.com/new")}));
  ASSERT_NE(web, nullptr);
  h.tapNode(byId(web, "update_content")->getChildByTag(0));
  settleAnimations();
  EXPECT_EQ(links, std::vector<std::string>{"https://example.com/new"});
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_EQ(web->getParent(), nullptr);
}

TEST_F(UpdateDialogTest, TheStoreLinksOfferOpensTheStoreUnlessOffline) {
  auto* dialog = zorva::show<PushUpdateDialog>();
  ASSERT_NE(dialog, nullptr);
  settleAnimations();
  EXPECT_TRUE(sent("push_popup_show"));
  network = "offline";
  tapId(dialog, "btn_update");
  h.advance(0.6f);
  EXPECT_EQ(storeOpens(), 0);
  // An empty status does not hold the store back. Of the three taps, the one made offline opens
  // nothing and the other two open the store once each.
  for (const char* status : {"wifi", ""}) {
    network = status;
    tapId(dialog, "btn_update");
    h.advance(0.6f);
  }
  EXPECT_EQ(storeOpens(), 2);
  // Three events for two visits: the tap is recorded even when the store is not opened.
  EXPECT_EQ(events.named("push_popup_update").size(), 3u);
  h.pressBack();
  settleAnimations();
  ASSERT_EQ(dialog->getParent(), scene);

  h.tapNode(dialog->getFrame()->getChildByName("btn_close"));
  settleAnimations();
  EXPECT_EQ(dialog->getParent(), nullptr);
  EXPECT_TRUE(sent("push_popup_close"));
}

}  // namespace
