#pragma once
// The settings dialog's about page: the app's version and four links, the privacy policy, the
// terms of use, the advertising-consent settings (only where the consent rules apply, decided
// when the page is built) and the store page (or "No internet!" while offline). It stays open
// after every link; only its close button closes it. GL thread only.
#include <string>

#include "game/dialogs/popup_base.h"

class AboutDialog : public PopupBase {
 public:
  std::string typeName() const override { return "AboutDialog"; }
  bool init() override;
  void makeContent() override;

 private:
  using PopupBase::init;
};
