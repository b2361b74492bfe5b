// The language chooser and the about page, both opened from the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launch/app_delegate.h"
#include "app/settings.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "engine/ui/list_view.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/text/label_factory.h"
#include "game/dialogs/about_dialog.h"
#include "game/dialogs/language_dialog.h"
#include "settings_support.h"

namespace {

// A scene that draws one localised text and can rebuild itself from its state, as the home
// scene does.
class LabelScene : public zorva::StatefulScene {
 public:
  using zorva::StatefulScene::init;
  // The text is looked up once, while the scene is built. A later change of language therefore
  // shows only in a newly built scene, which is what the tests use to detect a rebuild.
  bool init(zorva::SceneState* state) override {
    if (!StatefulScene::init(state)) return false;
    engine::Label* label = zorva::makeSystemLabel(this, zorva::L_STR("SETTING"), 30, engine::Color4B::WHITE);
    label->setName("label");
    return true;
  }
  // The state carries no data besides the scene's type, which is enough to build an equal scene.
  zorva::SceneState* getState() override { return zorva::makeState<LabelScene>(); }
};

// Puts a scene that can be rebuilt under the chooser, in place of the one from the base fixture,
// and offers lookups for its rows and for the scene's text.
class LanguageDialogTest : public settings_test::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The cast selects the init that takes a state; a null one stands for a first start with
    // nothing to restore.
    home = zorva::create<LabelScene>(static_cast<zorva::SceneState*>(nullptr));
    h.runScene(home);
  }
  LanguageDialog* open() {
    auto* dialog = zorva::show<LanguageDialog>();
    EXPECT_NE(dialog, nullptr);
    settleAnimations();
    return dialog;
  }
  // Gives null when no row stands for the language, so callers should ask only for offered ones.
  static LangItem* row(LanguageDialog* dialog, zorva::LanguageType lang) {
    for (LangItem* item : dialog->getItems())
      if (item->getLanguage() == lang) return item;
    return nullptr;
  }
  // Searches by name on each call instead of keeping the label, so after a rebuild it reads the
  // new scene's text. Without a label it returns an empty string.
  std::string shownText() {
    auto* label = dynamic_cast<engine::Label*>(h.find("label"));
    return label ? label->getString() : "";
  }

  LabelScene* home = nullptr;
};

TEST_F(LanguageDialogTest, EveryOfferedLanguageHasARowAndTheCurrentOneIsMarked) {
  // Set before the chooser opens, so that the mark and the scroll position are already decided by
  // Italian when the rows are built.
  zorva::setLang(zorva::LanguageType::Italian);
  LanguageDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  const std::vector<LangItem*> items = dialog->getItems();
  const std::vector<zorva::LanguageType>& offered = zorva::getSupportedLangs();
  ASSERT_EQ(items.size(), offered.size());
  // Rows have to follow the order of the offered list, since both are walked with the same index.
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->getLanguage(), offered[i]);
    EXPECT_EQ(items[i]->isChecked(), offered[i] == zorva::LanguageType::Italian);
    EXPECT_EQ(items[i]->getContentSize(), engine::Size(475, 102));
    // Every row but the last has its divider.
    EXPECT_EQ(h.find("divider", items[i]) != nullptr, i + 1 < items.size());
  }
  ASSERT_NE(row(dialog, zorva::LanguageType::Italian)->getCheckMark(), nullptr);
  // The marked row is scrolled into the middle of the view as far as the list allows.
  engine::ui::ListView* list = dialog->getList();
  LangItem* italian = row(dialog, zorva::LanguageType::Italian);
  // The row's centre is converted from world into list coordinates, so the current scroll offset
  // is included and it can be compared with half the list's height. One unit of difference is
  // allowed.
  const float rowMiddle = list->convertToNodeSpace(h.worldCenter(italian)).y;
  EXPECT_NEAR(rowMiddle, list->getContentSize().height / 2, 1.0f);
}

