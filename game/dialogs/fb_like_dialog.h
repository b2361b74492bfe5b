#pragma once
// The invitation to follow the game's page on the social network: a gift that wiggles, a bubble,
// and yes (opens the page, then closes) or no. Nothing in the game opens it yet.
#include <string>

#include "game/dialogs/popup_base.h"

class FbLikeDialog : public PopupBase {
 public:
  static constexpr const char* kLayout = "layout/fb_like_dialog.xml";
  static constexpr const char* kFbPageName = "Prendavix";
  // The page's numeric id, a deployment setting.
  static const std::string& kFbPageId();

  std::string typeName() const override { return "FbLikeDialog"; }
  using PopupBase::init;
  bool init() override;
  void makeContent() override;
};
