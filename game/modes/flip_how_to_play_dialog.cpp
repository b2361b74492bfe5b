/*
 * Builds the popup's content from an XML layout and starts the self-playing board in its tile
 * area. Empty nodes replace a layout or tile area that cannot be found, so the demo still gets a
 * parent.
 */
#include "game/modes/flip_how_to_play_dialog.h"

#include "engine/base/log.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "game/modes/flip_demo.h"

using namespace engine;

bool FlipHowToPlayDialog::init() {
  // The layout brings its own close button; the flip scene holds the sheets.
  showCloseButton = false;
  if (!PopupBase::init(Size(640, 784), 0)) return false;
  if (frame) frame->setPositionY(frame->getPosition().y + 20);
  setTitle(zorva::L_STR("HOW TO PLAY"));
  return true;
}

void FlipHowToPlayDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/flip/flip_how_to_play.xml", nlohmann::json::object());
  if (!content) {
    engine::log("[Flip] layout/flip/flip_how_to_play.xml cannot be built; the dialog shows no board");
    content = Node::create();
  }
  desc_ = zorva::findChildById<Node>(content, "desc");
  tileArea_ = zorva::findChildById<Node>(content, "tile_area");
  // This also covers the empty content made above, which has no children to find.
  if (!tileArea_) {
    tileArea_ = Node::create();
    content->addChild(tileArea_);
  }
  demoTiles_ = startFlipDemo(tileArea_);
  // With the fallback content there is no such button, and the dialog then gets no close callback
  // from here.
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_close"))
    b->setCallBack([this] {
      // The dialog starts to leave before its listener hears the answer.
      dismiss();
      notifyCallback(0);
    });
}
