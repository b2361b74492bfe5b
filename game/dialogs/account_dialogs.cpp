/*
 * Implements the account popups on one pattern: init fixes the size and flags, runs the base init
 * and adjusts the frame, while makeContent builds an XML layout and wires its buttons by id.
 * Sign-in buttons only start a request; the dialog closes when the account store reports a change.
 * The delete-data question chains two instances of one class, the second passing its answer back
 * through the first one's callback, so the opener hears a single result.
 */
#include "game/dialogs/account_dialogs.h"

#include "app/settings.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/picture/picture_names.h"
#include "framework/ui/scene/transitions.h"
#include "framework/ui/widgets/embed_scroll_view.h"
#include "game/dialogs/dialog_buttons.h"
#include "game/dialogs/home_scene_hook.h"
#include "game/play/user_data.h"
#include "game/progression/interval_gate.h"
#include "platform/stats.h"

namespace {

// Gives a node without a parent, or null after logging which layout failed.
engine::Node* buildContent(const char* layout, const nlohmann::json& params = nullptr) {
  engine::Node* node = zorva::makeNodeWithXml(nullptr, layout, params);
  if (!node) engine::log("[Account] %s cannot be built", layout);
  return node;
}

void raise(engine::Node* frame, float dy) {
  if (frame) frame->setPositionY(frame->getPositionY() + dy);
}

}  // namespace

// ---- SignInDialog

bool SignInDialog::isReady() {
  // Signed-in players are turned away before the interval gate is asked.
  if (!AccountStore::shared()->isGuest()) return false;
  return intervalGateDue("login_guide_interval", Settings::kLoginGuideShownCount,
                         UserData::shared()->getTotalFinished());
}

// Listening spans the object's whole life, even when init fails, so the store is not left with a
// pointer to a destroyed dialog.
SignInDialog::SignInDialog() { AccountStore::shared()->addListener(this); }

SignInDialog::~SignInDialog() { AccountStore::shared()->removeListener(this); }

bool SignInDialog::init() {
  // Read before the base init, because both the panel height and the layout parameters in
  // makeContent depend on it.
  appleOffered = AccountStore::shared()->isSignInAppleSupported();
  showCloseButton = false;
  const float height = appleOffered ? 960 : 830;
  if (!PopupBase::init({622, height}, 0)) return false;
  raise(frame, 70);
  if (engine::Sprite* face = zorva::picture::makeSprite("dialog/img_smileyface.png")) {
    // With a frame as high as the panel this is its top edge: 960 / 2 + 960 / 2 = 960.
    face->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2 + height / 2);
    frame->addChild(face, 10);
  }
  // Opening the dialog is enough to clear the red dot, whether or not the player then signs in.
  Settings::set(Settings::kRedDotSignIn, false);
  return true;
}

void SignInDialog::makeContent() {
  // The two parameter sets must match the heights chosen in init, 960 with the Apple button and
  // 830 without. Without it the Google and Facebook buttons also trade their offsets, 80 and 230.
  content = buildContent("layout/sign_in_dialog.xml",
                         appleOffered ? nlohmann::json{{"dialog_height", "960"},
                                                       {"label_offset", "175"},
                                                       {"title_offset", "340"},
                                                       {"apple_btn", "1"},
                                                       {"google_btn_offset", "80"},
                                                       {"fb_btn_offset", "230"}}
                                      : nlohmann::json{{"dialog_height", "830"},
                                                       {"label_offset", "100"},
                                                       {"title_offset", "280"},
                                                       {"apple_btn", "0"},
                                                       {"google_btn_offset", "230"},
                                                       {"fb_btn_offset", "80"}});
  // The test uses the height as displayed, while setScale replaces the old scale. A text 240 high
  // at scale 1 is over 200 and ends up 192 high.
  if (engine::Node* desc = zorva::findChildById(content, "desc"))
    if (desc->getContentSize().height * desc->getScaleY() > 200) desc->setScale(0.8f);
  onButtonClick(content, "btn_close", [this] { dismiss(); });
  // This handler and the two below leave the dialog open, as the sign-in finishes later and may
  // fail; onAccountChanged closes it.
  onButtonClick(content, "btn_fb", [] {
    AccountStore::shared()->signInFaceBook();
    Stats::onEvent("Sign_in_fb_click");
  });
  onButtonClick(content, "btn_app", [] {
    AccountStore::shared()->signInApple();
    Stats::onEvent("Sign_in_apple_click");
  });
  onButtonClick(content, "btn_google", [] {
    AccountStore::shared()->signInGoogle();
    Stats::onEvent("Sign_in_google_click");
  });
  // Long localised titles would overflow the buttons.
  for (const char* id : {"btn_fb", "btn_app", "btn_google"}) {
    auto* button = zorva::findChildById<zorva::FlatButton>(content, id);
    engine::Label* title = button ? button->getLabel() : nullptr;
    // The width is measured with the localised title in place; one of exactly 365 keeps its font
    // size.
    if (title && title->getContentSize().width > kMaxButtonTitleWidth) button->setFontSize(24);
  }
}

