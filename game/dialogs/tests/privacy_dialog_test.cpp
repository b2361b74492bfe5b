/*
 * Opens the privacy dialog in the settings harness and follows the consent from the accept button
 * to the stored setting and the opener's callback. The callback set in open records the result
 * code and what the setting held at that moment, so the tests can check their order later. The
 * other tests cover the paragraph's links: the addresses they carry and the touches that open
 * them.
 */
#include "game/dialogs/privacy_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/settings.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/text/rich_text.h"
#include "settings_support.h"

namespace {

class PrivacyDialogTest : public settings_test::SettingsTest {
 protected:
  PrivacyDialog* open() {
    auto* dialog = zorva::show<PrivacyDialog>();
    // An ASSERT can't be used in a function that returns a value, so a failed show is recorded
    // here and null is returned; each test asserts on it again.
    EXPECT_NE(dialog, nullptr);
    if (dialog) dialog->setCallback([this](int code) {
      results.push_back(code);
      // Read inside the callback, because after the tap both the store and the call are done and
      // their order can't be seen.
      storedWhenTold = Settings::getBool(Settings::kAcceptPrivacy, false);
    });
    settleAnimations();
    return dialog;
  }
  engine::Vec2 linkCentre(PrivacyDialog* dialog, const std::string& address) {
    // One link can be made of several labels, so the first piece gives the point to tap. With no
    // piece the failure is recorded and the origin returned.
    const std::vector<engine::Label*> pieces = dialog->getRichText()->linkLabels(address);
    EXPECT_FALSE(pieces.empty()) << address;
    return pieces.empty() ? engine::Vec2() : h.worldCenter(pieces.front());
  }

  std::vector<int> results;
  bool storedWhenTold = false;
};

TEST_F(PrivacyDialogTest, AcceptingStoresTheConsentBeforeTellingTheOpener) {
  PrivacyDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(sent("Privacy_dialog_show"));
  // No way out but accepting: the close button is hidden and the back key does nothing.
  engine::Node* close = dialog->getFrame()->getChildByName("btn_close");
  EXPECT_TRUE(close == nullptr || !close->isVisible());
  h.pressBack();
  settleAnimations();
  EXPECT_EQ(dialog->getParent(), scene);
  EXPECT_FALSE(dialog->isDismissing());

  tapId(dialog, "btn_accept");
  EXPECT_EQ(results, std::vector<int>{PrivacyDialog::kAccepted});
  EXPECT_TRUE(storedWhenTold);
  EXPECT_TRUE(Settings::getBool(Settings::kAcceptPrivacy, false));
  EXPECT_TRUE(sent("Privacy_accept_click"));
  settleAnimations();
  EXPECT_EQ(h.find("btn_accept"), nullptr) << "the dialog has left the scene";
}

TEST_F(PrivacyDialogTest, TheParagraphCarriesBothAddressesAsLinks) {
  PrivacyDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  engine::ui::RichText* text = dialog->getRichText();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isMarkupValid());
  EXPECT_NE(text->plainText().find("Privacy Policy"), std::string::npos);
  EXPECT_FALSE(text->linkLabels(settings_test::kPrivacy).empty());
  EXPECT_FALSE(text->linkLabels(settings_test::kTerms).empty());
  EXPECT_FLOAT_EQ(text->getContentSize().width, 500);
}

// Only a tap that starts and ends on a link opens it; the dialog stays open either way.
TEST_F(PrivacyDialogTest, ATapOnALinkOpensItAndNothingElseDoes) {
  PrivacyDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  const engine::Vec2 privacy = linkCentre(dialog, settings_test::kPrivacy);
  const engine::Vec2 terms = linkCentre(dialog, settings_test::kTerms);

  h.tap(privacy);
  h.step();
  h.tap(terms);
  h.step();
  EXPECT_EQ(links, (std::vector<std::string>{settings_test::kPrivacy, settings_test::kTerms}));

  // Emptied so that the final check sees only links opened by the touches below.
  links.clear();
  // A drag of 5 points that ends on the link.
  h.touchDown(privacy + engine::Vec2(-5, 0));
  h.touchMove(privacy);
  h.touchUp(privacy);
  h.step();
  // The paragraph's top-left corner, outside both links, and the dim layer outside the panel.
  const engine::ui::RichText* text = dialog->getRichText();
  // The box is in the parent's coordinates, hence the conversion through getParent. The 2 points
  // inward keep the touch inside the paragraph.
  const engine::Rect box = text->getBoundingBox();
  h.tap(text->getParent()->convertToWorldSpace(engine::Vec2(box.minX() + 2, box.maxY() - 2)));
  h.tap({20, 20});
  h.step();
  EXPECT_TRUE(links.empty());
  EXPECT_FALSE(dialog->isDismissing());
  EXPECT_TRUE(results.empty());
}

}  // namespace
