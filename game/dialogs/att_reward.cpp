/*
 * Offers a one-time tool reward tied to the ad-tracking permission, through a dialog and a small
 * animated entry button. The dialog's OK either sends the player to the system settings, while
 * tracking is denied, or pays and closes. A stored flag guards the payment, so sendReward can be
 * called again without paying twice.
 */
#include "game/dialogs/att_reward.h"

#include <nlohmann/json.hpp>

#include "app/settings.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/picture/picture_names.h"
#include "game/dialogs/dialog_buttons.h"
#include "game/progression/coin_manager.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace {

// Three of each tool: change, hints, refresh.
constexpr VirtualItemType kRewardTools[] = {kChange, kHints, kRefresh};
constexpr int kRewardEach = 3;

}  // namespace

// ---- AttRewardDialog

bool AttRewardDialog::isReady() { return false; }

void AttRewardDialog::sendReward() {
  // Ends repeated calls before the event, so the event too is sent only for the call that pays.
  if (Settings::getBool(Settings::kHasGetAttReward, false)) return;
  Stats::onEvent("att_reward_show");
  // Marked paid before the items go in: a process killed in between must not pay again.
  Settings::set(Settings::kHasGetAttReward, true);
  // The items are credited here, when earned; a collect animation would only show them.
  for (VirtualItemType type : kRewardTools) {
    // A failed add does not stop the loop, so the other tools are still credited. The flag is
    // already set, so a later call does not retry.
    if (!CoinManager::shared()->add(type, kRewardEach, kWayFree))
      engine::log("[AttReward] the reward of item %d could not be stored", static_cast<int>(type));
  }
}

bool AttRewardDialog::init() {
  showCloseButton = false;
  if (!PopupBase::init({622, 930}, 0)) return false;
  if (frame) frame->setPositionY(frame->getPositionY() + 120);
  setTitle(zorva::L_STR("REWARD"));
  return true;
}

void AttRewardDialog::makeContent() {
  Stats::onEvent("ATT_exp_show");
  // The picture is chosen by language here and reaches the layout as a parameter.
  const nlohmann::json params = {{"picRes", zorva::getLocalizedImage("att_reward/img_setting_en.png")}};
  content = zorva::makeNodeWithXml(nullptr, "layout/att_reward_dialog.xml", params);
  if (!content) {
    engine::log("[AttReward] layout/att_reward_dialog.xml cannot be built");
    return;
  }
  // The stored count is read but not raised here. With 0 stored, the events of this dialog carry
  // 1; the handlers keep that number even if the setting changes while it is open.
  const int shownCount = Settings::getInt(Settings::kShowAttRewardCount, 0) + 1;
  onButtonClick(content, "btn_close", [this, shownCount] {
    Stats::onEvent("ATT_exp_click_no", nlohmann::json{{"count", shownCount}});
    dismiss();
  });
  onButtonClick(content, "btn_ok", [this, shownCount] {
    // Asked again at each tap, so a player who comes back after allowing tracking is paid by the
    // next one.
    if (mellix::isAdTrackingDenied()) {
      // Only the system settings can change a refusal; the popup waits for the player's return.
      mellix::openSetting();
      Stats::onEvent("ATT_exp_click_sure", nlohmann::json{{"count", shownCount}});
      return;
    }
    sendReward();
    dismiss();
  });
}

// ---- AttRewardEntry

bool AttRewardEntry::isReady() { return false; }

bool AttRewardEntry::init() {
  if (!zorva::FlatButton::init("")) return false;
  setContentSize({100, 100});
  const engine::Vec2 centre(50, 50);
  if (engine::Sprite* face = zorva::picture::makeSprite("att_reward/img_face_s.png")) {
    // Lands at (102, 30), just past the right edge of the 100 wide button; z -10 draws it behind
    // the gift.
    face->setPosition(centre + engine::Vec2(52, -20));
    addChild(face, -10);
  }
  if (engine::Sprite* gift = zorva::picture::makeSprite("att_reward/img_gift_s.png")) {
    // Anchored near its bottom, the gift rocks about its base rather than its middle.
    gift->setAnchorPoint({0.5f, 0.1f});
    gift->setPosition(centre + engine::Vec2(0, -40));
    addChild(gift);
    // The turns add up to zero, 8 - 16 + 16 - 8, so the gift does not drift over the repeats. One
    // round takes 0.42 s of shaking and 3 s of rest.
    gift->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::RotateBy::create(0.07f, 8), engine::RotateBy::create(0.14f, -16), engine::RotateBy::create(0.14f, 16),
        engine::RotateBy::create(0.07f, -8), engine::DelayTime::create(3))));
  }
  // A tap fades the entry and then removes it; no reward is paid here.
  setCallBack([this] {
    runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
  });
  enableBtnClickMask(engine::Color4B(0, 0, 0, 32));
  // Runs after the face and gift are added, so that both fade with the button when it is tapped.
  zorva::enableCascadeOpacityRecursively(this);
  Stats::onEvent("att_reward_entry_show");
  return true;
}
