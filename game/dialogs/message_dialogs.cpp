/*
 * Five modal popups that differ mainly in panel size, layout, title and button handlers, while
 * PopupBase::init does the shared work and calls each class's makeContent before it creates the
 * frame. That order splits the work: makeContent loads the layout and wires the buttons, and
 * whatever needs the frame, such as a title or a raise, waits until the base init has returned
 * true. showCloseButton goes the other way and is cleared before the base init, because the panel
 * is built inside it.
 */
#include "game/dialogs/message_dialogs.h"

#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"
#include "game/dialogs/dialog_buttons.h"

namespace {

// Builds the layout as the dialog's content; a layout that cannot be built leaves the popup
// without content, logged.
engine::Node* buildContent(const char* layout) {
  engine::Node* node = zorva::makeNodeWithXml(nullptr, layout, nullptr);
  if (!node) engine::log("[Dialog] %s cannot be built", layout);
  return node;
}

// Shifts the panel from the centred place PopupBase::init gave it; the pop-in animates scale and
// opacity but not position, so the shift lasts.
void raise(engine::Node* frame, float dy) {
  if (frame) frame->setPositionY(frame->getPositionY() + dy);
}

}  // namespace

// ---- BackConfirmDialog

bool BackConfirmDialog::init() {
  if (!PopupBase::init({622, 425}, 0)) return false;
  raise(frame, 88);
  return true;
}

void BackConfirmDialog::makeContent() {
  content = buildContent("layout/back_confirm.xml");
  onButtonClick(content, "btn_yes", [this] {
    engine::Director::getInstance()->end();
    dismiss();
  });
  onButtonClick(content, "btn_no", [this] { dismiss(); });
  // The popup base has cleared both close flags by now; a second back key closes the question.
  dismissOnBackKey = true;
}

// ---- ConfirmDialog

bool ConfirmDialog::init(const std::string& message) {
  showCloseButton = false;
  if (!PopupBase::init({622, 462}, 0)) return false;
  setTitle(zorva::L_STR("ERROR"));
  // The content exists by now, since the base init has already run makeContent; a layout without
  // the label still opens, just without the message.
  if (auto* label = zorva::findChildById<engine::Label>(content, "label_msg")) label->setString(message);
  return true;
}

void ConfirmDialog::makeContent() {
  content = buildContent("layout/confirm_dialog.xml");
  onButtonClick(content, "btn_ok", [this] { dismiss(); });
}

// ---- ErrorDialog

bool ErrorDialog::init() {
  showCloseButton = false;
  if (!PopupBase::init({622, 460}, 0)) return false;
  setTitle(zorva::L_STR("ERROR"));
  raise(frame, 40);
  Stats::onEvent("Error_dialog_show");
  return true;
}

void ErrorDialog::makeContent() {
  content = buildContent("layout/error_dialog.xml");
  onButtonClick(content, "btn_ok", [this] { dismiss(); });
}

// ---- NetErrorDialog

bool NetErrorDialog::init() {
  showCloseButton = false;
  if (!PopupBase::init({622, 750}, 0)) return false;
  setTitle(zorva::L_STR("NO INTERNET"));
  raise(frame, 88);
  return true;
}

void NetErrorDialog::makeContent() {
  content = buildContent("layout/net_error_dialog.xml");
  onButtonClick(content, "btn_yes", [this] { dismiss(); });
  // Counted while the popup is still being built, unlike ErrorDialog, which reports only after its
  // base init has succeeded.
  Stats::onEvent("Net_error_dialog_show");
}

// ---- OpenSystemSettingDialog

bool OpenSystemSettingDialog::init() { return PopupBase::init({646, 605}, 0); }

void OpenSystemSettingDialog::makeContent() {
  content = buildContent("layout/common/permission_dialog.xml");
  onButtonClick(content, "btn_setting", [this] {
    mellix::openSetting();
    dismiss();
  });
}
