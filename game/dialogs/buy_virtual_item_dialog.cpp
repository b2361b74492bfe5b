/*
 * Sells one kind of tool in a popup. init keeps the tool kind and sizes the panel, makeContent
 * builds the body from it, and the two buttons then lead to buy or watchVideo. Both paths end the
 * same way: the number of tools goes to showCollectAnimation along with the picture it starts
 * from, then the dialog dismisses itself. isDismissing guards each path, so a second press or a
 * late video while closing pays nothing.
 */
#include "game/dialogs/buy_virtual_item_dialog.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/picture/picture_names.h"
#include "game/play/item_fly_in.h"
#include "game/progression/coin_manager.h"
#include "platform/stats.h"

namespace {

constexpr const char* kBodyLayout = "layout/buy_item_dialog.xml";
constexpr float kPanelLift = 90;
constexpr int kToolPrice = 300;

}  // namespace

BuyVirtualItemDialog* BuyVirtualItemDialog::show(VirtualItemType type) { return zorva::show<BuyVirtualItemDialog>(type); }

// One key serves twice: init translates it for the panel title and makeContent passes it,
// translated, to the body layout.
std::string BuyVirtualItemDialog::titleKey(VirtualItemType type) {
  switch (type) {
    case kChange: return "MORE CHANGE";
    case kHints: return "MORE HINTS";
    case kRefresh: return "MORE REFRESH";
    case kWand: return "MORE WANDS";
    default: return "";
  }
}

int BuyVirtualItemDialog::price(VirtualItemType type) { return CoinManager::isTool(type) ? kToolPrice : 0; }

kAdUnit BuyVirtualItemDialog::adUnit(VirtualItemType type) {
  switch (type) {
    case kChange: return kAdChange;
    case kHints: return kAdHints;
    case kRefresh: return kAdRefresh;
    case kWand: return kAdWand;
    default: return kAdBuyOther;
  }
}

const char* BuyVirtualItemDialog::shownEvent(VirtualItemType type) {
  switch (type) {
    case kChange: return "Ad_change_show";
    case kHints: return "Ad_hints_show";
    case kRefresh: return "Ad_refresh_show";
    case kWand: return "Ad_wand_show";
    default: return nullptr;
  }
}

const char* BuyVirtualItemDialog::toolIcon(VirtualItemType type) {
  switch (type) {
    case kChange: return "common/img_change.png";
    case kHints: return "common/img_hint.png";
    case kRefresh: return "common/img_refresh.png";
    case kWand: return "common/img_wand.png";
    default: return nullptr;
  }
}

bool BuyVirtualItemDialog::init(VirtualItemType type) {
  // Set before the base init, since makeContent runs within it and reads type_ for the title,
  // icons, price and event.
  type_ = type;
  if (!DialogWithHud::init(engine::Size(700, 594))) return false;
  setTitle(zorva::L_STR(titleKey(type)));
  // Added to the height the base init gave the frame, so this has to come after it.
  if (frame) frame->setPositionY(frame->getPosition().y + kPanelLift);
  return true;
}

void BuyVirtualItemDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, kBodyLayout, nlohmann::json{{"title", zorva::L_STR(titleKey(type_))}});
  if (!content) {
    engine::log("[BuyTool] the body layout %s cannot be built", kBodyLayout);
    return;
  }
  videoIcon_ = zorva::findChildById<engine::Sprite>(content, "tool_name1");
  coinsIcon_ = zorva::findChildById<engine::Sprite>(content, "tool_name2");
  // A kind outside the four tools has no icon, and both pictures then stay as the layout made
  // them.
  if (const char* icon = toolIcon(type_))
    for (engine::Sprite* s : {videoIcon_, coinsIcon_})
      if (s) zorva::picture::show(s, icon);
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_buy")) {
    b->setText(std::to_string(price(type_)));
    b->setCallBack([this] { buy(); });
  }
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_video")) {
    b->enableAnimate();
    b->setCallBack([this] { watchVideo(); });
  }
  if (const char* event = shownEvent(type_)) Stats::onEvent(event);
}

void BuyVirtualItemDialog::showExitAnimation() {
  // A video that ends after this point pays nothing: the dialog is gone for the player.
  video_.cancel();
  DialogWithHud::showExitAnimation();
}

void BuyVirtualItemDialog::buy() {
  if (isDismissing()) return;
  // Too few coins: the store shakes the current counter, this dialog's own, and spends nothing.
  if (!CoinManager::shared()->useCoins(price(type_), kWayProp)) return;
  // The coins are already spent here, so the three tools are handed over before the dialog closes.
  showCollectAnimation(coinsIcon_, type_, kToolsForCoins, kWayCoinBuy);
  dismiss();
}

void BuyVirtualItemDialog::watchVideo() {
  if (isDismissing()) return;
  // The unit is captured with the request and compared again in onRewardReceived, which ignores a
  // reward for another unit. An unrewarded video leaves the dialog open, so the player can still
  // buy or try again.
  const kAdUnit unit = getAdUnit();
  video_.request(unit, [this, unit](bool rewarded) {
    if (rewarded) onRewardReceived(unit);
  });
}

void BuyVirtualItemDialog::onRewardReceived(kAdUnit unit) {
  if (unit != getAdUnit() || isDismissing()) return;
  showCollectAnimation(videoIcon_, type_, kToolsForVideo, kWayIaa);
  dismiss();
}
