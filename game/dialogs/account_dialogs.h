#pragma once
// The account popups the settings dialog opens: sign-in for a guest, sign-out for a signed-in
// player, and the two-page question before the player's data is deleted; and the failure
// dialog the account store opens above the sign-in dialog when a sign-in fails. Each is put on the
// running scene at z 500 by its opener; their layouts bring their own buttons (no panel close
// button). GL thread only.
//
// The sign-in dialog offers the social sign-in buttons and closes once the account store tells
// of a completed sign-in. The sign-out dialog signs the player out and starts over at the home
// scene. DeleteDataDialog of style 0 asks first; its yes opens the style-1 confirmation; the
// first page's callback then hears 0 when the player confirmed on both pages and 1 when they
// cancelled on either.
#include <string>

#include "game/dialogs/popup_base.h"
#include "game/social/account_store.h"

class SignInDialog : public PopupBase, public AccountListener {
 public:
  // Above this width a sign-in button's title is set smaller.
  static constexpr float kMaxButtonTitleWidth = 365;

  // Whether the chapter map may offer the guide now: never to a signed-in player; for a guest,
  // when the finished levels reached the next of the thresholds "login_guide_interval" (the
  // map counts the guides it showed under Settings::kLoginGuideShownCount).
  static bool isReady();

  SignInDialog();
  ~SignInDialog() override;
  std::string typeName() const override { return "SignInDialog"; }
  bool init() override;
  void makeContent() override;
  void onAccountChanged() override;

 private:
  using PopupBase::init;
  bool appleOffered = false;
};

class SignInFailedDialog : public PopupBase {
 public:
  std::string typeName() const override { return "SignInFailedDialog"; }
  bool init() override;
  void makeContent() override;

 private:
  using PopupBase::init;
};

class SignOutDialog : public PopupBase {
 public:
  std::string typeName() const override { return "SignOutDialog"; }
  bool init() override;
  void makeContent() override;

 private:
  using PopupBase::init;
};

class DeleteDataDialog : public PopupBase {
 public:
  enum kStyle : int { kWarning = 0, kConfirm = 1, kNotice = 2 };
  static constexpr int kConfirmed = 0;
  static constexpr int kCancelled = 1;

  std::string typeName() const override { return "DeleteDataDialog"; }
  bool init(int style);
  void makeContent() override;
  // The scroll area of the page's texts, and the margin its inner height adds to them.
  static constexpr float kScrollWidth = 600;
  static constexpr float kScrollHeight = 420;
  static constexpr float kScrollInnerWidth = 530;
  static constexpr float kTextMargin = 120;

  // Fills the page's title, text and yes button from its style, sends its event, and sizes the
  // scroll area to the texts so a long text scrolls.
  void updateLayout();
  int getStyle() const { return style; }

 private:
  using PopupBase::init;
  void onYes();
  void onCancel();

  int style = kWarning;
};