void SignInDialog::onAccountChanged() {
  Stats::onEvent("Sign_in_account_change");
  dismiss();
}

// ---- SignInFailedDialog

bool SignInFailedDialog::init() {
  showCloseButton = false;
  if (!PopupBase::init({622, 462}, 0)) return false;
  setTitle(zorva::L_STR("ERROR"));
  return true;
}

void SignInFailedDialog::makeContent() {
  content = buildContent("layout/sign_in_failed_dialog.xml");
  onButtonClick(content, "btn_ok", [this] { dismiss(); });
  Stats::onEvent("sign_in_fail_dlalog_show");
}

// ---- SignOutDialog

bool SignOutDialog::init() {
  showCloseButton = false;
  if (!PopupBase::init({622, 672}, 0)) return false;
  setTitle(zorva::L_STR("SIGN OUT"));
  raise(frame, 40);
  Stats::onEvent("Sign_out_show");
  return true;
}

void SignOutDialog::makeContent() {
  content = buildContent("layout/sign_out_dialog.xml");
  onButtonClick(content, "btn_close", [this] { dismiss(); });
  onButtonClick(content, "btn_sign_out", [] {
    // Signing out comes first, so the home scene is built for a player who is already signed out.
    // The dialog is not dismissed here: it leaves with the scene being replaced. If the home scene
    // or the transition cannot be made, the current scene stays.
    AccountStore::shared()->signOutByUser();
    Stats::onEvent("Sign_out_confirm");
    if (engine::Scene* home = makeHomeScene())
      if (auto* slide = zorva::TransitionPopOut::create(0.3f, home))
        engine::Director::getInstance()->replaceScene(slide);
  });
}

// ---- DeleteDataDialog

namespace {

struct Page {
  const char* title;
  const char* text;
  const char* yes;
  const char* event;
};

// Indexed by style, so the rows must keep the order of kStyle: warning, confirmation, notice. The
// first three columns are localisation keys, the last an event name. A further style needs a row
// here and a wider range check in init.
constexpr Page kPages[] = {
    {"MELLIX_DELETE_ACCOUNT_DESC1", "MELLIX_DELETE_ACCOUNT_DESC2", "MELLIX_YES", "Delete_data_dialog_show"},
    {"MELLIX_DELETE_ACCOUNT_DESC3", "MELLIX_DELETE_ACCOUNT_DESC4", "MELLIX_YES", "Delete_data_confirm_dialog_show"},
    {"MELLIX_DELETE_ACCOUNT_DESC5", "MELLIX_DELETE_ACCOUNT_DESC6", "MELLIX_I_UNDERSTAND",
     "Delete_data_subcri_dialog_show"},
};

}  // namespace

bool DeleteDataDialog::init(int pageStyle) {
  // Guards the unchecked index into kPages in updateLayout.
  if (pageStyle < kWarning || pageStyle > kNotice) {
    engine::log("[Account] no delete-data page of style %d", pageStyle);
    return false;
  }
  style = pageStyle;
  showCloseButton = false;
  if (!PopupBase::init({622, 830}, 0)) return false;
  raise(frame, 10);
  if (engine::Sprite* warning = zorva::picture::makeSprite("setting/icon_warning.png")) {
    warning->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2 + 420);
    frame->addChild(warning, 10);
  }
  // Comes after the base init because it looks up labels and the button inside the content.
  updateLayout();
  return true;
}

