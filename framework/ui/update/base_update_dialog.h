#pragma once
// The base of the dialog that shows the server's update message. The game's dialog supplies the
// labels and buttons; bindMessage fills them from the message and gives each button its action:
//
//   "update"   opens the app's store page, reports 0; the dialog stays open
//   "openUrl"  opens the button's "url" (http and https addresses only), reports 1, closes
//   "cancel"   closes, reports 2
//   "skip"     remembers the message id under "skip_update", reports 3, closes
//   other      nothing
//
// Main thread only.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/ui/dialog/dialog_base.h"

namespace engine {
class Label;
}

namespace zorva {

class FlatButton;

class BaseUpdateDialog : public DialogBase {
 public:
  std::string typeName() const override { return "BaseUpdateDialog"; }

  // Fills the labels and buttons from the message ("result" of the server's answer), then lays
  // the content out at scale 1 and gives it its scale back.
  virtual void bindMessage(const nlohmann::json& result);
  // The parts of the subclass's content; null when it has none (the base has none).
  virtual engine::Label* getTitleLabel();
  virtual engine::Label* getMessageLabel();
  virtual FlatButton* getButton(int index);
  // Arranges the content after binding; the base does nothing.
  virtual void updateLayout();

  // The number of buttons of the bound message.
  int getButtonCount() const { return buttonCount; }

 protected:
  int buttonCount = 0;

 private:
  void runAction(const std::string& action, const std::string& url, std::optional<int> id);
};

// True for an address with the scheme http or https (in any case); the update message opens no
// other kind of link.
bool isWebLink(const std::string& url);

}  // namespace zorva