// Choosing a language stores it, closes the chooser and rebuilds the running scene, so every
// text is drawn again in the new language.
TEST_F(LanguageDialogTest, AChoiceRelabelsTheRebuiltScene) {
  EXPECT_EQ(shownText(), "SETTINGS");
  LanguageDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  h.tapNode(row(dialog, zorva::LanguageType::German));
  // The new scene is looked at only after two frames, which leaves the director time to swap it
  // in.
  h.step(2);
  EXPECT_EQ(zorva::getLang(), zorva::LanguageType::German);
  // The old scene may be gone by now, so its pointer is compared but not followed.
  EXPECT_NE(engine::Director::getInstance()->getRunningScene(), home);
  EXPECT_EQ(shownText(), "EINSTELLUNGEN");
  EXPECT_EQ(h.find("popup_title"), nullptr) << "the chooser went with the old scene";
}

TEST_F(LanguageDialogTest, TheCurrentLanguageStoresNothingButStillRebuilds) {
  LanguageDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // Neither the back key nor a tap outside closes the chooser.
  h.pressBack();
  // A point near the corner of the screen, away from the panel.
  h.tap({10, 10});
  settleAnimations();
  ASSERT_FALSE(dialog->isDismissing());
  // Makes sure that neither the key nor the tap has rebuilt the scene already, so the change seen
  // below can only come from the row.
  ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), home);
  h.tapNode(row(dialog, zorva::LanguageType::English));
  h.step(2);
  // The setting stays absent when the chosen language is the current one, yet the scene is
  // replaced all the same.
  EXPECT_FALSE(h.settings().hasKey("lang"));
  EXPECT_NE(engine::Director::getInstance()->getRunningScene(), home);
  EXPECT_EQ(shownText(), "SETTINGS");
}

// Every text the settings side shows has its own entry in every offered language's tables, so
// none falls back to English.
TEST_F(LanguageDialogTest, EveryOfferedLanguageTranslatesTheSettingsTexts) {
  // A text newly added to the settings side has to be listed here by hand to be covered by the
  // check.
  const char* keys[] = {"SETTING",
                        "LANGUAGE",
                        "ABOUT",
                        "SOUND",
                        "MUSIC",
                        "VIBRATION",
                        "SIGN IN",
                        "SIGN OUT",
                        "CONTACT US",
                        "DELETE MY DATA",
                        "ACCEPT",
                        "PRIVACY POLICY",
                        "TERMS OF USE",
                        "PRIVACY SETTINGS",
                        "CHECK UPDATE",
                        "UPDATE",
                        "YES",
                        "NO",
                        "OK",
                        "CANCEL",
                        "ERROR",
                        "NO INTERNET",
                        "GO TO SETTINGS",
                        "QUIT_DESC",
                        "ERROR_DESC",
                        "NO_INTERNET_DESC",
                        "PERMISSION_DESC",
                        "PUSH_UPDATE_DESC",
                        "SIGN_IN_DESC",
                        "SIGN_OUT_DESC",
                        "PRIVACY_DESC",
                        "MELLIX_UPDATE",
                        "MELLIX_YES",
                        "MELLIX_I_UNDERSTAND",
                        "MELLIX_DELETE_ACCOUNT_DESC1",
                        "MELLIX_DELETE_ACCOUNT_DESC2",
                        "MELLIX_DELETE_ACCOUNT_DESC3",
                        "MELLIX_DELETE_ACCOUNT_DESC4"};
  // Takes the list from the application, so the loop covers the languages it really offers, and
  // one added there is tested without a change here.
  zorva::setSupportedLangs(AppDelegate::offeredLanguages());
  for (zorva::LanguageType lang : zorva::getSupportedLangs()) {
    SCOPED_TRACE(zorva::getLangName(lang));
    // A new table for each language, filled from both string sources. Reusing one would let an
    // entry from the previous language hide a gap in the next.
    zorva::StringTable own;
    zorva::loadMellixStrings(lang, own);
    zorva::loadStringTable(zorva::stringTableFile(lang), own);
    // Reads the table directly and not through the usual lookup, whose fallback to English would
    // hide a missing entry.
    for (const char* key : keys) EXPECT_FALSE(own[key].empty()) << key;
    // Formatting uses the current language, so it has to be switched before the consent text is
    // built.
    zorva::setLang(lang);
    // Two different addresses are filled in, so a translation that drops one link or uses the same
    // one twice fails. The single quotes around the address are part of what each translation must
    // contain.
    const std::string consent = zorva::L_FORMAT("PRIVACY_DESC", {"https://a.example", "https://b.example"});
    EXPECT_NE(consent.find("<a href='https://a.example'>"), std::string::npos) << consent;
    EXPECT_NE(consent.find("<a href='https://b.example'>"), std::string::npos) << consent;
  }
}

