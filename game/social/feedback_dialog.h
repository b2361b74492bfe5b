#pragma once
// The feedback form the settings dialog's contact button opens, and the interface through which
// the form asks the game for what belongs to it. The form is made with
// zorva::create<zorva::FeedbackDialog>(FeedbackHelper::shared()) and added to the running scene
// at z 500.
//
// So far the form shows its layout (from the helper) and closes through its "btn_close" button
// or the back key; the reasons, the e-mail and message fields, the pictures and the posting to
// the feedback service come with the form's own work. GL thread only.
#include <string>

#include "framework/ui/dialog/dialog_base.h"

namespace zorva {

class FeedbackHelperBase {
 public:
  virtual ~FeedbackHelperBase() = default;
  // The form's layout file.
  virtual std::string getFeedbackLayout() const = 0;
};

class FeedbackDialog : public DialogBase {
 public:
  std::string typeName() const override { return "FeedbackDialog"; }
  // Stores the helper (not owned), then DialogBase::init(0); false when either fails.
  bool init(FeedbackHelperBase* helper);
  void makeContent() override;

 private:
  using DialogBase::init;

  FeedbackHelperBase* helper = nullptr;
};

}  // namespace zorva

// The game's supplier of the feedback form's layouts and texts.
class FeedbackHelper : public zorva::FeedbackHelperBase {
 public:
  static FeedbackHelper* shared();
  std::string getFeedbackLayout() const override { return "layout/feedback_dialog.xml"; }
};
