/*
 * Sets up the about popup and connects the buttons of its XML layout, found by id, to platform
 * calls. The handlers capture nothing, so they do not depend on the dialog's state. Whether the
 * consent button is wired or hidden is settled once, while the content is made.
 */
#include "game/dialogs/about_dialog.h"

#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/text/label.h"
#include "framework/services/config/deployment.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"
#include "game/dialogs/dialog_buttons.h"

namespace {

const engine::Size kPanel(622, 940);
constexpr float kFrameRise = 30;
constexpr float kContentRise = 90;

}  // namespace

bool AboutDialog::init() {
  if (!PopupBase::init(kPanel, 0)) return false;
  // Both shifts add to the positions left by the base init: the frame goes up by 30, the content
  // by 90.
  if (frame) frame->setPositionY(frame->getPositionY() + kFrameRise);
  if (content) content->setPositionY(content->getPositionY() + kContentRise);
  setTitle(zorva::L_STR("ABOUT"));
  return true;
}

void AboutDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/about_dialog.xml", nullptr);
  // Without the layout nothing is wired or counted as shown, and init skips the content shift.
  if (!content) {
    engine::log("[About] layout/about_dialog.xml cannot be built");
    return;
  }
  Stats::onEvent("About_dialog_show");
  if (auto* version = zorva::findChildById<engine::Label>(content, "version_name"))
    version->setString("version " + mellix::getVersion());

  onButtonClick(content, "btn_privacy", [] { mellix::openLink(zorva::kPrivacyUrl()); });
  onButtonClick(content, "btn_termOfUse", [] { mellix::openLink(zorva::kTermsUrl()); });
  if (mellix::isSubjectToGDPR()) {
    Stats::onEvent("privacy_setting_show");
    onButtonClick(content, "btn_gdpr", [] {
      mellix::showGdprDialog(true);
      Stats::onEvent("privacy_setting_click");
    });
  } else {
    // The divider goes with the button, so no stray line stays in the page.
    for (const char* id : {"btn_gdpr", "gdpr_divider"})
      if (engine::Node* node = zorva::findChildById(content, id)) node->setVisible(false);
  }
  onButtonClick(content, "btn_update", [] {
    openStoreUnlessOffline();
    // Sent whatever the call before it did, so taps made offline count too.
    Stats::onEvent("about_update_click");
  });
}
