#pragma once
// The small popups that tell the player one thing or ask one question, each built from its own
// layout with one or two buttons and put on the running scene at z 500 by its opener:
//
//   BackConfirmDialog        the home scene's quit question: "btn_yes" ends the application,
//                            "btn_no" closes; a second back key closes it too
//   ConfirmDialog            a given message with "btn_ok" (the text is shown as given)
//   ErrorDialog              a fixed error message with "btn_ok"
//   NetErrorDialog           the no-network notice of rewarded videos with "btn_yes"
//   OpenSystemSettingDialog  a request to grant a permission: "btn_setting" opens the app's page
//                            in the system settings, then closes
//
// Only the first and the last have the panel's close button; only the first hears the back key;
// none closes on a tap outside. GL thread only.
#include <string>

#include "game/dialogs/popup_base.h"

class BackConfirmDialog : public PopupBase {
 public:
  std::string typeName() const override { return "BackConfirmDialog"; }
  bool init() override;
  void makeContent() override;

 private:
  using PopupBase::init;
};

class ConfirmDialog : public PopupBase {
 public:
  std::string typeName() const override { return "ConfirmDialog"; }
  // The message goes into "label_msg" unchanged; it is not a localisation key.
  bool init(const std::string& message);
  void makeContent() override;

 private:
  using PopupBase::init;
};

class ErrorDialog : public PopupBase {
 public:
  std::string typeName() const override { return "ErrorDialog"; }
  bool init() override;
  void makeContent() override;

 private:
  using PopupBase::init;
};

class NetErrorDialog : public PopupBase {
 public:
  std::string typeName() const override { return "NetErrorDialog"; }
  bool init() override;
  void makeContent() override;

 private:
  using PopupBase::init;
};

class OpenSystemSettingDialog : public PopupBase {
 public:
  std::string typeName() const override { return "OpenSystemSettingDialog"; }
  bool init() override;
  void makeContent() override;

 private:
  using PopupBase::init;
};
