/*
 * Two helpers for dialogs: one wires a handler to a button found by id, the other leads to the
 * store.
 */
#include "game/dialogs/dialog_buttons.h"

#include <utility>

#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "platform/mellix/mellix.h"

bool onButtonClick(engine::Node* root, const std::string& id, std::function<void()> handler) {
  auto* button = zorva::findChildById<zorva::FlatButton>(root, id);
  if (!button) return false;
  button->setCallBack(std::move(handler));
  return true;
}

void openStoreUnlessOffline() {
  // Only the exact answer "offline" stops it; any other status opens the store.
  if (mellix::getNetworkStatus() == "offline")
    zorva::Toast::show("No internet!");
  else
    mellix::openMarket();
}
