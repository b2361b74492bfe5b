#pragma once
// The mini event's promotion: an information popup the chapter map opens from its advert button
// while the player is in the first world. Opening it records that it was seen ("miniadclick"),
// so the map stops pointing at the button; it closes only through its close button.
#include <string>

#include "framework/ui/dialog/dialog_base.h"

class MiniEventAdDialog : public zorva::DialogBase {
 public:
  static constexpr const char* kLayout = "layout/mini_event_ad_dialog.xml";
  static constexpr uint8_t kBgOpacity = 218;

  std::string typeName() const override { return "MiniEventAdDialog"; }
  void makeContent() override;
};
