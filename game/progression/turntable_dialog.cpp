#include "game/progression/turntable_dialog.h"

#include "engine/base/log.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "platform/stats.h"

bool TurntableDialog::init(bool freeSpin) {
  freeSpin_ = freeSpin;
  if (!zorva::DialogBase::init(0.f)) return false;
  if (!content) {
    engine::log("[Turntable] the wheel's layout cannot be built");
    return false;
  }
  return true;
}

void TurntableDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/turntable_dialog.xml", nlohmann::json::object());
  if (!content) return;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  content->setPosition(visible.width / 2, visible.height / 2);
  if (auto* close = zorva::findChildById<zorva::FlatButton>(content, "btn_close"))
    close->setCallBack([this] {
      Stats::onEvent("spin_close");
      dismiss();
    });
}