void DeleteDataDialog::makeContent() {
  bgOpacity = 178;
  content = buildContent("layout/delete_data_dialog.xml");
  onButtonClick(content, "btn_yes", [this] { onYes(); });
  onButtonClick(content, "btn_cancel", [this] { onCancel(); });
}

void DeleteDataDialog::updateLayout() {
  const Page& page = kPages[style];
  auto* scroll = zorva::findChildById<zorva::EmbedScrollView>(content, "scroll");
  if (scroll) {
    scroll->setContentSize(engine::Size(kScrollWidth, kScrollHeight));
    scroll->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    scroll->setDirection(engine::ui::ScrollView::Direction::Vertical);
    if (engine::Node* parent = scroll->getParent())
      scroll->setPosition(parent->getContentSize().width / 2 - 20, parent->getContentSize().height / 2 + 140);
  }
  // Without a scroll area the labels are looked for in the whole content, so the page still gets
  // its words.
  engine::Node* texts = scroll ? static_cast<engine::Node*>(scroll) : content;
  auto* title = zorva::findChildById<engine::Label>(texts, "label_title");
  auto* text = zorva::findChildById<engine::Label>(texts, "label_content");
  if (title) title->setString(zorva::L_STR(page.title));
  if (text) text->setString(zorva::L_STR(page.text));
  if (auto* yes = zorva::findChildById<zorva::FlatButton>(content, "btn_yes")) yes->setText(zorva::L_STR(page.yes));
  Stats::onEvent(page.event);
  // Sizing needs all three nodes, and must follow the setString calls because the label heights
  // come from the new texts.
  if (!scroll || !title || !text) return;
  // The inner area grows with the texts; the title stands at its top, the text below it.
  const float titleHeight = title->getContentSize().height;
  // A title 40 high and a text 500 high give 40 + 500 + 120 = 660, more than the visible 420, so
  // the page scrolls. The title then stands at 640 and the text at 580.
  const float height = titleHeight + text->getContentSize().height + kTextMargin;
  scroll->setInnerContainerSize(engine::Size(kScrollInnerWidth, height));
  title->setPositionY(height - 20);
  text->setPositionY(height - titleHeight - 40);
}

void DeleteDataDialog::onYes() {
  // Holds the dialog until the method returns, since the callback or dismiss may drop the last
  // other reference.
  engine::RefPtr<DeleteDataDialog> keep(this);
  if (style == kConfirm) {
    notifyCallback(kConfirmed);
    dismiss();
    return;
  }
  // The notice asks nothing, so it closes without calling back.
  if (style == kNotice) {
    dismiss();
    return;
  }
  auto* confirm = zorva::show<DeleteDataDialog>(static_cast<int>(kConfirm));
  if (!confirm) {
    // Without the second page the question ends as cancelled.
    notifyCallback(kCancelled);
    dismiss();
    return;
  }
  confirm->setKeepDuringTransition();
  // The captured reference keeps the warning page alive while the confirmation holds this
  // callback. A yes on the second page sends 0 here, which goes on to the first page's own
  // callback before that page closes; a cancel sends 1 the same way.
  confirm->setCallback([keep](int answer) {
    keep->notifyCallback(answer);
    keep->dismiss();
  });
  // The warning page steps aside but stays, so it can close with the answer.
  if (frame) {
    // An animation still running on the panel would compete with the shrinking.
    frame->stopAllActions();
    frame->runAction(engine::ScaleTo::create(0.2f, 0));
  }
  runAction(engine::FadeOut::create(0.3f));
}

void DeleteDataDialog::onCancel() {
  // The style is still read after dismiss to choose the event, so the dialog must outlive that
  // call.
  engine::RefPtr<DeleteDataDialog> keep(this);
  notifyCallback(kCancelled);
  dismiss();
  Stats::onEvent(style == kConfirm ? "Delete_data_confirm_close_click" : "Delete_data_close_click");
}
