/*
 * Builds an invitation popup with an animated gift and bubble and two answers. init sets up the
 * frame and title, and makeContent loads the layout and attaches the animations and button
 * callbacks. Each widget is looked up by id and skipped when the layout lacks it.
 */
#include "game/dialogs/fb_like_dialog.h"

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "framework/services/config/deployment.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "platform/mellix/mellix.h"

using namespace engine;

const std::string& FbLikeDialog::kFbPageId() { return zorva::deployment().fbPageId; }

bool FbLikeDialog::init() {
  showCloseButton = false;
  if (!PopupBase::init(Size(622, 772), 0)) return false;
  setTitle(zorva::L_STR("JOIN US!"));
  if (frame) frame->setPositionY(frame->getPosition().y + 88);
  return true;
}

void FbLikeDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, kLayout, nullptr);
  if (!content) {
    engine::log("[FbLike] the layout %s cannot be built", kLayout);
    return;
  }
  // The turns add up to zero (8 - 16 + 16 - 16 + 16 - 8), so the gift ends each 3.5-second round
  // at its starting angle and does not drift. Changing one angle needs a matching change in
  // another.
  if (Node* gift = zorva::findChildById<Node>(content, "fb_gift"))
    gift->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.5f), RotateBy::create(0.05f, 8), RotateBy::create(0.1f, -16), RotateBy::create(0.1f, 16),
        RotateBy::create(0.1f, -16), RotateBy::create(0.1f, 16), RotateBy::create(0.05f, -8), DelayTime::create(2.5f))));
  if (Node* bubble = zorva::findChildById<Node>(content, "bubble")) {
    bubble->setOpacity(0);
    bubble->runAction(Sequence::create(DelayTime::create(0.4f), FadeIn::create(0.2f)));
  }
  if (auto* yes = zorva::findChildById<zorva::FlatButton>(content, "btn_yes"))
    yes->setCallBack([this] {
      mellix::openFbPage(kFbPageId(), kFbPageName);
      // The page is opened first and the popup closes 0.2 seconds later; the no button closes it
      // at once.
      scheduleOnce([this](float) { dismiss(); }, 0.2f, "dismiss");
    });
  if (auto* no = zorva::findChildById<zorva::FlatButton>(content, "btn_no")) no->setCallBack([this] { dismiss(); });
}
