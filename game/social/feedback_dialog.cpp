/*
 * Builds the feedback form from the layout its helper names and wires its close button; the game's
 * helper is one static object, so the pointer the form keeps stays valid.
 */
#include "game/social/feedback_dialog.h"

#include "engine/base/log.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"

namespace zorva {

bool FeedbackDialog::init(FeedbackHelperBase* formHelper) {
  if (!formHelper) {
    engine::log("[Feedback] a form needs its helper");
    return false;
  }
  // Stored ahead of the base init because makeContent uses the helper without a null check.
  helper = formHelper;
  return DialogBase::init(0);
}

void FeedbackDialog::makeContent() {
  const std::string layout = helper->getFeedbackLayout();
  content = makeNodeWithXml(nullptr, layout, nullptr);
  if (!content) engine::log("[Feedback] %s cannot be built", layout.c_str());
  if (auto* close = findChildById<FlatButton>(content, "btn_close")) close->setCallBack([this] { dismiss(); });
  // Set even when the layout or its button is missing, so the back key can still close the form.
  dismissOnBackKey = true;
}

}  // namespace zorva

FeedbackHelper* FeedbackHelper::shared() {
  static FeedbackHelper helper;
  return &helper;
}