class AboutDialogTest : public settings_test::SettingsTest {
 protected:
  // Answers the question whether the consent rules apply, and replaces the prompt with a call that
  // does nothing. Call it before opening the dialog: whether the button is shown is already
  // settled when the opening animation ends.
  void consentRulesApply(bool apply) {
    java.registry().define(mellix::kAdsJavaClass, "isSubjectToGDPR", "()Z",
                           [apply](const auto&) { return settings_test::JValue{apply}; });
    java.registry().define(mellix::kAdsJavaClass, "showGdprDialog", "(Z)V",
                           [](const auto&) { return settings_test::JValue{}; });
  }
  // Opens the page and lets its animation finish, so the buttons can be tapped at their final
  // places.
  AboutDialog* open() {
    auto* dialog = zorva::show<AboutDialog>();
    EXPECT_NE(dialog, nullptr);
    settleAnimations();
    return dialog;
  }
};

TEST_F(AboutDialogTest, TheLinksOpenAndTheDialogStaysOpen) {
  consentRulesApply(false);
  AboutDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(sent("About_dialog_show"));
  EXPECT_EQ(byId<engine::Label>(dialog, "version_name")->getString(), "version 1.2.3");
  // The button and its divider exist in either case; they are hidden, not left out.
  EXPECT_FALSE(byId(dialog, "btn_gdpr")->isVisible());
  EXPECT_FALSE(byId(dialog, "gdpr_divider")->isVisible());
  EXPECT_FALSE(sent("privacy_setting_show"));

  tapId(dialog, "btn_privacy");
  // The pause keeps the next press from falling into the short time in which buttons ignore
  // presses.
  h.advance(0.6f);
  tapId(dialog, "btn_termOfUse");
  h.advance(0.6f);
  EXPECT_EQ(links, (std::vector<std::string>{settings_test::kPrivacy, settings_test::kTerms}));

  // The store page opens unless the status is exactly "offline"; an empty status opens it.
  for (const char* status : {"offline", "", "wifi"}) {
    // Changed between taps on the same open dialog, so the status has to be read at the press and
    // not when the dialog is built.
    network = status;
    tapId(dialog, "btn_update");
    h.advance(0.6f);
  }
  // Three taps give two openings, for "" and "wifi", while the click event is logged all three
  // times, offline included.
  EXPECT_EQ(storeOpens(), 2);
  EXPECT_EQ(events.named("about_update_click").size(), 3u);
  h.pressBack();
  settleAnimations();
  // Neither the links nor the back key has closed the page.
  EXPECT_EQ(dialog->getParent(), scene);
}

TEST_F(AboutDialogTest, WhereTheConsentRulesApplyItsButtonOpensThePrompt) {
  consentRulesApply(true);
  AboutDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // The event goes with the button being shown, so it is there before anything is tapped.
  EXPECT_TRUE(sent("privacy_setting_show"));
  ASSERT_TRUE(h.isShown(byId(dialog, "btn_gdpr")));
  tapId(dialog, "btn_gdpr");
  // Asking for the prompt is counted on the Java side; the stub itself shows nothing.
  EXPECT_EQ(javaCalls("showGdprDialog"), 1);
  EXPECT_TRUE(sent("privacy_setting_click"));
}

}  // namespace
