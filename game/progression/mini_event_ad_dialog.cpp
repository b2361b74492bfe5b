/*
 * Fills a popup from its XML layout, marks the promotion as clicked in the settings and reports
 * both its showing and its closing to the statistics.
 */
#include "game/progression/mini_event_ad_dialog.h"

#include "app/settings.h"
#include "engine/base/log.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "platform/stats.h"

void MiniEventAdDialog::makeContent() {
  bgOpacity = kBgOpacity;
  // Stored before the layout is built, so a layout that fails to load still counts as seen.
  Settings::set(Settings::kMiniAdClicked, true);
  content = zorva::makeNodeWithXml(nullptr, kLayout, nullptr);
  if (!content) {
    engine::log("[MiniEvent] the layout %s cannot be built", kLayout);
    return;
  }
  // The dialog's fades reach every element.
  zorva::enableCascadeOpacityRecursively(content);
  if (auto* close = zorva::findChildById<zorva::FlatButton>(content, "btn_close"))
    close->setCallBack([this] {
      Stats::onEvent("Mini_event_ad_dialog_close");
      dismiss();
    });
  Stats::onEvent("Mini_event_ad_dialog_show");
}
