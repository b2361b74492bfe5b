#pragma once
// The one-time reward for allowing ad tracking: a small entry button for the home screen and the
// level-complete dialog, and a popup that explains the permission and pays three of each tool
// once. The feature is switched off: both readiness checks answer false, so no screen places the
// entry or opens the popup; switching it on means changing those answers alone. Both live with
// the dialogs because the popup is one. GL thread only.
#include <string>

#include "framework/ui/button/flat_button.h"
#include "game/dialogs/popup_base.h"

class AttRewardDialog : public PopupBase {
 public:
  std::string typeName() const override { return "AttRewardDialog"; }

  // Whether an opener may show the popup; always false.
  static bool isReady();
  // Pays the reward unless it was paid before (Settings::kHasGetAttReward).
  static void sendReward();

  // 622 x 930 without its own close button, the panel 120 higher, titled "REWARD".
  bool init() override;
  void makeContent() override;

 private:
  using PopupBase::init;
};

class AttRewardEntry : public zorva::FlatButton {
 public:
  std::string typeName() const override { return "AttRewardEntry"; }

  // Whether a screen may place the entry; always false.
  static bool isReady();

  // A 100 x 100 button with the face and the wiggling gift; pressing it fades it out and
  // removes it.
  bool init() override;

 private:
  using zorva::FlatButton::init;
};
